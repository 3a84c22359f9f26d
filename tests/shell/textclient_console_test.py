#!/usr/bin/env python3
"""velmor-shell at the console (its own command language, standard input a
pipe): start-up messages and failures, the quick-save game, the text board,
the move-count benchmark, the position store and the pasted game.

usage: textclient_console_test.py BINARY [TEST NAMES...]"""

import contextlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared test modules are imported without leaving compiled files in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "console"))
from enginepipe import Engine, check, main  # noqa: E402

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def settings(folder, text="ttable_size=4096\n"):
    path = os.path.join(folder, "test.ini")
    write(path, text)
    return path


def run(binary, args, lines, cwd, timeout=30, env=None):
    """Runs the program with the lines as its whole input; returns its
    status and output."""
    p = subprocess.run([binary] + list(args), input="".join(l + "\n" for l in lines).encode(),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd, timeout=timeout, env=env)
    return p.returncode, p.stdout.decode("latin-1")


@contextlib.contextmanager
def workdir():
    """A temporary current folder for one run, removed afterwards."""
    work = tempfile.mkdtemp(prefix="velmor-shell-")
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_ok(binary, lines, work, args=None, env=None):
    """A run with the test settings that must end with status 0; its output."""
    rc, out = run(binary, args if args is not None else ["-i", settings(work)], lines, work, env=env)
    check(rc == 0, "exit status %d" % rc)
    return out


def test_missing_settings_file_and_banner(binary):
    with workdir() as work:
        out = run_ok(binary, ["quit"], work, args=["-i", "nothere.ini"])
        check("Can't load file nothere.ini\n" in out, "no message for the missing file: %r" % out[:300])
        check("Velmor, version 1.0\n" in out, "no banner")
        check(os.path.exists(os.path.join(work, "chess.000")), "no quick-save at quit")


def test_unwritable_log_warns(binary):
    with workdir() as work:
        os.mkdir(os.path.join(work, "log"))  # a folder where the log should be
        out = run_ok(binary, ["ping 1", "quit"], work, args=["-i", settings(work, "log=1\nttable_size=4096\n")])
        check("Warning: cannot create the log file" in out, "no warning: %r" % out[:300])
        check("pong 1" in out, "the program did not go on")


def test_table_size_the_shell_refuses(binary):
    """A settings-file table size that does not fit is refused by the shell,
    which says so; the program goes on with its table."""
    with workdir() as work:
        out = run_ok(binary, ["ping 1", "quit"], work, args=["-i", settings(work, "ttable_size=99999999\n")])
        check("ttable_size: 99999999 does not fit" in out, "no word of the refused size: %r" % out[-400:])
        check("pong 1" in out, "the program did not go on")


def test_refused_switches(binary):
    with workdir() as work:
        for args in (["-h", "3000000"], ["-s", "x" * 200], ["-i", "x" * 200], ["-ag", "x" * 200]):
            rc, out = run(binary, args, ["quit"], work)
            check(rc != 0, "%s: exit status 0" % args[0])
            check(out.strip(), "%s: no message" % args[0])


def test_quick_save_after_moves(binary):
    with workdir() as work:
        run_ok(binary, ["e2e4", "e7e5", "Nf3", "quit"], work)
        saved = open(os.path.join(work, "chess.000")).read()
        check(saved.startswith("$ Velmor quick-save format\n"), "quick-save: %r" % saved)
        check("e2e4 e7e5 g1f3 " in saved, "moves not saved: %r" % saved)


def test_board_and_flip(binary):
    with workdir() as work:
        out = run_ok(binary, ["bd", "flip", "quit"], work)
        board = (START_FEN + "\n\n r n b q k b n r\n o o o o o o o o\n - + - + - + - +\n + - + - + - + -\n"
                 " - + - + - + - +\n + - + - + - + -\n P P P P P P P P\n R N B Q K B N R\nwhite\n\n")
        check(board in out, "no start board: %r" % out[-800:])
        flipped = " R N B K Q B N R\n P P P P P P P P\n"
        check(flipped in out, "no flipped board: %r" % out[-800:])


