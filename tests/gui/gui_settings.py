#!/usr/bin/env python3
"""Settings that outlive the program: the board rotated, Sound on, the
Modern book style and a larger window, chosen in a run that ends through
File/Exit. The next run starts with the same state: velmor.ini holds it,
UI_ApplyParams sends the same parameters at the start, the book style
chosen among them, the menu shows the checks, the window has the size and
the board is rotated."""

from velmorgui import QUIET, check, main

ROTATED, SOUND, BOOK_STANDARD, BOOK_MODERN = 30022, 30023, 30070, 30068
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def checked_items(app, title):
    return app.menu_state_now(title)[1]


def applied(app):
    """The settings that UI_ApplyParams sent at the start (its first
    command to its last)."""
    first = app.wait("> set_options ttable_size ")
    last = app.wait("> set_options persistent_ttable ", first)
    return app.lines()[first:last + 1]


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    check(app.wait("> set_options book_style standard") >= 0, "the book style is not standard at first")
    params = applied(app)

    m = app.mark()
    app.menu("View", "Rotated Board")
    app.wait("> get_prev_move", m)
    app.menu("Settings", "Sound")
    m = app.mark()
    app.menu("Settings", "Set Opening Book Style...", "Modern")
    app.wait("> set_options book_style modern", m)
    checked = checked_items(app, "Settings")
    check({SOUND, BOOK_MODERN} <= checked and BOOK_STANDARD not in checked, "Settings menu checks %r" % checked)

    # A larger window, made by the X server as a window manager would.
    _, _, w0, h0 = app.geometry()
    width, height = w0 + 120, h0 + 80
    m = app.mark()
    app.xdo_resize(width, height)
    app.wait("= layout ", m)
    check(app.geometry()[2:] == (width, height), "the window is not %dx%d" % (width, height))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")

    ini = env.read_ini()
    for key, value in ((("Preferences", "boardrotation"), "1"), (("Preferences", "sound"), "1"),
                       (("Engine", "book_style"), "2"), (("Preferences", "MainWindowWidth"), str(width)),
                       (("Preferences", "MainWindowHeight"), str(height))):
        check(ini.get(key) == value, "velmor.ini: %s=%s, not %s" % (key[1], ini.get(key), value))

    app = env.start()
    i = app.wait_all(["> init Vclient", "> set_options ttable_size ", "> set_options book_variety 2",
                      "> set_options book_style modern"])
    app.wait("< position " + START, i)
    # The same parameters again, but for the book style chosen.
    expected = [l.replace("book_style standard", "book_style modern") for l in params]
    check(applied(app) == expected, "the parameters at the restart are %r" % applied(app))
    check(app.geometry()[2:] == (width, height), "the window is %dx%d after the restart" % app.geometry()[2:])
    app.rotated = True
    check(app.wait_board("rotated-again", START) == 0, "the board is not rotated after the restart")
    checked = checked_items(app, "Settings")
    check({SOUND, BOOK_MODERN} <= checked, "Settings menu checks %r after the restart" % checked)
    check(ROTATED in checked_items(app, "View"), "Rotated Board is not checked after the restart")
    check(app.exit() == 0, "File/Exit did not end the second run with code 0")


if __name__ == "__main__":
    main("settings", test)
