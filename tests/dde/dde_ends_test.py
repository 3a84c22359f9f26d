"""velmor-dde and the ends of things, between several clients: a suite
that another client's command ends is announced to the client that waits
for it; the comment before the first move ends with its game; a poked file
name too long for the shell is refused, not cut; the engine's move that
fills the game record stays.
Usage: dde_ends_test.py VELMOR_DDE"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
from ddepeers import Client, Dde, check, run_tests  # noqa: E402
from enginepipe import knight_game  # noqa: E402

DDE = os.path.abspath(sys.argv[1])

# Positions that take a search of their own each; the suite cannot end
# before a command ends it.
SUITE = "".join('%s w - - bm e4; id "p%d";\n' % (fen, i) for i, fen in enumerate([
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R",
    "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR",
] * 20))


def with_server(body):
    server = Dde(DDE, [])
    try:
        body(server)
    finally:
        server.cleanup()


def test_a_suite_ended_by_another_client():
    # A runs a suite; each command of B that ends it is announced to A (and
    # to B), with "batch_end epd" before the command's own replies.
    enders = ["load_game games.pgn", "new_game", "set_position 4k3/8/8/8/8/8/4P3/4K3 w - -", "begin_search",
              "abort_search"]

    def body(server):
        with open(server.path("suite.epd"), "w") as f:
            f.write(SUITE)
        with open(server.path("games.pgn"), "w") as f:
            f.write('[Event "G"]\n\n1. e4 e5 *\n')
        a = Client(server).open()
        b = Client(server).open()
        for line in ("init x", "set_options ponder 0", "set_level fixed_depth 40"):
            a.poke(line)
        for ender in enders:
            a.poke("analyze_epd suite.epd")
            a.until("searching")
            b.poke("get_ply")  # B has read every line before its command
            # What B's command caused, without the reports of A's search.
            replies = [t for t in b.poke(ender) if not t.startswith("report ")]
            check(replies[:1] == ["batch_end epd"], "%s: B got %r" % (ender, replies[:4]))
            lines = a.until("batch_end", timeout=30)
            check(lines[-1] == "batch_end epd", "%s: A got %r" % (ender, lines[-4:]))
            a.poke("abort_search")
            check(a.poke("get_ply")[-1].startswith("ply"), "the server stopped serving")
    with_server(body)


def test_a_comment_before_the_game_ends_with_it():
    def body(server):
        c = Client(server).open()
        for line in ("init x", "set_comment before the game"):
            c.poke(line)
        check(c.poke("get_comment") == ["comment before the game"], "the comment was not set")
        c.poke("new_game")
        got = c.poke("get_comment")
        check(got == ["comment "], "after new_game: %r" % got)
        for line in ("set_comment before the game", "make_move e2e4", "set_position 4k3/8/8/8/8/8/4P3/4K3 w - -"):
            c.poke(line)
        got = c.poke("get_comment")
        check(got == ["comment "], "after set_position: %r" % got)
    with_server(body)


def test_a_long_file_name_is_refused():
    # 2,095 characters: more than the shell takes; the poke is refused with
    # the limit and no file is written, quoted or not.
    name = "a/" * 1040 + "x.pgn"
    refused = "error command line longer than 2047 characters: refused: save_game "

    def body(server):
        c = Client(server).open()
        c.poke("init x")
        c.poke("make_move e2e4")
        for poke in ("save_game " + name, 'save_game "%s"' % name):
            got = c.poke(poke)
            check(len(got) == 1 and got[0].startswith(refused), "%d characters: %r" % (len(poke), [t[:120] for t in got]))
        written = [os.path.join(d, f) for d, _, files in os.walk(server.cwd) for f in files if "pgn" in f]
        check(written == [], "written: %r" % written[:2])
        check(c.poke("get_ply") == ["ply 1"], "the server stopped serving")
    with_server(body)


def test_the_last_move_of_a_full_record_stays():
    def body(server):
        with open(server.path("long.pgn"), "w") as f:
            f.write(knight_game(598))
        c = Client(server).open()
        for line in ("init x", "set_options ponder 0", "load_game long.pgn", "make_move e2e4"):
            c.poke(line)
        got = [t for t in c.poke("set_ply 599") if t.startswith("ply")]
        check(got == ["ply 599"], "set_ply 599: %r" % got)
        check(c.poke("get_prev_move") == ["prev_move e2e4"], "the last move went")
    with_server(body)


TESTS = [test_a_suite_ended_by_another_client, test_a_comment_before_the_game_ends_with_it,
         test_a_long_file_name_is_refused, test_the_last_move_of_a_full_record_stays]

if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
