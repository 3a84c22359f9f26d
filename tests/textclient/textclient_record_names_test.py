#!/usr/bin/env python3
"""velmor-shell at the console: the engine's move that fills the game record
stays and is named, and file names are refused rather than cut, or taken
with every blank the user quoted.

usage: textclient_record_names_test.py BINARY [TEST NAMES...]"""

import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "console"))
from enginepipe import Engine, check, knight_game, main  # noqa: E402


def quick_save_moves(work):
    with open(os.path.join(work, "chess.000")) as f:
        return [w for line in f.read().split("\n")[1:] if not line.startswith("[") for w in line.split()]


class Work:
    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velmor-shell-")
        with open(os.path.join(self.dir, "test.ini"), "w") as f:
            f.write("ttable_size=4096\n")
        return self.dir

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


def test_the_move_that_fills_the_record_stays(binary):
    """598 half-moves loaded, the engine plays the 599th and ponders: the
    line names that move, the ponder search is dropped without a word, and
    the quick-save at quit holds the move."""
    with Work() as work:
        with open(os.path.join(work, "long.pgn"), "w") as f:
            f.write(knight_game(598))
        e = Engine(binary, ("-i", os.path.join(work, "test.ini")), cwd=work)
        try:
            e.send("load long.pgn")
            e.send("sd 3")
            e.send("go")
            move, _ = e.expect(lambda l: l.startswith("300. "), 30, "the engine's move 300")
            played, _ = e.expect_prefix("Played ", 30)
            e.send("force")
            after = e.sync()
            check(e.quit() == 0, "exit status not 0")
            after += [l for l in iter(lambda: e.next_line(5), None) if l is not False]
            saved = quick_save_moves(work)
            check(len(saved) == 599, "chess.000 holds %d moves" % len(saved))
            m = re.match(r"^Played ([a-h][1-8][a-h][1-8][QRBN]?),  Pondering \S+$", played)
            check(m and m.group(1) == saved[-1], "%r after %r; the game ends in %s" % (played, move, saved[-1]))
            check("draw" not in after, "a draw said after the move: %r" % after)
        finally:
            e.cleanup()


def test_long_names_are_refused_not_cut(binary):
    """A name that the line cannot hold is refused with the limit, quoted or
    not; a quoted name keeps the blanks at both of its ends."""
    with Work() as work:
        long_name = "g" * 280 + ".pgn"
        lines = ["e2e4", "save " + long_name, 'save "%s"' % long_name, "load " + long_name,
                 'save "x.pgn "', 'save " y.pgn "', "ping 1", "quit"]
        e = Engine(binary, ("-i", os.path.join(work, "test.ini")), cwd=work)
        try:
            for line in lines[:-1]:
                e.send(line)
            _, out = e.expect_prefix("pong 1", 30)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()
        refused = [l for l in out if "the line is longer than 255 characters: file name refused" in l]
        check([l.split(":")[0] for l in refused] == ["save", "save", "load"], "refusals: %r" % out[-8:])
        check(not [l for l in out if "closing quote" in l], "a quoted name said to lack its quote: %r" % out)
        files = sorted(f for f in os.listdir(work) if f.endswith(".pgn") or f.endswith(".pgn "))
        check(files == [" y.pgn ", "x.pgn "], "files written: %r" % files)


TESTS = [test_the_move_that_fills_the_record_stays, test_long_names_are_refused_not_cut]

if __name__ == "__main__":
    main(TESTS, __doc__)
