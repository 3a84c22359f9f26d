#!/usr/bin/env python3
"""The opening's name over the game list: with the pointer resting on it, a
name the pane shows whole brings no tooltip (one would only hide the top
of the list under it), and a name cut at the pane's edge brings the
tooltip that shows it whole."""

import time

from gui_tall_window import pixels
from velmorgui import QUIET, WAIT_S, check, main, move_pointer

FITS = ("e2e4", "e7e5")  # "Open Game"
CUT = ("f2f4", "d7d5")   # "King's Gambit Declined: Falkbeer Countergambit"
# A tooltip comes after a second of rest: one that should not come is given
# twice that; one that should, as long as a busy machine may need.
NO_TOOLTIP_S = 2.0
TOOLTIP_S = 10.0


def list_top(app):
    """How far below the game pane's top its list's white area begins, from
    a screenshot (the clock line and the opening's name are above it); tried
    again until the window has been drawn."""
    wx, wy, _, _ = app.geometry()
    gx, gy, gw, gh = app.parts["game"]
    deadline = time.time() + WAIT_S
    while True:
        column = pixels(app, app.screenshot("pane"), (wx + gx + gw // 3, wy + gy, 1, gh))
        white = [y for y, row in enumerate(column) if row[0] == (255, 255, 255)]
        if white:
            return white[0]
        check(time.time() < deadline, "no list in the game pane")
        time.sleep(0.2)


def tooltip_after_rest(app, x, y, wait):
    """Rests the pointer on x, y for up to wait seconds and returns the
    windows that came up meanwhile; the pointer then leaves the main
    window."""
    before = app.visible_windows()
    move_pointer(x, y)
    deadline = time.time() + wait
    new = set()
    while time.time() < deadline and not new:
        time.sleep(0.1)
        new = app.visible_windows() - before
    wx, wy, ww, wh = app.geometry()
    move_pointer(wx + ww + 20, wy + wh + 20)
    return new


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    wx, wy, _, _ = app.geometry()
    gx, gy, gw, _ = app.parts["game"]
    # The name's line lies between the clock line and the list, each a line
    # high: three quarters down to the list is the middle of the name.
    name_at = (wx + gx + gw // 2, wy + gy + list_top(app) * 3 // 4)

    # The name is drawn, and its tooltip set or taken away, once the
    # position has come back; the pointer comes after that.
    app.type_moves(FITS)
    time.sleep(1)
    new = tooltip_after_rest(app, *name_at, NO_TOOLTIP_S)
    check(not new, "a tooltip repeats the opening's name, which the pane shows whole")

    app.type_moves(CUT)
    time.sleep(1)
    new = tooltip_after_rest(app, *name_at, TOOLTIP_S)
    check(new, "no tooltip shows the opening's name cut at the pane's edge")
    # It went with the pointer.
    deadline = time.time() + 5
    while new & app.visible_windows():
        check(time.time() < deadline, "the tooltip stays after the pointer left")
        time.sleep(0.1)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("opening_name", test)
