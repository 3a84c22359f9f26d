#!/usr/bin/env python3
"""A main window fitted to the screen, with its frame: with
AnnotateWindowHeight=100000 the main window is as tall as the screen
allows. Without a window manager its client area fills the screen's height,
as ever. Under one that frames it (twm, when installed, which does not set
_NET_FRAME_EXTENTS) the frame, title bar included, fills the height: its
top at the screen's top, its lower edge at the bottom, and the title bar
is seen on the screenshot; the places written at File/Exit bring it back to
the same place. At the default place (0, 0) too the title bar is on the
screen."""

import shutil
import time

from gui_places import top_level, wait_framed
from velmorgui import QUIET, WAIT_S, check, main, run, twm

SCREEN_W, SCREEN_H = 1280, 1024
TALL = {"Preferences": dict(QUIET["Preferences"], AnnotateWindowHeight=100000), "TimeControl": QUIET["TimeControl"]}


def frame_rect(win):
    """The window manager's frame around a window, its border included."""
    out = run(["xwininfo", "-id", str(top_level(win))]).stdout
    g = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Border width"):
        line = [l for l in out.splitlines() if l.strip().startswith(key + ":")]
        check(line, "xwininfo: no %s" % key)
        g[key] = int(line[0].split(":")[1])
    b = g["Border width"]
    # xwininfo's upper-left corner is outside the border already.
    return g["Absolute upper-left X"], g["Absolute upper-left Y"], g["Width"] + 2 * b, g["Height"] + 2 * b


def dark_share(app, shot, rect):
    """The share of the root window's black in a part of a screenshot."""
    x, y, w, h = rect
    r = run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-fill", "white", "+opaque", "black",
             "-format", "%[fx:1-mean]", "info:"])
    check(r.returncode == 0, "convert: " + r.stderr)
    return float(r.stdout)


def settled_frame(app):
    """The main window's client area and frame once the program has fitted
    them to the frame the window manager told."""
    app.wait("= frame told ")
    last = None
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        now = app.geometry(), frame_rect(app.win)
        if now == last:
            return now
        last = now
        time.sleep(0.2)
    check(False, "the main window keeps moving")


def bare(env):
    """No window manager: the client area fills the height of the screen."""
    env.write_ini(TALL)
    app = env.start()
    app.wait("= frame none")
    app.wait("> get_position")
    x, y, w, h = app.geometry()
    check(y == 0 and h == SCREEN_H, "without a window manager the main window is at y %d, %d high" % (y, h))
    app.refresh_layout(0)
    check(app.parts["window"] == (w, h), "the layout is for %dx%d" % app.parts["window"])
    app.screenshot("bare-tall")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


def managed(env, settings, name, tall):
    env.write_ini(settings)
    app = env.start()
    wait_framed(app.win)
    (x, y, w, h), (fx, fy, fw, fh) = settled_frame(app)
    app.wait("> get_position")
    check(fx >= 0 and fy >= 0 and fx + fw <= SCREEN_W and fy + fh <= SCREEN_H,
          "%s: the frame %d,%d %dx%d is not on the screen" % (name, fx, fy, fw, fh))
    check(y > fy, "%s: no title bar above the client area (frame at %d, client at %d)" % (name, fy, y))
    if tall:
        check(fy == 0 and fy + fh == SCREEN_H, "%s: the frame from %d to %d does not fill the screen's height"
              % (name, fy, fy + fh))
    app.refresh_layout(0)
    check(app.parts["window"] == (w, h), "%s: the layout is for %dx%d, the window %dx%d" % (name, *app.parts["window"],
                                                                                         w, h))
    # On the screenshot: the title bar, not the root window's black, above
    # the client area.
    shot = app.screenshot(name)
    title = (x, fy, w, y - fy)
    share = dark_share(app, shot, title)
    check(share < 0.5, "%s: the title bar's place is %d%% black" % (name, share * 100))
    app.crop(shot, title, name + "-title")
    check(app.exit() == 0, "%s: File/Exit did not end the program with code 0" % name)
    ini = env.read_ini()
    return x, y, w, h, tuple(int(ini[("Preferences", k)]) for k in ("MainWindowX", "MainWindowY", "MainWindowWidth",
                                                                    "MainWindowHeight"))


def test(env):
    bare(env)
    if not shutil.which("twm"):
        print("twm is not installed: the runs under a window manager are skipped")
        return
    with twm():
        *client, written = managed(env, TALL, "twm-tall", tall=True)
        check(tuple(client) == written, "the places written %s are not the window's %s" % (written, tuple(client)))
        # Started again with the places written: the same place.
        *again, _ = managed(env, env_settings_as_written(env), "twm-tall-again", tall=True)
        check(again == client, "started again the window is at %s, not %s" % (again, client))
        managed(env, QUIET, "twm-default", tall=False)


def env_settings_as_written(env):
    """The settings file as the last run wrote it, for write_ini."""
    sections = {}
    for (section, key), value in env.read_ini().items():
        sections.setdefault(section, {})[key] = value
    return sections


if __name__ == "__main__":
    main("frame_fit", test)
