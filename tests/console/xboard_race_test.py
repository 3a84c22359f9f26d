#!/usr/bin/env python3
"""An analysis that ends by itself (a mate seen far enough) racing the GUI's
commands in velmorx -x: whatever arrives while it runs or just as it ends
("exit", "force", ".", a move, "undo", "new", "setboard"), the analysis plays
no move on the game record, the position is the one the GUI expects, and the
GUI's next move is taken. Each command is sent at a range of delays after
"analyze", so that some land during the search's last iteration.

usage: xboard_race_test.py BINARY"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import minichess  # noqa: E402
from enginepipe import check, main  # noqa: E402
from xboard_test import is_move, start  # noqa: E402

# White is mated in three. The analysis shows the mate from iteration 2 on
# and ends by itself after iteration 7, a few tenths of a second in.
MATED = "r3k2r/pppq1p1p/4bn2/6p1/2n5/2N1pPK1/PPP3PP/6RR w kq - 0 1"
# After 1. f4 Black mates in three: that analysis ends by itself too.
MATING = "r3k2r/pppq1p1p/4bn2/6p1/2n2P2/2N1p1K1/PPP3PP/6RR b kq - 0 1"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def placement(fen):
    """Board, side to move and castling rights (the en-passant field of a
    FEN is written differently by different programs)."""
    return " ".join(fen.split()[:3])


def settle(e, what):
    """Syncs twice with a pause between (a search that ends after the first
    pong still shows up) and checks that nothing claimed a move."""
    lines = e.sync()
    time.sleep(0.1)
    lines += e.sync()
    bad = [l for l in lines if is_move(l) or l.startswith("Illegal") or l.startswith("Error")]
    check(not bad, "%s: %r" % (what, bad))


def check_then_move(e, pos, what):
    """The engine's position is pos; after "force" the GUI's move is taken."""
    check(placement(e.board_fen()) == placement(pos.fen()), "%s: position %s, expected %s"
          % (what, e.board_fen(), pos.fen()))
    e.send("force")
    mv = "f3f4" if "f3f4" in pos.legal() else sorted(pos.legal())[0]
    e.send(mv)
    settle(e, "%s: the GUI's move %s" % (what, mv))
    after = pos.play(mv)
    check(placement(e.board_fen()) == placement(after.fen()), "%s: after %s: %s, expected %s"
          % (what, mv, e.board_fen(), after.fen()))


def race(binary, lines, fen, ms, what):
    """An analysis of MATED with lines sent during it and then "exit", each
    ms after the one before; the GUI then expects the position fen."""
    e = start(binary)
    try:
        e.send("setboard " + MATED)
        e.send("analyze")
        for line in lines:
            time.sleep(ms / 1000)
            e.send(line)
        time.sleep(ms / 1000)
        e.send("exit")
        settle(e, what)
        check_then_move(e, minichess.Position(fen), what)
        check(e.quit() == 0, "%s: exit status not 0" % what)
    finally:
        e.cleanup()


def test_exit_racing_the_end_of_an_analysis(binary):
    for ms in range(0, 550, 50):
        race(binary, [], MATED, ms, "exit at %d ms" % ms)


# Commands during the analysis of MATED, each followed by "exit": the lines
# to send and the position the GUI expects then.
CASES = [
    ("force", ["force"], MATED),
    ("stat01", ["."], MATED),
    ("move", ["f3f4"], MATING),
    ("move and undo", ["f3f4", "undo"], MATED),
    ("new", ["new"], START),
    ("setboard", ["setboard " + MATING], MATING),
]


def test_commands_racing_an_analysis(binary):
    for name, lines, fen in CASES:
        for ms in (0, 100, 200, 300):
            race(binary, lines, fen, ms, "%s at %d ms" % (name, ms))


TESTS = [
    test_exit_racing_the_end_of_an_analysis,
    test_commands_racing_an_analysis,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
