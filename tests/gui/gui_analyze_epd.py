#!/usr/bin/env python3
"""Analyze EPD File on a suite of two positions, chosen in the chooser
"Score Positions": the shell searches each position, writes one result
line per position into "analysis.epd" and ends the run itself ("exit"),
and the program ends with it (code 0); the status bar says what runs and,
at the end, which file holds the results. The settings are saved anyway:
the board rotated before the suite is in velmor.ini afterwards."""

import os

from formsgui import check, choose_file, main, prepare

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 1}}
SUITE = [
    '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id "back rank";',
    'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; id "scholar";',
]


def test(env):
    prepare(env, dict(LEVEL, Preferences=dict(LEVEL["Preferences"], epd_path=env.folder)))
    with open(env.path("suite.epd"), "w") as f:
        f.write("".join(line + "\n" for line in SUITE))
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.menu("View", "Rotated Board")
    app.wait("> get_prev_move", m)

    m = app.mark()
    app.menu("Analysis", "Analyze EPD File...")
    choose_file(app, "Score Positions", "suite.epd")
    i = app.wait('> analyze_epd "%s" 2' % env.path("suite.epd"), m)
    app.wait("= status 3 Scoring suite.epd into analysis.epd (in %s)" % os.path.realpath(env.folder), i)
    for line in SUITE:
        i = app.wait("< position " + line.split(" bm ")[0], i)
        i = app.wait("< searching", i)
    app.wait("= status 3 Done: see analysis.epd (in %s) for the scoring of suite.epd" % os.path.realpath(env.folder), app.wait("< batch_end", i, timeout=60))
    check(app.wait_end() == 0, "the program did not end with code 0 after the suite")

    with open(env.path("analysis.epd")) as f:
        results = f.read().splitlines()
    check(len(results) == 2, "analysis.epd holds %d lines, not 2: %r" % (len(results), results))
    for line, result in zip(SUITE, results):
        check(result.startswith(line.split(" bm ")[0] + " "), "result %r is not for %r" % (result, line))
        check(" pv " in result and " acd " in result, "result without its search: " + result)
    ini = env.read_ini()
    check(ini.get(("Preferences", "boardrotation")) == "1", "the settings were not saved at the end of the suite")


if __name__ == "__main__":
    main("analyze_epd", test)
