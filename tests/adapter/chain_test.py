#!/usr/bin/env python3
"""Our own chain: polyglot (a real UCI client) drives tolvex, and tolvex
drives an xboard engine, through a whole game from a set-up position to its
end. engtool replays every move with the engine library's legality rules
and tells when the side to move has none left.

Usage: chain_test.py TOLVEX ENGTOOL ENGINE [ENGINE ARGUMENTS...]"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "console"))
import minichess  # noqa: E402
from tolvex_driver import Polyglot  # noqa: E402

TOLVEX = ENGTOOL = None
ENGINE = []
POLYGLOT = "/usr/games/polyglot"
START = "8/8/8/4k3/8/8/8/4K2Q w - - 0 1"
MAX_PLIES = 80


def speaks_xboard(command):
    """Whether the engine answers "protover 2" with features within a few seconds."""
    try:
        p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except OSError:
        return False
    try:
        out, _ = p.communicate(b"xboard\nprotover 2\nquit\n", timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return False
    return b"feature" in out


def engtool(*args):
    p = subprocess.run([ENGTOOL, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return p.returncode, p.stdout.decode().strip().splitlines()


class Chain(unittest.TestCase):
    def test_polyglot_plays_a_whole_game_through_tolvex(self):
        if not os.path.exists(POLYGLOT):
            self.skipTest("polyglot is not installed")
        if not speaks_xboard(ENGINE):
            self.skipTest("%s does not speak xboard yet" % " ".join(ENGINE))
        folder = tempfile.mkdtemp(prefix="tolvex_chain_")
        self.addCleanup(shutil.rmtree, folder, True)
        program = " ".join('"%s"' % a if " " in a else a for a in ENGINE)
        pg = Polyglot(POLYGLOT, TOLVEX, folder,
                      "[OPTIONS]\nProgram=%s\nStartTime=0\nInitTime=10\nLogfile=true\n" % program)
        p = pg.proc
        self.addCleanup(lambda: p.poll() is None and p.kill())
        send = pg.send

        def expect(pattern, timeout):
            m = pg.read_until(pattern, timeout)
            if m:
                return m
            try:
                with open(os.path.join(folder, "Tolvex.log")) as f:
                    log = f.read().splitlines()[-25:]
            except FileNotFoundError:
                log = []
            self.fail("no %r from polyglot; got %r; tolvex log ends %r" % (pattern, pg.lines[-8:], log))

        send("xboard")
        send("protover 2")
        expect(r"feature .*done=1.*", 20)
        send("new")
        send("force")
        send("setboard " + START)
        send("sd 4")
        position, moves = minichess.Position(START), []
        for ply in range(MAX_PLIES):
            send("go")
            move = expect(r"move ([a-h][1-8][a-h][1-8][nbrq]?)", 30).group(1)
            send("force")
            moves.append(move)
            rc, san = engtool("san", START, *moves)
            self.assertEqual(rc, 0, "illegal move in %r" % moves)
            position = position.play(move)
            rc, replies = engtool("moves", position.fen())
            self.assertEqual(rc, 0)
            if not replies or not replies[-1].strip():
                break
        else:
            self.fail("no result after %d plies: %r" % (MAX_PLIES, moves))
        send("quit")
        self.assertEqual(p.wait(timeout=20), 0)


if __name__ == "__main__":
    TOLVEX = os.path.abspath(sys.argv[1])
    ENGTOOL = os.path.abspath(sys.argv[2])
    ENGINE = sys.argv[3:]
    if "/" in ENGINE[0]:
        ENGINE[0] = os.path.abspath(ENGINE[0])
    del sys.argv[1:]
    result = unittest.main(verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # CTest shows a skipped check as skipped (code 77), not as passed.
    sys.exit(77 if result.skipped else 0)
