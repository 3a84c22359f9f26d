#!/usr/bin/env python3
"""Analyze EPD File on a suite of two positions, chosen in the chooser
"Score Positions": the shell searches each position and writes one result
line per position into "analysis.epd"; the status bar says what runs and,
at the end, which file holds the results. The program stays: its window is
there after the suite, with that word in the status bar and the suite's
last position on the board. That word is of the suite's end: Start New Game
takes it from the status bar, and the moves of the new game leave the bar
as empty as at the start. File/Exit ends the program (code 0). The
settings are saved then: the board rotated before the suite is in
velmor.ini afterwards."""

import os
import re
import time

from formsgui import check, choose_file, main, prepare
from gui_panes import differ, drawn
from velmorgui import WAIT_S

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 1}}
SUITE = [
    '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id "back rank";',
    'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; id "scholar";',
]
# Seconds the window is watched after the suite's end.
AFTER_S = 2.0


def status_crop(app, name):
    """A screenshot, and the status bar cut from it."""
    shot = app.screenshot(name)
    wx, wy, _, _ = app.geometry()
    x, y, w, h = app.parts["status"]
    return app.crop(shot, (wx + x, wy + y, w, h), name + "-status")


def test(env):
    prepare(env, dict(LEVEL, Preferences=dict(LEVEL["Preferences"], epd_path=env.folder)))
    with open(env.path("suite.epd"), "w") as f:
        f.write("".join(line + "\n" for line in SUITE))
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.menu("View", "Rotated Board")
    app.wait("> get_prev_move", m)
    app.rotated = True
    deadline = time.time() + WAIT_S
    empty = status_crop(app, "start")
    while not drawn(empty):
        check(time.time() < deadline, "the window was not drawn")
        time.sleep(0.2)
        empty = status_crop(app, "start")

    m = app.mark()
    app.menu("Analysis", "Analyze EPD File...")
    choose_file(app, "Score Positions", "suite.epd")
    i = app.wait('> analyze_epd "%s" 2' % env.path("suite.epd"), m)
    folder = os.path.realpath(env.folder)
    app.wait("= status 3 Scoring suite.epd into analysis.epd (in %s)" % folder, i)
    for line in SUITE:
        i = app.wait("< position " + line.split(" bm ")[0], i)
        i = app.wait("< searching", i)
    end = app.wait("< batch_end epd", i, timeout=60)
    app.wait("= status 3 Done: see analysis.epd (in %s) for the scoring of suite.epd" % folder, end)

    # The program is still there a while later: no "exit" came, the window
    # shows the word of the end in its status bar and the suite's last
    # position on its board.
    time.sleep(AFTER_S)
    check(app.running(), "the program ended with the suite (code %s)" % app.proc.poll())
    check(not [l for l in app.lines(end) if l in ("> exit", "< idle")],
          "the suite's end was followed by: %r" % app.lines(end))
    done = status_crop(app, "done")
    check(differ(done, empty) > 0, "the status bar shows nothing after the suite")
    last = SUITE[-1].split(" bm ")[0]
    check(app.wait_board("after-suite", last) == 0, "the board does not show the suite's last position " + last)

    # Something else begins: the word of the suite's end goes.
    m = app.mark()
    app.menu("Play", "Start New Game")
    app.wait(re.compile(r"^= status 3 $"), app.wait("< position ", app.wait("> new_game", m)))
    app.type_moves(["e2e4", "e7e5"])
    time.sleep(0.4)
    check(differ(status_crop(app, "new-game"), empty) == 0,
          "the status bar after Start New Game and two moves is not as empty as at the start")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")

    with open(env.path("analysis.epd")) as f:
        results = f.read().splitlines()
    check(len(results) == 2, "analysis.epd holds %d lines, not 2: %r" % (len(results), results))
    for line, result in zip(SUITE, results):
        check(result.startswith(line.split(" bm ")[0] + " "), "result %r is not for %r" % (result, line))
        check(" pv " in result and " acd " in result, "result without its search: " + result)
    ini = env.read_ini()
    check(ini.get(("Preferences", "boardrotation")) == "1", "the settings were not saved at the end")


if __name__ == "__main__":
    main("analyze_epd", test)
