#!/usr/bin/env python3
"""Screenshots for the eye (run with --keep and look at each one): the main
window at the start and in the middle of a game against the engine, with
every menu open, in the three board sizes and rotated, with the tool
windows, and with each message box and dialog open. The script checks
only that each window opened and closed again; the pictures are judged by
a person: pieces crisp and centred, no text cut or overlapping, menus and
panes where a player expects them."""

import os
import time

from velmorgui import check, main, xdo

LEVEL = {"TimeControl": {"moves": 1, "seconds": 1}}
MOVES = ("e2e4", "g1f3", "f1c4")


def wait_windows(app, before, count=1):
    """The windows that opened since the set before (at least count)."""
    deadline = time.time() + 20
    while time.time() < deadline:
        new = app.visible_windows() - before - {app.win}
        if len(new) >= count:
            time.sleep(0.3)  # drawn
            return new
        time.sleep(0.05)
    raise AssertionError("no window opened")


def shoot_box(app, name, opener):
    """Opens a window with opener(), shoots it and closes it with Return."""
    before = app.visible_windows()
    opener()
    new = wait_windows(app, before)
    app.screenshot(name)
    for w in new:
        xdo("windowfocus", "--sync", w)
        xdo("key", "Return")
    deadline = time.time() + 20
    while app.visible_windows() & new and time.time() < deadline:
        time.sleep(0.05)
    check(not app.visible_windows() & new, "the window of %s did not close" % name)


def shoot_menus(app, prefix):
    for title in app.titles:
        tx, tw = app.titles[title]
        wx, wy, _, _ = app.geometry()
        before = app.visible_windows()
        app.click_at(wx + tx + tw // 2, wy + app.menu_height // 2)
        wait_windows(app, before)
        app.screenshot("%s-menu-%s" % (prefix, title.lower()))
        app.key("Escape")
        time.sleep(0.2)


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    i = app.wait("> get_position")
    for _ in range(3):  # a few reports into the pane
        i = app.wait("< report ", i + 1)
    app.screenshot("start")
    shoot_menus(app, "start")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader", m)
    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))
    for move in MOVES:
        m = app.mark()
        app.drag_points(*app.square_point(move[:2], g), *app.square_point(move[2:], g))
        app.wait("< position ", app.wait("< move ", app.wait("< searching", m)))
    app.wait("< pondering", m)
    app.wait("< report ", app.mark())
    app.screenshot("middle")
    shoot_box(app, "box-pv", lambda: app.type("#"))
    shoot_box(app, "box-memory", lambda: app.type("$"))
    shoot_box(app, "box-rating", lambda: app.menu("Play", "Show Rating..."))

    for size in ("Medium", "Large", "Small"):
        m = app.mark()
        app.menu("View", "Board Size", size)
        app.wait("> get_prev_move", m)
        app.refresh_layout(m)
        time.sleep(0.3)
        app.screenshot("size-" + size.lower())
    m = app.mark()
    app.menu("View", "Rotated Board")
    app.wait("> get_prev_move", m)
    time.sleep(0.3)
    app.screenshot("rotated")
    app.menu("View", "Rotated Board")

    for item in ("Opening Moves Window", "Evaluation Window"):
        app.menu("View", item)
    time.sleep(0.5)
    app.screenshot("tool-windows")
    for item in ("Opening Moves Window", "Evaluation Window"):
        app.menu("View", item)

    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("look", test)
