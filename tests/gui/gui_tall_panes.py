#!/usr/bin/env python3
"""A game pane taller than the screen in velmor.ini (GameWindowHeight edited
by hand) is fitted to the screen with the annotation pane under it: without
a window manager and under one that frames the windows (twm, when
installed), the main window, its frame too, lies on the screen; the parts
are inside the window and do not overlap; and on the screenshot the search
pane and the status bar are seen at the window's bottom, not the root
window's black."""

import shutil
import time

from gui_frame_fit import dark_share, frame_rect, settled_frame
from gui_places import wait_framed
from velmorgui import QUIET, WAIT_S, check, main, twm

SCREEN_W, SCREEN_H = 1280, 1024
PARTS = ("board", "game", "annotation", "search", "status")


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def settings(game_h):
    return {"Preferences": dict(QUIET["Preferences"], GameWindowHeight=game_h), "TimeControl": QUIET["TimeControl"]}


def one_run(env, game_h, managed):
    name = "%s-%d" % ("twm" if managed else "bare", game_h)
    env.write_ini(settings(game_h))
    app = env.start()
    if managed:
        wait_framed(app.win)
        (x, y, w, h), (fx, fy, fw, fh) = settled_frame(app)
        check(fx >= 0 and fy >= 0 and fx + fw <= SCREEN_W and fy + fh <= SCREEN_H,
              "%s: the frame %d,%d %dx%d is not on the screen" % (name, fx, fy, fw, fh))
    else:
        app.wait("= frame none")
    app.wait("> get_position")
    x, y, w, h = app.geometry()
    check(x >= 0 and y >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H,
          "%s: the main window %d,%d %dx%d is not on the screen" % (name, x, y, w, h))
    parts = app.refresh_layout(0)
    check(parts["window"] == (w, h), "%s: the layout is for %dx%d, the window %dx%d" % (name, *parts["window"], w, h))
    for i, p in enumerate(PARTS):
        px, py, pw, ph = parts[p]
        check(px >= 0 and py >= 0 and px + pw <= w and py + ph <= h, "%s: %s sticks out of the window" % (name, p))
        for q in PARTS[i + 1:]:
            check(not overlap(parts[p], parts[q]), "%s: %s overlaps %s" % (name, p, q))
    check(parts["annotation"][1] >= parts["game"][1] + parts["game"][3],
          "%s: the annotation pane is not under the game pane" % name)
    # The bottom of the window on the screen: the search pane and the status
    # bar, the window's grey, not the root's black (looked at again until
    # the window has been drawn).
    check(app.wait_board(name + "-board", "startpos") == 0, "%s: the board differs from the drawing" % name)
    rects = {p: (x + parts[p][0], y + parts[p][1], parts[p][2], parts[p][3]) for p in ("search", "status")}
    deadline = time.time() + WAIT_S
    while True:
        shot = app.screenshot(name)
        shares = {p: dark_share(app, shot, r) for p, r in rects.items()}
        if max(shares.values()) < 0.5 or time.time() > deadline:
            break
        time.sleep(0.2)
    for p, share in shares.items():
        check(share < 0.5, "%s: the %s's place on the screen is %d%% black" % (name, p, share * 100))
        app.crop(shot, rects[p], "%s-%s" % (name, p))
    check(app.exit() == 0, "%s: File/Exit did not end the program with code 0" % name)
    # The places written are the fitted ones: the next start is on the
    # screen as well.
    ini = env.read_ini()
    check(int(ini[("Preferences", "GameWindowHeight")]) == parts["game"][3] or
          int(ini[("Preferences", "GameWindowHeight")]) < game_h,
          "%s: GameWindowHeight=%s written" % (name, ini[("Preferences", "GameWindowHeight")]))


def test(env):
    for game_h in (900, 5000):
        one_run(env, game_h, managed=False)
    if not shutil.which("twm"):
        print("twm is not installed: the runs under a window manager are skipped")
        return
    with twm():
        for game_h in (900, 5000):
            one_run(env, game_h, managed=True)


if __name__ == "__main__":
    main("tall_panes", test)
