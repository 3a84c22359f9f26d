#!/usr/bin/env python3
"""Help/Contents in FLTK's own help window (no xdg-open), with no window
manager and under one that frames the windows (twm, when installed): the
window opens beside the main window, level with its top, as the tool
windows do, and leaves the board in view (the screenshot's board is the
drawing); it is transient for the main window. Closed and opened again
after the main window was made wider, it keeps its place, now over the main
window, and a click on the main window leaves it in front (the screenshot
of its place is the same before and after the click, but for the focus
marks of its buttons)."""

import os
import shutil
import time

from gui_places import above, settled, transient_for, wait_framed
from velmorgui import QUIET, WAIT_S, check, main, run, twm, xdo

TITLE = "Velmor Help"
WIDE = 1100


def open_help(app):
    app.menu("Help", "Contents...")
    win = app.window_named(TITLE)
    check(win, "no help window")
    return win


def close_help(app, win):
    xdo("windowfocus", "--sync", win)
    xdo("key", "Escape")
    deadline = time.time() + WAIT_S
    while win in app.visible_windows():
        check(time.time() < deadline, "the help window stays open")
        time.sleep(0.05)


def differing_pixels(app, a, b, name):
    r = run(["compare", "-metric", "AE", "-fuzz", "2%", a, b, os.path.join(app.env.shots, name + "-diff.png")])
    return int(float(r.stderr.split()[0]))


def one_run(env, managed):
    what = "under twm" if managed else "without a window manager"
    tag = "twm" if managed else "bare"
    env.write_ini(QUIET)
    shutil.copy2(os.path.join(env.bin, "velmor.html"), env.folder)
    os.makedirs(env.path("tools"), exist_ok=True)
    # No xdg-open on the program's path: FLTK's viewer.
    app = env.start(wrapper=("env", "PATH=" + env.path("tools")))
    if managed:
        wait_framed(app.win)
        # Fitted to the frame the window manager told.
        app.wait("= frame ")
    app.wait("> get_position")
    mx, my, mw, mh = settled(app, app.win)

    win = open_help(app)
    x, y, w, h = settled(app, win)
    check((x, y) == (mx + mw + 10, my), "%s: the help window is at %d,%d, not beside the main window (%d,%d %dx%d)"
          % (what, x, y, mx, my, mw, mh))
    check(transient_for(win) == int(app.win), "%s: the help window is not transient for the main window" % what)
    check(app.board_differs("help-%s" % tag, app.last_position()) == 0, "%s: the board is not in view" % what)
    close_help(app, win)

    # The main window made wider (as a user does): the help window opens
    # again at its place, over the main window, and stays in front.
    app.xdo_resize(WIDE, mh)
    deadline = time.time() + WAIT_S
    while app.geometry()[2] != WIDE:
        check(time.time() < deadline, "%s: the main window is not %d wide" % (what, WIDE))
        time.sleep(0.1)
    mx, my, mw, mh = settled(app, app.win)
    win = open_help(app)
    check(settled(app, win)[:2] == (x, y), "%s: the help window moved from %d,%d" % (what, x, y))
    check(transient_for(win) == int(app.win), "%s: the help window opened again is not transient" % what)
    time.sleep(0.3)
    before = app.crop(app.screenshot("over-%s" % tag), (x, y, w, h), "over-%s-help" % tag)
    # A click on the main window where none of its parts takes it (right of
    # the panes, left of the help window).
    parts = app.refresh_layout(0)
    gx, _, gw, _ = parts["game"]
    check(mx + gx + gw + 10 < x, "%s: no free place on the main window left of the help window" % what)
    app.click_at((mx + gx + gw + x) // 2, my + h // 2)
    time.sleep(0.5)
    after = app.crop(app.screenshot("clicked-%s" % tag), (x, y, w, h), "clicked-%s-help" % tag)
    check(above(win, app.win), "%s: the help window went behind the main window" % what)
    # (The window's buttons lose their focus marks: a few pixels.)
    differ = differing_pixels(app, before, after, "clicked-%s" % tag)
    check(differ < w * h // 100, "%s: %d pixels of the help window's place changed at a click on the main window"
          % (what, differ))
    close_help(app, win)
    check(app.exit() == 0, "%s: File/Exit did not end the program with code 0" % what)


def test(env):
    one_run(env, managed=False)
    if not shutil.which("twm"):
        print("twm is not installed: the run under a window manager is skipped")
        return
    with twm():
        one_run(env, managed=True)


if __name__ == "__main__":
    main("help_window", test)