def test_perft_reads_its_depth(binary):
    with workdir() as work:
        # The depth is typed after the prompt, and read through the same
        # input as the commands.
        out = run_ok(binary, ["perft", "3", "quit"], work)
        check("Enter depth: " in out, "no depth prompt: %r" % out[-400:])
        check(any(l.startswith("8902 moves in") for l in out.splitlines()), "no 8902 line: %r" % out[-400:])


def test_position_store(binary):
    with workdir() as work:
        e = Engine(binary, ("-i", settings(work)), cwd=work)
        try:
            e.send("e2e4")
            e.send("put")
            e.send("new")
            e.sync()
            stored = open(os.path.join(work, "test.epd")).read()
            check(stored.startswith("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
                  "test.epd: %r" % stored)
            with open(os.path.join(work, "test.epd"), "a") as f:
                f.write("4k3/8/8/8/8/8/4P3/4K3 w - - id \"pawn\";\n")
            e.send("get pawn")
            e.send("bd")
            before = e.sync()
            check("4k3/8/8/8/8/8/4P3/4K3 w - -" in " ".join(before), "get: %r" % before[-12:])
            e.send("get nothere")
            before = e.sync()
            check([l for l in before if "nothere" in l], "no word on an unknown id: %r" % before)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()


def test_paste_with_both_line_ends(binary):
    """The clipboard tool is replaced by a script of the same name on the
    search path that prints a file."""
    with workdir() as work:
        tools = os.path.join(work, "tools")
        os.mkdir(tools)
        clip = os.path.join(work, "clip.txt")
        tool = os.path.join(tools, "wl-paste")
        write(tool, "#!/bin/sh\ncat '%s'\n" % clip)
        os.chmod(tool, os.stat(tool).st_mode | stat.S_IEXEC)
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""), WAYLAND_DISPLAY="stub")
        game = ['[Event "t"]', "", "1. e4 e5 2. Nf3 Nc6 3. Bb5 *"]
        boards = []
        for end in ("\n", "\r\n"):
            with open(clip, "wb") as f:
                f.write(end.join(game).encode() + end.encode())
            out = run_ok(binary, ["paste", "jump 5", "bd", "quit"], work, env=env)
            fens = re.findall(r"^(\S+/\S+ [wb] \S+ \S+)$", out, re.M)
            boards.append(fens[-1] if fens else None)
            check(not [n for n in os.listdir(work) if n.startswith("tmp")], "temporary file left")
        check(boards[0] == "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -",
              "pasted game: %r" % boards)
        check(boards[0] == boards[1], "CR LF text gave another game: %r" % boards)


# A suite of two mates in one, White and Black to move.
SUITE = ('7k/6pp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "m1";\n'
         'r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra1#; id "m2";\n')
GAME = '[Event "t"]\n[White "a"]\n[Black "b"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n'


def suite_results(work):
    with open(os.path.join(work, "analysis.epd")) as f:
        return [l for l in f.read().splitlines() if l.strip()]


def test_suite_switch_at_the_console_and_under_xboard(binary):
    """"-s" runs the suite and ends the program, also under "-x", where the
    engine would play Black: no search for a move ends the suite early."""
    for extra in ([], ["-x"]):
        with workdir() as work:
            write(os.path.join(work, "suite.epd"), SUITE)
            out = run_ok(binary, [], work, args=["-i", settings(work), "-t", "0.5", "-s", "suite.epd"] + extra)
            lines = suite_results(work)
            check(len(lines) == 2, "%s: analysis.epd: %r" % (extra, lines))
            check("pv Ra8" in lines[0] and "pv Ra1" in lines[1], "%s: results: %r" % (extra, lines))
            if not extra:
                check(out.count("Solution: time=") == 2, "no solution lines: %r" % out[-600:])
            else:
                check(not re.search(r"^move ", out, re.M), "-x: a move was played: %r" % out[-600:])


