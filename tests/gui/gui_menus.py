#!/usr/bin/env python3
"""The menu bar and the keys: PgDn runs Load Next through its item's
shortcut (the menu's state is worked out first: Load Next makes the human
play both sides); Setup Position swaps the setup menu in, and leaving setup
mode swaps the main menu back; keys typed in the annotation pane stay there,
and after a click on the board, or on a button of the game pane, the keys
are the move entry's again."""

from velmorgui import QUIET, check, main

PLAYS_BLACK, HUMAN_PLAYS_BOTH = 30063, 30064


def titles(app, start):
    """The menu titles of the menu bar built anew from index start on."""
    app.read_layout(start)
    return list(app.titles)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader ", m)
    _, checked = app.menu_state_now("Play")
    check(PLAYS_BLACK in checked, "Velmor Plays Black is not checked")

    # PgDn: the state is worked out before the shortcut runs its item.
    m = app.mark()
    app.key("Next")
    app.wait("= menu greyed", m)
    _, checked = app.menu_state_now("Play")
    check(HUMAN_PLAYS_BOTH in checked and PLAYS_BLACK not in checked, "PgDn did not run Load Next")

    # Setup mode has its own menu bar.
    m = app.mark()
    app.menu("Play", "Setup Position...")
    check(titles(app, m) == ["Edit"], "the setup menu is not in place")
    app.screenshot("setup-menu")
    m = app.mark()
    app.menu("Edit", "Exit, white to move", menu="SETUP_MENU")
    app.wait("> set_position ", m)
    check(titles(app, m) == ["File", "Clipboard", "Play", "Analysis", "Settings", "View", "Help"],
          "the main menu is not back")

    # Keys in the annotation pane are its text; a click on the board takes
    # the keys back to the move entry (and stores the comment first).
    wx, wy, _, _ = app.geometry()
    ax, ay, _, _ = app.parts["annotation"]
    app.click_at(wx + ax + 20, wy + ay + 20)
    m = app.mark()
    app.type("e2e4 is best")
    app.key("Return")
    app.click_square("g1", button=3)
    i = app.wait("> get_legal_moves", m)
    check(app.sent("set_comment e2e4 is best", m), "the comment was not stored when the board was clicked")
    check(not app.sent("make_move", m), "keys typed in the annotation pane made a move")
    m = app.mark()
    app.type("e2e4")
    app.key("Return")
    app.wait("> make_move e2e4", m)

    # From the annotation pane to the game pane's "<", which takes the move
    # back: the keys are the move entry's again after it.
    app.click_at(wx + ax + 20, wy + ay + 20)
    app.type("!")
    m = app.mark()
    bx, by, bw, bh = app.parts["back"]
    app.click_at(wx + bx + bw // 2, wy + by + bh // 2)
    app.wait("> back", m)
    app.type("d2d4")
    app.key("Return")
    app.wait("> make_move d2d4", m)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("menus", test)
