#!/usr/bin/env python3
"""velmor started in an empty folder with its default data: the board shows
the start position, UI_Init's commands go out in order, and the engine
analyses for the human (show_search is on by default). Escape leaves the
program running; File/Exit ends it with code 0."""

from velmorgui import check, main

# UI_Init's commands, in order (answers come in between).
INIT_LINES = [
    "> init Vclient",
    "> get_version",
    "> set_options verbose 1",
    "> set_options ponder 1",
    "> set_options notation 1",
    "> set_options ttable_size ",
    "> set_options persistent_ttable ",
    "> set_level ",
    "> set_options operator_time ",
    "> get_clock",
    "> load_book ",
    "> get_book_moves",
    "> get_position",
]


def test(env):
    app = env.start()
    app.wait_all(INIT_LINES)
    check(app.wait_board("start", "startpos") == 0, "the board is not the start position")
    # The engine analyses the start position for the human.
    i = app.wait_all(["> set_options analysis_mode 2", "> set_options analysis_time 999999", "> begin_search"])
    app.wait("< searching", i)
    app.wait("< report ", i)
    app.screenshot("analysing")

    app.key("Escape")
    app.wait("< report ", app.mark())
    check(app.running(), "Escape ended the program")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("start", test)
