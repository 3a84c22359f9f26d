#!/usr/bin/env python3
"""Writes tests/data/shell_positions.txt with Debian's stockfish as the oracle.

Each line: start position (FEN or "startpos") | moves in coordinates | the FEN
stockfish gives after the moves | stockfish's legal moves there, sorted.
The shell tests play the moves through the shell and compare its "position"
line and its "legal_moves" with these. Run by hand when the set changes:
    python3 tests/shell/make_position_fixtures.py > tests/data/shell_positions.txt
"""
import random
import subprocess
import sys

STOCKFISH = "/usr/games/stockfish"

# Hand-picked positions: castling through check, en passant (also a capture
# that would expose the king), promotions, pins, check evasions.
FIXED = [
    ("startpos", ""),
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ""),
    ("r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", ""),
    ("r3k2r/8/8/8/6B1/8/8/R3K2R b KQkq - 0 1", ""),
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2 e8d8"),
    ("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", ""),
    ("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", ""),
    ("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", ""),
    ("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", ""),
    ("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q e8d7"),
    ("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n e8d7"),
    ("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", ""),
    ("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", ""),
    ("startpos", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1"),
    ("startpos", "e2e4 a7a6 e4e5 d7d5 e5d6"),
    ("startpos", "h2h4 a7a5 h1h3 a8a6"),
]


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

    def position(self, start, moves):
        pos = "position startpos" if start == "startpos" else "position fen " + start
        if moves:
            pos += " moves " + moves
        self.send(pos)

    def legal_moves(self, start, moves):
        self.position(start, moves)
        self.send("go perft 1")
        out = self.wait("Nodes searched")
        return sorted(l.split(":")[0] for l in out if ":" in l and not l.startswith("Nodes"))

    def fen(self, start, moves):
        self.position(start, moves)
        self.send("d")
        for line in self.wait("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no FEN")


def main():
    sf = Engine()
    cases = list(FIXED)
    # Random games of 40 plies from the start, with a fixed seed.
    rng = random.Random(17)
    for _ in range(12):
        moves = []
        for _ in range(40):
            legal = sf.legal_moves("startpos", " ".join(moves))
            if not legal:
                break
            moves.append(rng.choice(legal))
        cases.append(("startpos", " ".join(moves)))
    for start, moves in cases:
        fen = sf.fen(start, moves)
        legal = sf.legal_moves(start, moves)
        print("%s|%s|%s|%s" % (start, moves, fen, " ".join(legal)))
    sf.send("quit")


if __name__ == "__main__":
    sys.exit(main())
