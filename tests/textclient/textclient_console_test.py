#!/usr/bin/env python3
"""velmor-shell at the console (its own command language, standard input a
pipe): start-up messages and failures, the quick-save game, the text board,
the move-count benchmark, the position store and the pasted game.

usage: textclient_console_test.py BINARY [TEST NAMES...]"""

import contextlib
import os
import re
import resource
import shutil
import signal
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
        check("ttable_size: the value must be 0 to 2097151, not 99999999" in out,
              "no word of the refused size: %r" % out[-400:])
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


def test_refused_lines_keep_a_piped_suite(binary):
    """A line refused while a suite runs (a move that is not legal, a game
    that is not there, a position no game is played from) changes nothing:
    the suite runs to its end as it does after "bd", and the end of input
    waits for it."""
    suite = SUITE + '6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "m3";\n'
    for line in ("bd", "e2e5", "e7e8", "load g.pgn 5", "setboard 8/8/8/8/8/8/8/8 w - -"):
        with workdir() as work:
            write(os.path.join(work, "suite.epd"), suite)
            write(os.path.join(work, "g.pgn"), GAME)
            out = run_ok(binary, ["level 0 2 0", "batch suite.epd", line], work)
            lines = suite_results(work)
            check(len(lines) == 3, "%s: analysis.epd: %r; %r" % (line, lines, out[-400:]))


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


def test_file_names_with_blanks(binary):
    """A file name is the rest of the line or a quoted name: the command
    works on exactly that file, and a file named like its first word is left
    alone."""
    with workdir() as work:
        write(os.path.join(work, "my"), "unrelated\n")
        os.mkdir(os.path.join(work, "my games"))
        os.mkdir(os.path.join(work, "suite dir"))
        write(os.path.join(work, "suite dir", "s3.epd"), SUITE)
        out = run_ok(binary, ["e2e4", "e7e5", "save my game.pgn", 'save "my games/g1.pgn"',
                              'batch "suite dir/s3.epd"'], work, args=["-i", settings(work), "-t", "0.5"])
        check(open(os.path.join(work, "my")).read() == "unrelated\n", "the file my was changed")
        for name in ("my game.pgn", os.path.join("my games", "g1.pgn")):
            path = os.path.join(work, name)
            check(os.path.exists(path) and "1. e4 e5" in open(path).read(), "%s: not saved: %r" % (name, out[-400:]))
        check(len(suite_results(work)) == 2, "the suite did not run: %r" % out[-400:])


def test_refused_loads_keep_the_game(binary):
    """A position or game that is not there is refused with the reason, and
    the game stays as it was (the quick-save holds its moves); "-ag" with a
    missing game analyses nothing."""
    with workdir() as work:
        out = run_ok(binary, ["e2e4", "e7e5", "get ID", "load missing.pgn", "quit"], work)
        check("No position set: cannot open test.epd" in out, "get: no reason: %r" % out[-400:])
        check("load: cannot open missing.pgn" in out, "load: no reason: %r" % out[-400:])
        saved = open(os.path.join(work, "chess.000")).read()
        check("e2e4 e7e5 " in saved, "the game was lost: %r" % saved)
    with workdir() as work:
        out = run_ok(binary, [], work, args=["-i", settings(work), "-t", "0.2", "-ag", "missing.pgn"])
        check("-ag: cannot open missing.pgn" in out, "-ag: no reason: %r" % out[-400:])
        check(not os.path.exists(os.path.join(work, "analysis.pgn")), "-ag analysed a game that is not there")


