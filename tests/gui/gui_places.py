#!/usr/bin/env python3
"""Where the windows open, with no window manager and under one that frames
them (twm, when installed):
- the Opening Moves and Evaluation windows open at the places velmor.ini
  holds, and without one beside the main window, clear of it and of each
  other; they are transient for the main window and stay above it when it is
  clicked; one beside the main window stays beside it when a larger board
  makes the main window wider; their places are written at File/Exit;
- a message box opens centred over the main window, transient for it;
- the main window made smaller than the board and the panes grows back.
And with the pieces folder missing, a message box at the start names the
images that could not be read, and the program goes on."""

import re
import shutil
import time

from velmorgui import QUIET, WAIT_S, TestFailure, check, main, run, twm, xdo

SCREEN_W, SCREEN_H = 1280, 1024
# The book window at a place of its own, over the board; the evaluation
# window has none.
BOOK_PLACE = (100, 120)
SETTINGS = {"Preferences": {"show_search": 0, "show_book": 1, "show_eval": 1,
                            "BookWindowX": BOOK_PLACE[0], "BookWindowY": BOOK_PLACE[1]},
            "TimeControl": {"moves": 1, "seconds": 1}}
MESSAGE_CENTRE_SLACK = 1


def root_id():
    return int(re.search(r"Window id: (0x[0-9a-f]+)", run(["xwininfo", "-root"]).stdout).group(1), 16)


def parent_of(win):
    out = run(["xwininfo", "-tree", "-id", str(win)]).stdout
    return int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)


def top_level(win):
    """The window's frame (its ancestor among the root's children)."""
    root, w = root_id(), int(win)
    while True:
        p = parent_of(w)
        if p == root:
            return w
        w = p


def stacking():
    """The root's children from the bottom up (xwininfo lists the top first)."""
    out = run(["xwininfo", "-root", "-children"]).stdout
    return [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M)][::-1]


def above(win, other):
    order = stacking()
    return order.index(top_level(win)) > order.index(top_level(other))


def transient_for(win):
    out = run(["xprop", "-id", str(win), "WM_TRANSIENT_FOR"]).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def wait_framed(win):
    deadline = time.time() + WAIT_S
    while parent_of(win) == root_id():
        if time.time() > deadline:
            raise TestFailure("the window manager did not frame window %s" % win)
        time.sleep(0.05)


def settled(app, win):
    """The window's place once it no longer changes (a window manager may
    frame and move it after it shows)."""
    last = app.geometry(win)
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        time.sleep(0.2)
        now = app.geometry(win)
        if now == last:
            return now
        last = now
    raise TestFailure("window %s keeps moving" % win)


