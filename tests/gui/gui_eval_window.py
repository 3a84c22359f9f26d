#!/usr/bin/env python3
"""The Evaluation window at the shipped settings (the human plays both sides
and the analysis runs): opened from the View menu it shows the evaluation of
the position on the board at once, and after each move played with the
mouse the new position's; with Velmor playing Black it shows the position's
evaluation before the engine thinks and after its move, while it ponders.
Its OK closes it as the View menu does: the item is unchecked, the shell's
lines are turned off, and one pick of the item opens it again; Escape leaves
it open, as it leaves the other tool windows.
(The screenshots are for the eye: run with --keep to look at them.)"""

import re
import subprocess
import time

from velmorgui import WAIT_S, check, main, xdo

EVAL_WINDOW = 30058
TITLE = "Evaluation"


def info_values(line):
    """The values of an "< info eval ..." trace line, in its order."""
    return re.findall(r"\w+ (-?\d+);", line)


def shown_values(line):
    """The values of an "= eval ..." trace line (what the window shows)."""
    return line[len("= eval "):].split("|")


def evaluated(app, after, what, before=None):
    """Waits for the evaluation sent after trace line `after` (and, when
    given, before the first line from there on that starts with `before`)
    and for the window to show it; returns its values."""
    i = app.wait("< info eval ", after)
    if before:
        j = app.wait(before, after)
        check(i < j, "%s: the evaluation came after %r" % (what, app.lines()[j]))
    values = info_values(app.lines()[i])
    check(len(values) == 15, "%s: %r" % (what, app.lines()[i]))
    # The window traces what it shows when that changes.
    shown = [l for l in app.lines()[:i] if l.startswith("= eval ")]
    if not shown or shown_values(shown[-1]) != values:
        k = app.wait("= eval ", i)
        check(shown_values(app.lines()[k]) == values, "%s: the window shows %r for %r" % (
            what, app.lines()[k], app.lines()[i]))
    return values


def window_has_values(app, name):
    """Screenshot; true when the window's value columns hold dark pixels
    (text) below their heading and above the OK button."""
    win = app.window_named(TITLE)
    check(win, "%s: no Evaluation window" % name)
    shot = app.screenshot(name)
    x, y, w, h = app.geometry(win)
    row = (h - 16) // 11
    crop = app.crop(shot, (x + 90, y + 8 + row + 2, w - 98, 8 * row - 4), name + "-values")
    r = subprocess.run(["convert", crop, "-colorspace", "gray", "-format", "%[fx:minima]", "info:"],
                       capture_output=True, text=True)
    check(r.returncode == 0, "convert: " + r.stderr)
    return float(r.stdout) < 0.3


def play(app, frm, to):
    m = app.mark()
    app.drag(frm, to)
    i = app.wait("> make_move %s%s" % (frm, to), m)
    return app.wait("< position ", i)


def wait_hidden(app, what):
    deadline = time.time() + WAIT_S
    while app.window_named(TITLE, timeout=0):
        check(time.time() < deadline, "%s: the window still shows" % what)
        time.sleep(0.05)


def test(env):
    # The shipped velmor.ini: Human Plays Both, Show Analysis on.
    app = env.start()
    i = app.wait("> get_position")
    app.wait("< searching", app.wait("> begin_search", i))

    # Opened while the analysis runs: the evaluation of the start position.
    m = app.mark()
    app.menu("View", "Evaluation Window")
    start = evaluated(app, app.wait("> set_options eval_info 1", m), "opened")
    check(window_has_values(app, "1-opened"), "the window shows no values after it opened")

    # Each move of the mouse: the new position's evaluation.
    e4 = evaluated(app, play(app, "e2", "e4"), "e4", "< searching")
    check(window_has_values(app, "2-e4"), "the window shows no values after e4")
    e5 = evaluated(app, play(app, "e7", "e5"), "e5", "< searching")
    check(window_has_values(app, "3-e5"), "the window shows no values after e5")
    check(start != e4 and e4 != e5, "the same values for different positions: %r %r %r" % (start, e4, e5))

    # Velmor plays Black: the position is evaluated before the engine
    # thinks, and after its move before it ponders.
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait('> set_pgnheader Event "?"', m)
    evaluated(app, play(app, "g1", "f3"), "Nf3", "< searching")
    m = app.mark()
    app.menu("Play", "Move Now")
    moved = app.wait("< move 2... ", m, timeout=3 * WAIT_S)
    evaluated(app, app.wait("< position ", moved), "the engine's move", "< pondering")
    app.wait("< pondering", moved)
    check(window_has_values(app, "4-pondering"), "the window shows no values while the engine ponders")

    # OK closes it as the menu would; one pick opens it again, with the
    # evaluation at once (the engine still ponders).
    win = app.window_named(TITLE)
    x, y, w, h = app.geometry(win)
    m = app.mark()
    app.click_at(x + w // 2, y + h - 8 - (h - 16) // 22)
    app.wait("> set_options eval_info 0", m)
    wait_hidden(app, "OK")
    check(EVAL_WINDOW not in app.menu_state_now("View")[1], "Evaluation Window is checked after OK")
    m = app.mark()
    app.menu("View", "Evaluation Window")
    evaluated(app, app.wait("> set_options eval_info 1", m), "opened again")
    check(app.window_named(TITLE), "one pick did not open the window again")
    check(not [l for l in app.lines(m) if l.startswith("> set_options eval_info 0")], "the pick turned it off")

    # Escape leaves it open; the menu closes it.
    m = app.mark()
    xdo("windowfocus", "--sync", app.window_named(TITLE))
    xdo("key", "Escape")
    app.type("#")  # a box from the main window: the keys before it were handled
    app.close_box("PV")
    check(app.window_named(TITLE, timeout=0), "Escape closed the window")
    check(not [l for l in app.lines(m) if l.startswith("> set_options eval_info 0")], "Escape turned it off")
    m = app.mark()
    app.menu("View", "Evaluation Window")
    app.wait("> set_options eval_info 0", m)
    wait_hidden(app, "the menu")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    check(env.read_ini().get(("Preferences", "show_eval")) == "0", "show_eval is saved as on")


if __name__ == "__main__":
    main("eval_window", test)