def test_load_that_stops_at_its_first_move(binary):
    """A game whose first move is not legal is said so, as one that stops at
    a later move is, and no later word is taken for its first move: the game
    then stands at its start; a game without move text loads without a
    word."""
    stops_at_first = "load_game: game 1 of bad.pgn stops at a move that is not legal: 0 half-moves loaded"
    cases = (
        ('[Event "B"]\n[White "W"]\n\n1. e5 *\n', stops_at_first, ""),
        ('[Event "B"]\n[White "W"]\n\n1. d5 Nf6 2. c4 e6 *\n', stops_at_first, ""),
        ('[Event "B"]\n[White "W"]\n\n1. e5 e4 2. Nf3 *\n', stops_at_first, ""),
        ('[Event "B"]\n[White "W"]\n\n1. Nf6 Nf3 *\n', stops_at_first, ""),
        ('[Event "B"]\n\n1. e4 e4 *\n',
         "load_game: game 1 of bad.pgn stops at a move that is not legal: 1 half-moves loaded", "e2e4"),
        ('[Event "E"]\n\n*\n', None, ""),
    )
    for game, said, moves in cases:
        with workdir() as work:
            write(os.path.join(work, "bad.pgn"), game)
            out = run_ok(binary, ["force", "d4", "load bad.pgn", "bd", "quit"], work)
            lines = out.splitlines()
            if said:
                check(said in lines, "%s: %r not said: %r" % (game, said, lines[-30:]))
            else:
                check(not [l for l in lines if "bad.pgn" in l], "a word of a game without moves: %r" % lines[-30:])
            saved = open(os.path.join(work, "chess.000")).read()
            held = " ".join(l.strip() for l in saved.splitlines()[1:] if l.strip() and not l.startswith("["))
            check(held == moves, "%s: the game holds %r, not %r" % (game, held, moves))