def one_run(env, managed):
    what = "under twm" if managed else "without a window manager"
    env.write_ini(SETTINGS)
    app = env.start()
    if managed:
        wait_framed(app.win)
        # Fitted to the frame the window manager told.
        app.wait("= frame ")
    mx, my, mw, mh = settled(app, app.win)
    tools = {}
    for title in ("Opening Moves", "Evaluation"):
        w = app.window_named(title)
        check(w, "%s: no %s window" % (what, title))
        tools[title] = (w, settled(app, w))
    book, evaluation = tools["Opening Moves"][1], tools["Evaluation"][1]

    # The stored place is kept; the other window is beside the main window.
    check(book[:2] == BOOK_PLACE, "%s: the book window is at %d,%d, not at its place" % (what, *book[:2]))
    check(evaluation[0] >= mx + mw, "%s: the evaluation window (x %d) is not right of the main window (to %d)"
          % (what, evaluation[0], mx + mw))
    check(not overlap(book, evaluation), "%s: the tool windows overlap" % what)
    for title, (w, g) in tools.items():
        check(g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= SCREEN_W and g[1] + g[3] <= SCREEN_H,
              "%s: the %s window is not wholly on the screen: %s" % (what, title, g))
        check(transient_for(w) == int(app.win), "%s: the %s window is not transient for the main window" % (what, title))

    # A click where no part of the main window takes it raises the main
    # window; the tool windows stay above it.
    bx, by, bw, bh = app.board_rect
    app.click_at(mx + 2, my + by + bh // 2)
    time.sleep(0.5)
    app.screenshot("clicked-" + ("twm" if managed else "bare"))
    for title, (w, _) in tools.items():
        check(above(w, app.win), "%s: the %s window went behind the main window" % (what, title))

    # A message box over the middle of the main window.
    m = app.mark()
    app.type("#")
    app.wait("= message PV: ", m)
    box = app.window_named("PV")
    check(box, "%s: no message box" % what)
    x, y, w, h = settled(app, box)
    app.screenshot("message-" + ("twm" if managed else "bare"))
    dx, dy = (x + w // 2) - (mx + mw // 2), (y + h // 2) - (my + mh // 2)
    check(abs(dx) <= MESSAGE_CENTRE_SLACK and abs(dy) <= MESSAGE_CENTRE_SLACK,
          "%s: the message box is %d,%d off the main window's middle" % (what, dx, dy))
    check(transient_for(box) == int(app.win), "%s: the message box is not transient for the main window" % what)
    app.close_box("PV")

    # The large board widens the main window: the evaluation window moves
    # along, the book window over the board stays.
    m = app.mark()
    app.menu("View", "Board Size", "Large")
    app.wait("> get_prev_move", m)
    width = app.refresh_layout(m)["window"][0]
    deadline = time.time() + WAIT_S
    while app.geometry()[2] != width:
        check(time.time() < deadline, "%s: the main window is not %d wide" % (what, width))
        time.sleep(0.1)
    mx, my, mw, mh = app.geometry()
    book, evaluation = (settled(app, w) for w, _ in tools.values())
    check(book[:2] == BOOK_PLACE, "%s: the book window moved to %d,%d" % (what, *book[:2]))
    check(evaluation[0] >= mx + mw, "%s: the evaluation window (x %d) is not right of the wider main window (to %d)"
          % (what, evaluation[0], mx + mw))
    bx, by, bw, bh = app.board_rect

    # Made smaller than the board and the panes, the window grows back.
    m = app.mark()
    app.xdo_resize(200, 200)
    deadline = time.time() + WAIT_S
    while app.geometry()[2:] == (200, 200) or app.geometry()[2] < bx + bw:
        check(time.time() < deadline, "%s: the main window stays at %dx%d" % (what, *app.geometry()[2:]))
        time.sleep(0.1)
    _, _, ww, wh = app.geometry()
    check(ww >= bx + bw and wh >= by + bh, "%s: the main window (%dx%d) does not show the board whole" % (what, ww, wh))

    evaluation = settled(app, tools["Evaluation"][0])
    check(app.exit() == 0, "%s: File/Exit did not end the program with code 0" % what)
    ini = env.read_ini()
    written = {k: int(ini[("Preferences", k)]) for k in ("BookWindowX", "BookWindowY", "EvalWindowX", "EvalWindowY")}
    want = {"BookWindowX": BOOK_PLACE[0], "BookWindowY": BOOK_PLACE[1],
            "EvalWindowX": evaluation[0], "EvalWindowY": evaluation[1]}
    check(written == want, "%s: places written %s, not %s" % (what, written, want))


def missing_images(env):
    """Without the pieces folder a message box names the images at the
    start; once it is closed the engine starts and the program works on."""
    shutil.rmtree(env.path("pieces"))
    env.write_ini(QUIET)
    app = env.start()
    i = app.wait("= message Velmor: These board images could not be read from\\n")
    line = app.all_lines()[i]
    check(env.path("pieces/small/") in line, "the message does not name the folder: " + line)
    for name in ("default_lt.bmp", "default_dk.bmp", "wp.bmp", "bk.bmp"):
        check(name in line, "the message does not name %s: %s" % (name, line))
    box = app.window_named("Velmor")
    check(box, "no message box")
    x, y, w, h = settled(app, box)
    mx, my, mw, mh = app.geometry()
    check(abs((x + w // 2) - (mx + mw // 2)) <= MESSAGE_CENTRE_SLACK, "the message box is not over the main window")
    app.screenshot("missing-images")
    app.close_box("Velmor")
    app.wait("> get_position", i)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


def test(env):
    one_run(env, managed=False)
    missing_images(env)
    if not shutil.which("twm"):
        print("twm is not installed: the run under a window manager is skipped")
        return
    env.install()
    with twm():
        one_run(env, managed=True)


if __name__ == "__main__":
    main("places", test)
