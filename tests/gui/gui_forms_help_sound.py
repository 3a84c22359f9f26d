#!/usr/bin/env python3
"""Help/Contents opens velmor.html of the program folder through xdg-open,
and in FLTK's own help window when there is no xdg-open. With Sound on, a
move plays move.wav through aplay: without aplay nothing waits, and a
player that hangs is ended at the time bound (3 s) with the program going
on."""

import os
import time

from formsgui import check, main, prepare, run, shoot, wait_gone, xdo

BOUND_S = 3.0


def script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o755)


def wait_timed(app, pattern, start):
    i = app.wait(pattern, start)
    return i, time.time()


def move(app, mv):
    """Plays a move; returns the seconds between the move's position and
    the game's refresh that follows the sound."""
    m = app.mark()
    app.type(mv)
    app.key("Return")
    i, t0 = wait_timed(app, "< prev_move", m)
    _, t1 = wait_timed(app, "> get_pgnheader", i)
    return t1 - t0


def test(env):
    prepare(env, {"Preferences": {"sound": 1}})
    tools = env.path("tools")
    os.mkdir(tools)
    # The program finds xdg-open and aplay in this folder alone.
    app = env.start(wrapper=("env", "PATH=" + tools))
    app.wait("> get_position")

    script(os.path.join(tools, "xdg-open"), 'echo "$@" > "%s"' % env.path("opened"))
    app.menu("Help", "Contents...")
    deadline = time.time() + 30
    while not os.path.exists(env.path("opened")) or not open(env.path("opened")).read():
        check(time.time() < deadline, "xdg-open was not run")
        time.sleep(0.05)
    check(open(env.path("opened")).read() == env.path("velmor.html") + "\n", "xdg-open got %r" % open(env.path("opened")).read())

    os.unlink(os.path.join(tools, "xdg-open"))
    app.menu("Help", "Contents...")
    deadline = time.time() + 30
    while True:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^Velmor Help$"]).stdout.split()
        if ids:
            break
        check(time.time() < deadline, "no help window")
        time.sleep(0.05)
    time.sleep(0.5)
    x, y, w, h = app.geometry(ids[0])
    shoot(app, (x, y, w, h), "help")
    xdo("windowfocus", "--sync", ids[0])
    xdo("key", "Escape")
    wait_gone(app, ids[0])

    # No aplay: the move's refresh does not wait.
    took = move(app, "e2e4")
    check(took < BOUND_S, "without aplay the sound held the program %.1f s" % took)

    # A player that never ends: ended at the bound, with its whole group.
    script(os.path.join(tools, "aplay"), 'echo $$ "$@" > "%s"; /bin/sleep 60' % env.path("player"))
    took = move(app, "e7e5")
    check(BOUND_S - 0.5 <= took <= BOUND_S + 10, "the hanging player held the program %.1f s" % took)
    words = open(env.path("player")).read().split()
    # The program folder's move.wav.
    check(words[1:] == ["-q", "--", env.path("move.wav")], "aplay got %r" % words[1:])
    pid = int(words[0])
    deadline = time.time() + 10
    while os.path.exists("/proc/%d" % pid) and "Z" not in open("/proc/%d/stat" % pid).read().split()[2]:
        check(time.time() < deadline, "the player still runs")
        time.sleep(0.1)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_help_sound", test)