def test_autoplay_switch(binary):
    """"-a" plays one move of the game in "chess.000" and ends; a move that
    ends the game appends the result to "chess.tst", and the next run starts
    afresh; a game that goes on is saved with the new move."""
    with workdir() as work:
        run_ok(binary, ["e2e4", "quit"], work)
        out = run_ok(binary, [], work, args=["-i", settings(work), "-a", "-n", "20000"])
        check("Velmor, version" not in out, "banner in an autoplay run")
        saved = open(os.path.join(work, "chess.000")).read()
        moves = [l.split() for l in saved.splitlines() if l.startswith("e2e4")]
        check(len(moves) == 1 and len(moves[0]) == 2, "chess.000 after one autoplay move: %r" % saved)
        check(not os.path.exists(os.path.join(work, "chess.tst")), "chess.tst while the game goes on")
    with workdir() as work:
        run_ok(binary, ["f2f3", "e7e5", "g2g4", "quit"], work)
        run_ok(binary, [], work, args=["-i", settings(work), "-a", "-n", "20000"])
        tst = open(os.path.join(work, "chess.tst")).read()
        check(len(tst.splitlines()) == 1 and "WIN" in tst, "chess.tst: %r" % tst)
        check(not os.path.exists(os.path.join(work, "chess.000")), "chess.000 kept after the game's end")


def test_game_analysis_switch_and_command(binary):
    """"-ag" and "ag" analyse the game move by move into "analysis.pgn",
    which pgn-extract reads; the end of input waits for the analysis."""
    for args, lines in ((["-t", "0.2", "-ag", "g.pgn"], []), ([], ["load g.pgn", "ag 0.2"])):
        with workdir() as work:
            write(os.path.join(work, "g.pgn"), GAME)
            run_ok(binary, lines, work, args=["-i", settings(work)] + args)
            text = open(os.path.join(work, "analysis.pgn")).read()
            check(len(re.findall(r"^\s*\d+\.", text, re.M)) == 4, "%s: analysis.pgn: %r" % (args or lines, text))
            extract = shutil.which("pgn-extract") or "/usr/games/pgn-extract"
            if os.path.exists(extract):
                p = subprocess.run([extract, "-s", "-o", os.devnull, os.path.join(work, "analysis.pgn")],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                check(p.returncode == 0 and not p.stdout.strip(), "pgn-extract: %r" % p.stdout)


def test_batch_and_self_commands(binary):
    with workdir() as work:
        write(os.path.join(work, "suite.epd"), SUITE)
        run_ok(binary, ["batch suite.epd"], work)
        check(len(suite_results(work)) == 2, "batch: %r" % suite_results(work))
    with workdir() as work:
        # Self-play from a mate in one: the engine mates, and the end of input
        # waits for the game's end.
        out = run_ok(binary, ["setboard 6k1/8/6K1/8/8/8/8/Q7 w - - 0 1", "level 1 0.2 0", "self"], work)
        check(re.search(r"^1\. Qa8\+?#?$", out, re.M) and "checkmate" in out, "self: %r" % out[-400:])


def test_analysis_command(binary):
    """"an" with a time and a count analyses the best moves one after the
    other, then waits."""
    with workdir() as work:
        e = Engine(binary, ("-i", settings(work)), cwd=work)
        try:
            e.send("an 0.3 2")
            e.expect_prefix("N: ", 10)
            e.expect_prefix("N: ", 10)
            check(not [l for l in e.sync() if l.startswith("N: ")], "a third analysis")
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()


TESTS = [
    test_missing_settings_file_and_banner,
    test_unwritable_log_warns,
    test_table_size_the_shell_refuses,
    test_refused_switches,
    test_quick_save_after_moves,
    test_board_and_flip,
    test_position_store,
    test_suite_switch_at_the_console_and_under_xboard,
    test_autoplay_switch,
    test_batch_and_self_commands,
    test_analysis_command,
    test_perft_reads_its_depth,
    test_paste_with_both_line_ends,
    test_game_analysis_switch_and_command,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
