#!/usr/bin/env python3
"""The engine plays Black, chosen in the menu: it answers a move dragged on
the board ("searching" before its move), the title follows the search, and
the Play menu opened during the search offers Move Now alone of the search
commands. During an analysis of the game, "[" takes nothing back."""

import time

from velmorgui import check, main, menu_state

PLAY_WHITE, PLAY_BLACK = 30062, 30063
MOVE_NOW, SWITCH_SIDES, START_THINKING, PLAY_NEXT_BEST = 30005, 30026, 30074, 30052
UNDO = 30006


def wait_title(app, endings, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        title = app.title()
        if title.endswith(endings):
            return title
        time.sleep(0.05)
    raise AssertionError("the title never ended with %r (last %r)" % (endings, app.title()))


def test(env):
    # Four seconds a move: time to open a menu while the engine thinks.
    env.write_ini({"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 4}})
    app = env.start()
    app.wait("> get_position")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait('> set_pgnheader Event "?"; Site "?"; Date "??.??.??"; Round "?"; White "Human"; Black "Velmor";', m)

    m = app.mark()
    app.drag("d2", "d4")
    i = app.wait("> make_move d2d4", m)
    searching = app.wait("< searching", i)
    wait_title(app, "Searching...")

    # The Play menu while the engine searches.
    tx, tw = app.titles["Play"]
    wx, wy, _, _ = app.geometry()
    app.click_at(wx + tx + tw // 2, wy + app.menu_height // 2)
    k = app.wait("= menu greyed", searching)
    time.sleep(0.3)
    app.screenshot("play-menu-searching")
    app.key("Escape")
    moved = app.wait("< move ", searching)
    check(k < moved, "the menu's state was not taken during the search")
    greyed, checked = menu_state(app.lines()[k])
    check(MOVE_NOW not in greyed, "Move Now is greyed while the engine searches")
    for item in (SWITCH_SIDES, START_THINKING, PLAY_NEXT_BEST):
        check(item in greyed, "item %d is not greyed while the engine searches" % item)
    check(PLAY_BLACK in checked and PLAY_WHITE not in checked, "Velmor Plays Black is not the checked player")

    app.wait("< position ", moved)
    title = wait_title(app, ("Pondering...", "Idle."))
    check(title.startswith("Velmor  --  "), "title " + title)

    # An analysis of the game: "[" takes no move back.
    app.menu("Play", "Set Players...", "Human Plays Both")
    m = app.mark()
    app.menu("Analysis", "Analyze Game...")
    app.wait("> analyze_game", m)
    m = app.mark()
    app.type("[")
    app.type("#")  # the engine's variation in a box: the keys before it were handled
    app.wait("> get_pv", m)
    time.sleep(0.3)
    app.key("Return")
    check(not app.sent("back", m), "'[' took a move back during the analysis")

    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("engine", test)