def test_signals_end_the_program_as_quit_does(binary):
    """SIGINT, SIGTERM and SIGHUP end the program with the game quick-saved;
    a write beyond the file-size limit fails with an error line instead of
    ending the program."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        with workdir() as work:
            e = Engine(binary, ("-i", settings(work)), cwd=work)
            try:
                e.send("e2e4")
                e.send("e7e5")
                e.sync()
                e.proc.send_signal(sig)
                check(e.wait(10) == 0, "%s: exit status not 0" % sig.name)
                saved = open(os.path.join(work, "chess.000")).read()
                check("e2e4 e7e5 " in saved, "%s: game not saved: %r" % (sig.name, saved))
            finally:
                e.cleanup()
    with workdir() as work:
        path = settings(work)

        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (60, 60))

        p = subprocess.run([binary, "-i", path], input=b"e2e4\nsave g.pgn\nping 1\nquit\n", stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, cwd=work, timeout=30, preexec_fn=small_files)
        out = p.stdout.decode("latin-1")
        check(p.returncode == 0, "exit status %d at the file-size limit" % p.returncode)
        check("save_game: game not saved in g.pgn" in out and "pong 1" in out, "no error line: %r" % out[-400:])


def test_promotions_at_the_console(binary):
    """A promotion piece in lower case is taken; a move without one is
    answered with how to give it."""
    with workdir() as work:
        fen = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1"
        for typed, answer in (("e7e8", "as in e7e8q"), ("e8", "as in e8q"), ("e7e8q", "1. e8=Q+"),
                              ("e8q", "1. e8=Q+"), ("exd8r", "1. exd8=R+")):
            out = run_ok(binary, ["setboard " + fen, typed, "quit"], work)
            check(answer in out, "%s: %r" % (typed, out[-300:]))


def test_first_move_shown_with_the_ponder_move(binary):
    with workdir() as work:
        e = Engine(binary, ("-i", settings(work)), cwd=work)
        try:
            e.send("level 1 0.3 0")
            e.send("go")
            line, _ = e.expect_prefix("Played ", 10)
            check(re.match(r"^Played [a-h][1-8][a-h][1-8],  Pondering \S+$", line), "ponder line: %r" % line)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()


def test_levels_and_a_full_record(binary):
    """"sd 1" searches one ply; a level the shell refuses is not claimed
    as set; with 599 moves in the record a move is answered with why it
    cannot be played."""
    with workdir() as work:
        e = Engine(binary, ("-i", settings(work)), cwd=work)
        try:
            e.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1")
            e.send("sd 1")
            e.send("go")
            _, before = e.expect(lambda l: l.startswith("1. "), 10, "the engine's move")
            check(not [l for l in before if "does not fit" in l], "sd 1 refused: %r" % before[-4:])
            e.send("level 99999999999 5 0")
            lines = e.sync()
            check([l for l in lines if l == "level: the moves must be 0 to 32767, not 99999999999"],
                  "no refusal of the level: %r" % lines)
            check(not [l for l in lines if l.startswith("Set level to")], "a refused level claimed as set: %r" % lines)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()
    with workdir() as work:
        shuffle = ("Nf3", "Nf6", "Ng1", "Ng8")
        moves = [shuffle[i % 4] for i in range(599)]
        text = " ".join("%d. %s %s" % (i // 2 + 1, moves[i], moves[i + 1] if i + 1 < len(moves) else "")
                        for i in range(0, len(moves), 2))
        write(os.path.join(work, "long.pgn"), '[Event "long"]\n\n' + text + " *\n")
        out = run_ok(binary, ["load long.pgn", "e7e5", "quit"], work)
        check("The game record is full (599 moves)" in out, "full record: %r" % out[-300:])


# Bad numbers of the time commands, and the line that refuses each: the
# range, and the word as it was typed.
SECONDS = "the seconds must be 0.01 to 1000000000"
BAD_TIME_NUMBERS = (
    # (mode: console, xboard or both; line; the refusal without "# ")
    ("both", "st -1", "st: %s, not -1" % SECONDS),
    ("both", "st nan", "st: %s, not nan" % SECONDS),
    ("both", "st inf", "st: %s, not inf" % SECONDS),
    ("both", "st 1e400", "st: %s, not 1e400" % SECONDS),
    ("both", "st 99999999999", "st: %s, not 99999999999" % SECONDS),
    ("both", "st 0", "st: %s, not 0" % SECONDS),
    ("both", "st five", "st: %s, not five" % SECONDS),
    ("both", "st 5s", "st: %s, not 5s" % SECONDS),
    ("both", "level 40 5 -3", "level: the increment in seconds must be 0 to 1000000000, not -3"),
    ("both", "level 40 5 nan", "level: the increment in seconds must be 0 to 1000000000, not nan"),
    ("both", "level 40 5 1e400", "level: the increment in seconds must be 0 to 1000000000, not 1e400"),
    ("both", "level -1 5 0", "level: the moves must be 0 to 32767, not -1"),
    ("both", "level 99999999999 5 0", "level: the moves must be 0 to 32767, not 99999999999"),
    ("both", "level 40.5 5 0", "level: the moves must be 0 to 32767; the fraction 40.5 is not taken"),
    ("both", "level x 5 0", "level: the moves must be 0 to 32767, not x"),
    ("console", "level 40 -5 0", "level: the seconds must be 0 to 1000000000, not -5"),
    ("console", "level 40 inf 0", "level: the seconds must be 0 to 1000000000, not inf"),
    ("console", "level 40 99999999999 0", "level: the seconds must be 0 to 1000000000, not 99999999999"),
    ("console", "level 40 5x 0", "level: the seconds must be 0 to 1000000000, not 5x"),
    ("xboard", "level 40 -5 0", "level: the minutes must be 0 to 10000000, not -5"),
    ("xboard", "level 40 nan 0", "level: the minutes must be 0 to 10000000, not nan"),
    ("xboard", "level 40 5:xx 0", "level: the minutes must be 0 to 10000000, not 5:xx"),
    ("xboard", "level 40 99999999:00 0", "level: the minutes must be 0 to 10000000, not 99999999:00"),
    ("both", "sd -5", "sd: the depth must be 1 to 32768, not -5"),
    ("both", "sd 0", "sd: the depth must be 1 to 32768, not 0"),
    ("both", "sd nan", "sd: the depth must be 1 to 32768, not nan"),
    ("both", "sd 99999999999", "sd: the depth must be 1 to 32768, not 99999999999"),
    ("both", "sd 5x", "sd: the depth must be 1 to 32768, not 5x"),
    ("xboard", "time nan", "time: the centiseconds must be -100000000000 to 100000000000, not nan"),
    ("xboard", "time 1e400", "time: the centiseconds must be -100000000000 to 100000000000, not 1e400"),
    ("xboard", "time 999999999999999",
     "time: the centiseconds must be -100000000000 to 100000000000, not 999999999999999"),
    ("xboard", "time 12x", "time: the centiseconds must be -100000000000 to 100000000000, not 12x"),
    ("console", "clock -5 10", "clock: the seconds must be 0 to 1000000000, not -5"),
    ("console", "clock 10 nan", "clock: the seconds must be 0 to 1000000000, not nan"),
    ("console", "an inf", "an: the seconds must be 0.01 to 1000000000, not inf"),
    ("console", "ag -1", "ag: the seconds must be 0.01 to 1000000000, not -1"),
    # The count of the analysis, within the shell's range before anything is sent.
    ("console", "an 5 22", "an: the moves must be 0 to 21, not 22"),
    ("console", "ag 4 25", "ag: the moves must be 0 to 21, not 25"),
)


def test_bad_numbers_of_the_time_commands(binary):
    """Every number of the time commands that is negative, not a number,
    infinite, too large or followed by other text is refused with the range
    it must lie in, at the console and to a GUI; a refused level is not
    claimed as set, and the numbers that fit are taken."""
    for mode in ("console", "xboard"):
        cases = [c for c in BAD_TIME_NUMBERS if c[0] in (mode, "both")]
        lines = (["xboard", "protover 2", "force"] if mode == "xboard" else ["force"]) + [c[1] for c in cases]
        lines += ["level 40 5 0", "st 2", "sd 3", "ping 9", "quit"]
        with workdir() as work:
            out = run_ok(binary, lines, work)
            got = out.splitlines()
            prefix = "# " if mode == "xboard" else ""
            for _, line, refusal in cases:
                check(prefix + refusal in got, "%s: %r not refused: %r" % (mode, line, got[-60:]))
            check(not [l for l in got if "must be" in l and not any(l == prefix + c[2] for c in cases)],
                  "%s: a good number refused: %r" % (mode, got[-20:]))
            claims = [l for l in got if "Set level to" in l]
            check(len(claims) == 1 and "40 moves in" in claims[0], "%s: level claims: %r" % (mode, claims))


def test_book_and_store_failures_are_said(binary):
    """"makebook" without "book.pgn" says so, and a first build says no
    more than its progress; "put" says when the store cannot be written."""
    with workdir() as work:
        out = run_ok(binary, ["makebook", "quit"], work)
        check("makebook: cannot open book.pgn" in out, "no reason: %r" % out[-300:])
        write(os.path.join(work, "book.pgn"), GAME * 3)
        out = run_ok(binary, ["makebook", "quit"], work)
        check("done" in out and "cannot be opened again" not in out, "first build: %r" % out[-300:])
        check(os.path.getsize(os.path.join(work, "book.vbk")) > 0, "no book built")
        os.mkdir(os.path.join(work, "test.epd"))
        out = run_ok(binary, ["put", "quit"], work)
        check("Position not stored: cannot open test.epd" in out, "put: %r" % out[-300:])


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
    test_refused_lines_keep_a_piped_suite,
    test_analysis_command,
    test_perft_reads_its_depth,
    test_paste_with_both_line_ends,
    test_game_analysis_switch_and_command,
    test_file_names_with_blanks,
    test_refused_loads_keep_the_game,
    test_load_that_stops_at_its_first_move,
    test_signals_end_the_program_as_quit_does,
    test_promotions_at_the_console,
    test_first_move_shown_with_the_ponder_move,
    test_levels_and_a_full_record,
    test_bad_numbers_of_the_time_commands,
    test_book_and_store_failures_are_said,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
