#!/usr/bin/env python3
"""The three board sizes of the View menu: each time the board is the tool's
drawing at that size, the window holds the board and the panes, and no two
parts overlap. The book and evaluation windows open and close from the View
menu, and Escape does not close them. (The screenshots are for the eye: run
with --keep to look at them.)"""

import time

from velmorgui import QUIET, WAIT_S, check, main, xdo

PARTS = ("board", "game", "annotation", "search", "status")


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_layout(app, start, what):
    parts = app.refresh_layout(start)
    width, height = parts["window"]
    for i, p in enumerate(PARTS):
        x, y, w, h = parts[p]
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height, "%s: %s sticks out of the window" % (what, p))
        for q in PARTS[i + 1:]:
            check(not overlap(parts[p], parts[q]), "%s: %s overlaps %s" % (what, p, q))
    deadline = time.time() + 5
    while app.geometry()[2:] != (width, height) and time.time() < deadline:
        time.sleep(0.1)
    _, _, ww, wh = app.geometry()
    check((ww, wh) == (width, height), "%s: the window is %dx%d, the layout %dx%d" % (what, ww, wh, width, height))


def toggle_tool_windows(app, shown):
    """Turns the book and evaluation windows on or off from the View menu;
    each choice is seen taken (the window shown or hidden, the evaluation's
    option sent) before the next menu opens."""
    for item, title in (("Opening Moves Window", "Opening Moves"), ("Evaluation Window", "Evaluation")):
        m = app.mark()
        app.menu("View", item)
        if item == "Evaluation Window":
            app.wait("> set_options eval_info %d" % shown, m)
        deadline = time.time() + WAIT_S
        while bool(app.window_named(title, timeout=0)) != shown:
            check(time.time() < deadline, "the %s window is %s" % (title, "hidden" if shown else "still shown"))
            time.sleep(0.05)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    check_layout(app, 0, "small")
    for size in ("Medium", "Large", "Small"):
        m = app.mark()
        app.menu("View", "Board Size", size)
        app.wait("> get_prev_move", m)
        app.size = size.lower()
        check_layout(app, m, size)
        check(app.wait_board("size-" + app.size, "startpos") == 0, "the %s board differs from the drawing" % size)

    toggle_tool_windows(app, True)
    m = app.mark()
    app.drag("g1", "f3")
    app.wait("< position ", m)
    app.wait("< info ", m)
    app.screenshot("tool-windows")
    # Escape in a tool window leaves it open.
    for title in ("Opening Moves", "Evaluation"):
        tool = app.window_named(title)
        xdo("windowfocus", "--sync", tool)
        xdo("key", "Escape")
    app.type("#")  # a box from the main window: the keys before it were handled
    app.close_box("PV")
    for title in ("Opening Moves", "Evaluation"):
        check(app.window_named(title, timeout=0), "Escape closed the %s window" % title)
    toggle_tool_windows(app, False)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    ini = env.read_ini()
    check(ini.get(("Preferences", "piece_style")) == "0", "piece_style is not back to 0")
    check(ini.get(("Preferences", "show_book")) == "0" and ini.get(("Preferences", "show_eval")) == "0",
          "the tool windows are not off again")


if __name__ == "__main__":
    main("sizes", test)
