#!/usr/bin/env python3
"""The windows' places under a window manager that frames them (twm): the
main window's client area and the evaluation window open at the places the
settings name; a size given by the user, and the places, are written at
File/Exit; started again, everything is where it was: nothing creeps by the
frame's size from run to run."""

import re
import shutil
import sys
import time

from velmorgui import WAIT_S, TestFailure, check, main, run, twm

SKIPPED = 77
PLACE = {"MainWindowX": 100, "MainWindowY": 80, "EvalWindowX": 760, "EvalWindowY": 300}
RESIZED = (720, 600)


def parent_of(win):
    out = run(["xwininfo", "-tree", "-id", win]).stdout
    return re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1)


def root():
    return re.search(r"Window id: (0x[0-9a-f]+)", run(["xwininfo", "-root"]).stdout).group(1)


def wait_framed(win):
    """Waits until the window manager has put the window into a frame."""
    deadline = time.time() + WAIT_S
    while parent_of(win) == root():
        if time.time() > deadline:
            raise TestFailure("the window manager did not frame the main window")
        time.sleep(0.05)


def eval_window():
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^Evaluation$"]).stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.05)
    raise TestFailure("no evaluation window")


def one_run(env, size, resize=None):
    """Starts the program, checks the places, resizes when asked, exits;
    returns the settings written."""
    app = env.start()
    wait_framed(app.win)
    app.wait("> get_position")
    x, y, w, h = app.geometry()
    check((x, y) == (PLACE["MainWindowX"], PLACE["MainWindowY"]), "the main window is at %d,%d" % (x, y))
    check((w, h) == size, "the main window is %dx%d, not %dx%d" % (w, h, *size))
    ex, ey, _, _ = app.geometry(eval_window())
    check((ex, ey) == (PLACE["EvalWindowX"], PLACE["EvalWindowY"]), "the evaluation window is at %d,%d" % (ex, ey))
    if resize:
        m = app.mark()
        app.xdo_resize(*resize)
        app.wait("= layout board ", m)
        app.refresh_layout(m)
        check(app.parts["window"] == resize, "the layout is for %dx%d" % app.parts["window"])
    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    ini = env.read_ini()
    return {k: int(ini[("Preferences", k)]) for k in (*PLACE, "MainWindowWidth", "MainWindowHeight")}


def test(env):
    env.write_ini({"Preferences": {"show_search": 0, "show_eval": 1, **PLACE},
                   "TimeControl": {"moves": 1, "seconds": 1}})
    with twm():
        # The smallest window that holds the board and the panes at first.
        first = one_run(env, (640, 530), resize=RESIZED)
        expected = dict(PLACE, MainWindowWidth=RESIZED[0], MainWindowHeight=RESIZED[1])
        check(first == expected, "settings written %s, not %s" % (first, expected))
        for _ in range(2):
            again = one_run(env, RESIZED)
            check(again == expected, "settings written %s after a restart, not %s" % (again, expected))


if __name__ == "__main__":
    if not shutil.which("twm"):
        print("twm is not installed: skipped")
        sys.exit(SKIPPED)
    main("geometry", test)
