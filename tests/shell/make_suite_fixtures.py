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
import subprocess

STOCKFISH = "/usr/games/stockfish"
SEARCHED = ["mate1", "two", "nobm", "mated", "last"]


class Engine:
    def __init__(self):
        self.p = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("uci")
        self.wait("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal(self, fen, moves=""):
        self.send("position fen %s%s" % (fen, " moves " + moves if moves else ""))
        self.send("go perft 1")
        return sorted(l.split(":")[0] for l in self.wait("Nodes searched") if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?:", l))

    def fen(self, fen):
        self.send("position fen " + fen)
        self.send("d")
        return [l for l in self.wait("Checkers") if l.startswith("Fen: ")][0][5:]

    def in_check(self, fen, move):
        self.send("position fen %s moves %s" % (fen, move))
        self.send("d")
        return [l for l in self.wait("Checkers") if l.startswith("Checkers:")][0].strip() != "Checkers:"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    suite = os.path.join(here, "..", "data", "shell_suite.epd")
    e = Engine()
    for line in open(suite):
        m = re.search(r'id "([^"]*)"', line)
        if not m or m.group(1) not in SEARCHED:
            continue
        fen = " ".join(line.split()[:4]) + " 0 1"
        legal = e.legal(fen)
        mates = [mv for mv in legal if e.in_check(fen, mv) and not e.legal(fen, mv)]
        print("%s|%s|%s|%s" % (m.group(1), " ".join(e.fen(fen).split()[:4]), " ".join(legal), " ".join(mates)))
    e.send("quit")


main()
