#!/usr/bin/env python3
"""What the search pane and the status bar show belongs to the position on
the board, or is empty: after Undo the engine's pondering line goes, after
Start New Game the last search's iteration, time and nodes go, and after
Fast Forward to a mate the variation found at the start goes. Each time the
pane and the status bar look as they did when the program started."""

import time

from velmorgui import QUIET, WAIT_S, check, main, run

MATE = ["f2f3", "e7e5", "g2g4", "d8h4"]


def crops(app, name):
    """A screenshot, and the search pane and the status bar cut from it."""
    shot = app.screenshot(name)
    wx, wy, _, _ = app.geometry()
    out = []
    for part in ("search", "status"):
        x, y, w, h = app.parts[part]
        out.append(app.crop(shot, (wx + x, wy + y, w, h), "%s-%s" % (name, part)))
    return out


def drawn(path):
    """True when a crop shows the window drawn, not the black of a window
    the X server has not been given its pixels for yet."""
    r = run(["convert", path, "-format", "%[fx:mean]", "info:"])
    return float(r.stdout or 0) > 0.1


def differ(a, b):
    r = run(["compare", "-metric", "AE", "-fuzz", "2%", a, b, "null:"])
    return int(float(r.stderr.split()[0]))


def wait_emptied(app, start):
    """Waits until the pane and the status bar have been emptied after
    index start, and the screen has caught up."""
    app.wait("= pane |", start)
    app.wait("= status 0 ", start)
    time.sleep(0.4)


def check_empty(app, reference, name):
    pane, status = crops(app, name)
    check(differ(pane, reference[0]) == 0, "%s: the search pane is not empty" % name)
    check(differ(status, reference[1]) == 0, "%s: the status bar is not empty" % name)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    # The empty pane and status bar as the window shows them once it is
    # drawn (a loaded machine may take a while).
    deadline = time.time() + WAIT_S
    time.sleep(0.5)
    reference = crops(app, "start")
    while not all(drawn(c) for c in reference):
        check(time.time() < deadline, "the window was not drawn")
        time.sleep(0.2)
        reference = crops(app, "start")

    # The engine plays Black and ponders after its answer, shown in the pane.
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.menu("Analysis", "Show Analysis")
    app.wait("> set_pgnheader", m)
    m = app.mark()
    app.type("e2e4")
    app.key("Return")
    app.wait("= pane  Score: ", app.wait("< pondering ", app.wait("< move 1... ", m)))
    time.sleep(0.4)
    pane, status = crops(app, "pondering")
    check(differ(pane, reference[0]) > 0 and differ(status, reference[1]) > 0, "the pondering is not shown")

    # Undo: the pondering line was of the position taken back.
    m = app.mark()
    app.key("bracketleft")
    wait_emptied(app, app.wait("< position ", app.wait("> back", m)))
    check_empty(app, reference, "after-undo")

    # The engine thinks, moves and ponders; Start New Game.
    m = app.mark()
    app.menu("Play", "Start Thinking...")
    app.wait("= status 0 Iteration", app.wait("< pondering ", app.wait("< move 1... ", m)))
    m = app.mark()
    app.menu("Play", "Start New Game")
    wait_emptied(app, app.wait("< position ", app.wait("> new_game", m)))
    check_empty(app, reference, "after-new-game")

    # The human plays both and the engine analyses for him; a game to a mate,
    # back to its start (analysed there), and Fast Forward to the mate.
    m = app.mark()
    app.menu("Play", "Set Players...", "Human Plays Both")
    app.wait("= pane  Score: ", app.wait("< searching", m))
    m = app.mark()
    app.type_moves(MATE)
    app.wait("= message Velmor: checkmate", m)
    app.close_box()
    m = app.mark()
    app.menu("Play", "Rewind")
    app.wait("= pane  Score: ", app.wait("< searching", app.wait("> set_ply 0", m)))
    m = app.mark()
    app.menu("Play", "Fast Forward")
    wait_emptied(app, app.wait("< position ", app.wait("> set_ply 599", m)))
    # The shell says the mate again.
    app.wait("= message Velmor: checkmate", m)
    app.close_box()
    time.sleep(0.4)
    check_empty(app, reference, "after-fast-forward")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("panes", test)
