#!/usr/bin/env python3
"""Writes tests/data/shell_suite_positions.txt with Debian's stockfish as the oracle.

For each position of tests/data/shell_suite.epd that the suite searches (the
lines the test expects a result for), one line: id | the first four FEN
fields stockfish gives | stockfish's legal moves, sorted | the moves among
them that mate at once, sorted. Run by hand when the suite changes:
    python3 tests/shell/make_suite_fixtures.py > tests/data/shell_suite_positions.txt
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_position_fixtures import Engine  # noqa: E402

SEARCHED = ["mate1", "two", "nobm", "mated", "last"]


def in_check(sf, fen, move):
    sf.position(fen, move)
    sf.send("d")
    return [l for l in sf.wait("Checkers") if l.startswith("Checkers:")][0].strip() != "Checkers:"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sf = Engine()
    for line in open(os.path.join(here, "..", "data", "shell_suite.epd")):
        m = re.search(r'id "([^"]*)"', line)
        if not m or m.group(1) not in SEARCHED:
            continue
        fen = " ".join(line.split()[:4]) + " 0 1"
        legal = sf.legal_moves(fen, "")
        mates = [mv for mv in legal if in_check(sf, fen, mv) and not sf.legal_moves(fen, mv)]
        print("%s|%s|%s|%s" % (m.group(1), " ".join(sf.fen(fen, "").split()[:4]), " ".join(legal), " ".join(mates)))
    sf.send("quit")


if __name__ == "__main__":
    sys.exit(main())
