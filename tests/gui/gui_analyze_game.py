#!/usr/bin/env python3
"""Analyze Game over a short game typed on the board: the shell walks the
game from its start, one search a position, and writes the analysis log
"analysis.pgn", which pgn-extract reads with the game's moves. While the
analysis runs the menu greys the commands that change the game and no
search of the GUI's own starts; its end ("batch_end") makes the menu
usable again, and the search-start rule works again: Velmor Plays White
makes the engine move. The status bar says that the analysis runs, and
when it has ended, which file holds it."""

import os
import re
import shutil

from velmorgui import check, main, run

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 1}}
MOVES = ["e2e4", "e7e5", "g1f3", "b8c6"]
# Items greyed while an analysis runs, and Analyze Game's check.
LOAD_GAME, SAVE_GAME, UNDO, FORWARD, PLAYS_WHITE, ANALYZE_GAME = 30011, 30010, 30006, 30007, 30062, 30020


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    app.wait("> get_position")
    app.type_moves(MOVES)

    m = app.mark()
    app.menu("Analysis", "Analyze Game...")
    start = app.wait_all(["> set_options analysis_moves 2", "> analyze_game"], m)
    app.wait("< searching", start)
    # The status bar says what runs, and into which file.
    log = "analysis.pgn (in %s)" % os.path.realpath(env.folder)
    app.wait("= status 3 Analysing the game into " + log, start)
    app.screenshot("analysing")
    greyed, checked = app.menu_state_now("Play")
    check({UNDO, FORWARD, PLAYS_WHITE} <= greyed, "Play menu during the analysis: greyed %r" % sorted(greyed))
    check(ANALYZE_GAME in checked, "Analyze Game is not checked during the analysis")
    end = app.wait("< batch_end", start, timeout=60)
    app.wait("= status 3 Done: see %s for the game analysis" % log, end)
    app.screenshot("analysed")
    check("> begin_search" not in app.lines(start)[:end - start],
          "the GUI started a search of its own during the analysis")

    with open(env.path("analysis.pgn")) as f:
        log = f.read()
    check('[Event "' in log, "the analysis log has no header:\n" + log)
    # Two lines a move (analysis_variations 2): the best move and the next.
    comments = re.findall(r"\{[+-]\d\d\.\d\d \d\d", log)
    check(len(comments) == 2 * len(MOVES), "the analysis log has %d lines, not %d:\n%s" % (len(comments), 2 * len(MOVES), log))
    r = run([shutil.which("pgn-extract") or "/usr/games/pgn-extract", "-s", "-Wuci", "--nocomments", "-o", env.path("uci.pgn"), env.path("analysis.pgn")])
    check(r.returncode == 0, "pgn-extract: " + r.stderr)
    with open(env.path("uci.pgn")) as f:
        moves = [w for line in f if not line.startswith("[") for w in line.split()]
    check(moves[:len(MOVES)] == MOVES, "pgn-extract reads the moves %r" % moves)

    greyed, checked = app.menu_state_now("File")
    check(not {LOAD_GAME, SAVE_GAME} & greyed, "File menu after the analysis: greyed %r" % sorted(greyed))
    greyed, checked = app.menu_state_now("Analysis")
    check(ANALYZE_GAME not in checked, "Analyze Game is still checked after the analysis")
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays White")
    app.wait("< move ", app.wait("< searching", app.wait("> begin_search", m)))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("analyze_game", test)
