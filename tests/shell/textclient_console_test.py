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
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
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


TESTS = [
    test_missing_settings_file_and_banner,
    test_unwritable_log_warns,
    test_table_size_the_shell_refuses,
    test_refused_switches,
    test_quick_save_after_moves,
    test_board_and_flip,
    test_position_store,
]

# Checks that wait for the shell's "perft" and "load_game".
PENDING = [test_perft_reads_its_depth, test_paste_with_both_line_ends]

if __name__ == "__main__":
    main(TESTS, __doc__)
