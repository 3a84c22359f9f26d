#!/usr/bin/env python3
"""Set Engine Parameters: another settings file chosen in the list shows
its values, a field typed over is taken, and OK sends the 22 engine
settings with the new file's time control. Player Name (Escape leaves the
name as it was, also after a refused one; Return takes it), About, and
the memory box of the "$" key. An opening book whose name is too long for
the engine is refused."""

import os

from formsgui import answer_box, check, choose_file, main, open_form, prepare

LONG_FOLDER = "b" * 90
OTHER_INI = """[TimeControl]
moves=40
seconds=300
[Engine]
selectivity=0
pawn_value=90
knight_value=310
ttable_size=2048
"""

SETTINGS = ["ttable_size 2048", "book_variety 2", "book_style standard", "hash 1", "learn 1", "ponder 1",
            "notation 1", "diagram_map ", "attention 100", "selectivity 0", "capture_search_depth 13",
            "check_extension 1", "capture_extension 1", "threat_extension 1", "checks_in_quiescence 1",
            "pawn_value 90", "knight_value 310", "bishop_value 335", "rook_value 540", "queen_value 1000",
            "draw_score 0", "persistent_ttable 1"]


def test(env):
    prepare(env)
    with open(env.path("other.ini"), "w") as f:
        f.write(OTHER_INI)
    app = env.start()
    app.wait("> get_position")

    f = open_form(app, 120, "Settings", "Set Engine Parameters...")
    check(f.lists == [(2, f.lists[0][1])], "the list holds %r, not other.ini and velmor.ini" % (f.lists,))
    # The settings files and a new file's name, 9 check boxes, 8 number
    # fields, OK and Cancel.
    check(sorted(f.controls) == sorted([1021, 1030, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1068, 1059,
                                        1003, 1004, 1039, 1047, 1048, 1060, 1061, 1005, 1, 2]),
          "the controls: %r" % sorted(f.controls))
    f.screenshot("engine-before")
    f.list_row(1021, 0)  # other.ini, read at once
    f.screenshot("engine-other")
    f.type_into(1061, "1000")
    f.click(1)
    check(f.wait_closed() == 1, "OK did not close the form")
    sent = [l[len("> set_options "):] for l in app.sent("set_options ", f.start)]
    check(len(sent) == 25, "%d set_options lines, not 22, the time control's two and eval_info: %r" % (len(sent), sent))
    for want, got in zip(SETTINGS, sent):
        check(got.startswith(want), "sent %r where %r was due" % (got, want))
    # A tournament level: the clock of the side to move runs from the
    # position on (autoclock).
    check(sent[22:] == ["operator_time 0", "autoclock 1", "eval_info 0"], "the time control's options: %r" % sent[22:])
    check(app.sent("set_level", f.start) == ["> set_level tournament 40 300"], "the new file's time control")

    # Player Name: no Cancel button; Escape leaves the name as it was, also
    # after a name that was refused ...
    f = open_form(app, 125, "Settings", "Set Player Name...")
    check(sorted(f.controls) == [1, 1003], "Player Name holds more than its field and OK")
    f.type_into(1003, "Ann; Lee")
    f.key("Return")
    answer_box(app, f.start, "Velmor: A player's name may not hold a double quote or a semicolon.")
    f.key("Escape")
    check(f.wait_closed() == 0, "Escape did not leave Player Name after a refused name")
    check(app.sent("set_pgnheader", f.start) == [], "Escape changed the player's name")
    # ... and Return takes it.
    f = open_form(app, 125, "Settings", "Set Player Name...")
    f.type_into(1003, "Ann")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not take the name")
    app.wait('> set_pgnheader ', f.start)
    check(any('White "Ann"' in l for l in app.sent("set_pgnheader", f.start)), "the new name is not White's")

    f = open_form(app, 101, "Help", "About Velmor...")
    f.screenshot("about")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not close About")

    # The "$" key: the memory figures in a box.
    m = app.mark()
    app.type("$")
    line = answer_box(app, m, "Memory: TotalMem= ")
    check("AvailMem= " in line and "Load= " in line, "the memory box says " + line)
    # An opening book whose name the engine could not keep (119 characters):
    # refused with a box, nothing sent.
    os.mkdir(env.path(LONG_FOLDER))
    book = os.path.join(LONG_FOLDER, "long.vbk")
    with open(env.path(book), "wb") as f:
        f.write(b"\0" * 16)
    check(len(env.path(book)) > 119, "the book's name is short: " + env.path(book))
    m = app.mark()
    app.menu("Settings", "Select Opening Book...")
    choose_file(app, "Load Opening Book", book)
    answer_box(app, m, "Velmor: This file name is too long (at most 119 characters):\\n" + env.path(book))
    m2 = app.mark()
    app.type("$")  # a key behind the refusal: the command is done
    answer_box(app, m2, "Memory: ")
    check(app.sent("load_book", m) == [], "the long name was sent: %r" % app.sent("load_book", m))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_settings", test)
