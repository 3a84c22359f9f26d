#!/usr/bin/env python3
"""Rotated Board: the board is the tool's rotated drawing, and a drag from
the screen square where e2 now stands (column 3, row 1 from the top) to e4's
(column 3, row 3) plays e2e4. Escape leaves the program running; File/Exit
ends it with code 0, writes the window's size and the rotation into
velmor.ini and the game into chess.000; started again, the window has the
same size and the board is still rotated."""

import os

from velmorgui import QUIET, check, main


def cell_point(app, g, col, row):
    wx, wy, _, _ = app.geometry()
    bx, by = app.board_rect[0], app.board_rect[1]
    return (wx + bx + g["bdx"] + col * g["sqwidth"] + g["sqwidth"] // 2,
            wy + by + g["bdy"] + g["bdextra"] + row * g["sqheight"] + g["sqheight"] // 2)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    check(app.wait_board("start", "startpos") == 0, "the board is not the start position")

    m = app.mark()
    app.menu("View", "Rotated Board")
    app.wait("> get_prev_move", m)
    app.rotated = True
    check(app.wait_board("rotated", "startpos") == 0, "the rotated board differs from the drawing")

    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))
    m = app.mark()
    app.drag_points(*cell_point(app, g, 3, 1), *cell_point(app, g, 3, 3))
    i = app.wait("> make_move e2e4", m)
    app.wait("< position ", i)
    check(app.wait_board("rotated-e4", app.last_position(i), last="e2e4") == 0,
          "the rotated board after e2e4 differs from the drawing")

    # Escape in the main window: nothing ends. The right click after it is
    # handled after it too: once its "get_legal_moves" is in the trace, a
    # close that Escape started would have sent "exit" before it.
    m = app.mark()
    app.key("Escape")
    app.click_square("g1", button=3)
    app.wait("> get_legal_moves", m)
    check("> exit" not in app.lines(m) and app.running(), "Escape ended the program")

    _, _, width, height = app.geometry()
    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    ini = env.read_ini()
    check(ini.get(("Preferences", "MainWindowWidth")) == str(width), "MainWindowWidth is not %d" % width)
    check(ini.get(("Preferences", "MainWindowHeight")) == str(height), "MainWindowHeight is not %d" % height)
    check(ini.get(("Preferences", "boardrotation")) == "1", "boardrotation is not 1")
    with open(env.path("chess.000")) as f:
        check("e2e4" in f.read(), "chess.000 does not hold e2e4")

    app = env.start()
    app.wait("> get_position")
    x, y, w, h = app.geometry()
    check((w, h) == (width, height), "the window is %dx%d, not %dx%d as before" % (w, h, width, height))
    app.rotated = True
    app.wait("< position ")
    check(app.wait_board("again", app.last_position()) == 0, "the board is not rotated after a restart")
    check(app.exit() == 0, "File/Exit did not end the second run with code 0")
    check(env.read_ini().get(("Preferences", "MainWindowHeight")) == str(height), "the height crept")


if __name__ == "__main__":
    main("rotate_exit", test)
