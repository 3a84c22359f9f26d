#!/usr/bin/env python3
"""velmor-dde and the files it writes, under conditions that used to hang or
kill it: a FIFO under the name of each file it writes (refused at once with
an error line: the poke is acknowledged, new clients are served, and
SIGTERM still ends the run with the game quick-saved), and the file-size
limit (a save past it fails with its error line and leaves the file whole;
the server lives on and leaves no socket behind).
Usage: dde_writes_test.py VELMOR_DDE"""

import os
import signal
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
from ddepeers import Client, Dde, Failure, check, run_tests, runtime_dir  # noqa: E402
from hostile import ANSWER_S, each_case, is_fifo, whole_games  # noqa: E402

DDE = os.path.abspath(sys.argv[1])
VERSION = "version Velmor 1.0 shell protocol, Linux build"


def test_fifo_targets():
    game = ["init x", "set_options ponder 0", "set_level fixed_depth 2", "make_move e2e4"]
    # name made a FIFO, switches, pokes, a line that the pokes wait for
    # (None: none), the error line (None: the file is dropped silently).
    cases = [
        ("out.pgn", [], game + ["save_game out.pgn"], None,
         "error save_game: game not saved in out.pgn: not a regular file"),
        ("games.pgn", [], game + ["replace_game games.pgn 1"], None,
         "error replace_game: games.pgn not changed: cannot open games.pgn: not a regular file"),
        ("analysis.pgn", [], game + ["log_analysis 1", "begin_search"], "move",
         "error log_analysis: cannot open analysis.pgn: not a regular file (the line is lost; the job goes on)"),
        # Made after the start, which deletes an old log.
        ("ddelog.txt", ["log"], game, None, None),
        ("chess.000", [], game, None, None),
    ]

    def run(case):
        name, args, pokes, wait, error = case
        cwd = runtime_dir()
        server = Dde(DDE, args, cwd=cwd)
        try:
            c = Client(server, timeout=ANSWER_S).open()
            c.poke("get_version")
            fifo = os.path.join(cwd, name)
            if os.path.exists(fifo):
                os.remove(fifo)  # the log of the first poke
            os.mkfifo(fifo)
            for line in pokes:
                c.poke(line)
            if wait:
                c.until(wait, ANSWER_S)
            check(VERSION in c.poke("get_version"), "not served after the pokes")
            if error:
                check(error in c.advised, "no error line: %r" % c.advised[-6:])
            # A new client is served too.
            check(Client(server, timeout=ANSWER_S).open().poke("get_version") == [VERSION], "a new client waits")
            server.signal(signal.SIGTERM)
            code = server.wait(ANSWER_S)
            check(code == 0, "exit code %d: %s" % (code, server.stderr()))
            check(is_fifo(fifo), "the FIFO was replaced")
            check(name == "chess.000" or os.path.exists(server.path("chess.000")), "no quick-save")
        except Exception as x:
            raise Failure("%s: %s" % (name, x)) from None
        finally:
            server.cleanup()
    each_case(cases, run)


def test_saves_past_the_file_size_limit():
    # The server's files may grow to 3 KB, and the signal of that limit is
    # at its default action.
    limit = ("sh", "-c", 'ulimit -f 3 && exec "$0" "$@"')
    server = Dde(DDE, [], prefix=limit)
    try:
        c = Client(server, timeout=ANSWER_S).open()
        c.poke("init x")
        c.poke("make_move e2e4")
        refused = 0
        for _ in range(40):
            lines = c.poke("save_game big.pgn")
            refused += lines == ["error save_game: game not saved in big.pgn: File too large"]
        check(c.poke("get_version") == [VERSION], "not served after the saves")
        games = whole_games(server.path("big.pgn"))
        check(refused > 0 and refused + len(games) == 40, "%d games saved, %d refused" % (len(games), refused))
        c.poke("exit")
        code = server.wait(ANSWER_S)
        check(code == 0, "exit code %d: %s" % (code, server.stderr()))
        check(not os.path.exists(server.socket_path), "the socket file is left behind")
        check(os.path.exists(server.path("chess.000")), "no quick-save")
    finally:
        server.cleanup()


TESTS = [test_fifo_targets, test_saves_past_the_file_size_limit]

if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
