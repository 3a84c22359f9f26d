#!/usr/bin/env python3
"""A short match of an xboard engine of ours (velmorx -x, velmor-shell -x)
against fairymax under a real xboard (-noGUI, in a virtual X server): every
game must end with a result on the board (no unfinished game, no loss on
time, no forfeit), and xboard's debug file must show no illegal move and no
engine error from our engine. Prints the nodes per second that our engine
logged.

usage: xboard_match_test.py ENGINE [GAMES] [SECONDS-PER-GAME] [INCREMENT]
                            [ENGINE-ARGUMENTS] [NAME]
ENGINE-ARGUMENTS default to "-x"; NAME, the start of the engine's name in
the PGN tags, defaults to the program's file name."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

XBOARD = "/usr/games/xboard"
FAIRYMAX = "/usr/games/fairymax"


def find(name, fallback):
    return shutil.which(name) or (fallback if os.path.exists(fallback) else None)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    engine = os.path.abspath(sys.argv[1])
    games = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    increment = sys.argv[4] if len(sys.argv) > 4 else "0.1"
    engine_args = sys.argv[5] if len(sys.argv) > 5 else "-x"
    name = sys.argv[6] if len(sys.argv) > 6 else os.path.basename(engine)
    xboard = find("xboard", XBOARD)
    fairymax = find("fairymax", FAIRYMAX)
    xvfb = shutil.which("xvfb-run")
    if not (xboard and fairymax and xvfb):
        print("xboard, fairymax or xvfb-run is not installed")
        return 1
    work = tempfile.mkdtemp(prefix="%s-match-" % name)
    try:
        pgn = os.path.join(work, "games.pgn")
        debug = os.path.join(work, "xboard.debug")
        cmd = [xvfb, "-a", xboard, "-noGUI",
               "-fcp", engine + " " + engine_args, "-fd", work,
               "-scp", fairymax, "-sd", work,
               "-matchGames", str(games),
               "-timeControl", "0:%02d" % seconds, "-timeIncrement", increment,
               "-saveGameFile", pgn, "-debugMode", "true", "-nameOfDebugFile", debug,
               "-autoCallFlag", "true", "-testClaims", "true", "-ponderNextMove", "true",
               # Settings of its own: none read from or saved to the home folder.
               "-settingsFile", os.path.join(work, "xboardrc"), "-saveSettingsOnExit", "false",
               "-soundProgram", "", "-popupExitMessage", "false"]
        limit = games * (2 * seconds + 300 * float(increment) + 60) + 60
        try:
            subprocess.run(cmd, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=limit)
        except subprocess.TimeoutExpired:
            print("FAIL  the match did not end within %.0f s" % limit)
            return 1
        failures = []
        text = open(pgn, encoding="latin-1").read() if os.path.exists(pgn) else ""
        games_text = [g for g in re.split(r"(?=^\[Event )", text, flags=re.M) if g.strip()]
        if len(games_text) != games:
            failures.append("%d games in the PGN, not %d" % (len(games_text), games))
        results, endings = [], []
        for g in games_text:
            result = (re.search(r'^\[Result "([^"]*)"\]', g, re.M) or [None, "?"])[1]
            white = (re.search(r'^\[White "([^"]*)"\]', g, re.M) or [None, "?"])[1]
            end = re.search(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", g.strip())
            ending = end.group(1) if end else ""
            results.append(result)
            endings.append(ending)
            if result not in ("1-0", "0-1", "1/2-1/2"):
                failures.append("unfinished game: result %s" % result)
                continue
            ours_white = white.startswith(name)
            ours_lost = result == ("0-1" if ours_white else "1-0")
            # A loss on time, by forfeit or by an illegal move is a fault of
            # our engine only when it lost it.
            if ours_lost and re.search(r"time|forfeit|illegal|crash|disconnect|stall|error", ending, re.I):
                failures.append("%s lost by: %s" % (name, ending))
        log = open(debug, encoding="latin-1").read() if os.path.exists(debug) else ""
        for line in log.splitlines():
            if "Illegal move" in line or re.search(r"<first *: (Error|tellusererror)", line):
                failures.append("debug file: %s" % line.strip())
        # Nodes per second of our engine's searches, from its own log:
        # velmorx's statistics line, or the last thinking line (nodes and
        # centiseconds) before velmor-shell's kibitz line.
        nps = []
        vlog = os.path.join(work, "log")
        if os.path.exists(vlog):
            last = None
            for line in open(vlog, encoding="latin-1"):
                m = re.match(r"N: (\d+) .* NPS= (\d+)K  CPU= ([\d.]+)s", line)
                if m and float(m.group(3)) >= 0.2:
                    nps.append((int(m.group(1)), float(m.group(3))))
                m = re.match(r"^\s*\d+\s+-?\d+\s+(\d+)\s+(\d+)\s", line)
                if m:
                    last = (int(m.group(2)), int(m.group(1)) / 100.0)
                elif line.startswith("tellics kibitz") and last and last[1] >= 0.2:
                    nps.append(last)
        if nps:
            total_nodes = sum(n for n, _ in nps)
            total_time = sum(t for _, t in nps)
            print("%s searched %d nodes in %.1f s over %d searches of 0.2 s or more: %.0f nodes per second"
                  % (name, total_nodes, total_time, len(nps), total_nodes / total_time))
        print("results: %s; endings: %s" % (results, endings))
        if failures:
            for f in failures[:20]:
                print("FAIL  " + f)
            print("(kept %s)" % work)
            work = None
            return 1
        print("ok    %d games, all finished" % games)
        if os.environ.get("VELMORX_MATCH_KEEP"):
            print("(kept %s)" % work)
            work = None
        return 0
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
