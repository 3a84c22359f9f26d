#!/usr/bin/env python3
"""velmorx at the console: start-up errors, the settings file, the quick-save
game, the board, the move-count benchmark, an EPD suite, autoplay, and bad
input (over-long lines, junk, impossible positions, overflowing sizes, a log
that cannot be written).

usage: console_test.py BINARY"""

import os
import re
import resource
import signal
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from enginepipe import Engine, check, knight_game, main  # noqa: E402

QUICKSAVE_HEADER = "$ Velmor quick-save format\n"


def run(args, stdin_text, cwd, timeout=60, file_size=None):
    """Runs the program with the text as its whole input; returns its status
    and output. file_size: a limit on the size of the files it writes, as a
    full disk sets one (a write past it fails instead of ending the program)."""
    def limit_file_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))

    p = subprocess.run(args, input=stdin_text.encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, cwd=cwd, timeout=timeout,
                       preexec_fn=limit_file_size if file_size is not None else None)
    return p.returncode, p.stdout.decode("latin-1")


def private_binary(binary, ini_text=None):
    """A copy of the binary in a folder of its own, with the given settings
    file (none when ini_text is None)."""
    d = tempfile.mkdtemp(prefix="velmorx-bin-")
    dst = os.path.join(d, "velmorx")
    shutil.copy2(binary, dst)
    if ini_text is not None:
        with open(os.path.join(d, "velmorx.ini"), "w") as f:
            f.write(ini_text)
    return d, dst


def default_ini(binary):
    with open(os.path.join(os.path.dirname(binary), "velmorx.ini")) as f:
        return f.read()


def test_missing_settings_file(binary):
    """A settings file that is missing, or is no regular file that can be
    read (a folder, a FIFO, a device, a file without read permission), stops
    the start-up; none of them is taken as empty, and nothing waits on the
    FIFO. The line names the file, and the reason unless it is missing."""
    def folder(path):
        os.mkdir(path)

    def device(path):
        os.symlink("/dev/null", path)

    def unreadable(path):
        with open(path, "w") as f:
            f.write("ttable_size=1000\n")
        os.chmod(path, 0)

    kinds = [("missing", None, ""), ("folder", folder, ": it is a folder"),
             ("FIFO", os.mkfifo, ": not a regular file"), ("device", device, ": not a regular file")]
    if os.geteuid() != 0:  # root reads any file
        kinds.append(("unreadable", unreadable, ": Permission denied"))
    for kind, make, reason in kinds:
        d, exe = private_binary(binary)
        cwd = tempfile.mkdtemp()
        try:
            if make:
                make(os.path.join(d, "velmorx.ini"))
            code, out = run([exe], "quit\n", cwd, timeout=30)
            check(code == 255, "%s: exit status %d, not 255" % (kind, code))
            said = "Can't load file %s/velmorx.ini%s\n" % (d, reason)
            check(out == said, "%s: said %r, not %r" % (kind, out, said))
            check(not os.path.exists(os.path.join(cwd, "chess.000")), "%s: quick-save written" % kind)
        finally:
            shutil.rmtree(d)
            shutil.rmtree(cwd)


def test_quick_save(binary):
    cwd = tempfile.mkdtemp()
    try:
        # 23 plies of a Ruy Lopez, some given in SAN, some as coordinates.
        moves = ("e4 e7e5 Nf3 b8c6 f1b5 a6 Ba4 g8f6 O-O f8e7 Re1 b5 Bb3 d6 c3 O-O h3 "
                 "Nb8 d4 Nbd7 c4 c6 cxb5").split()
        code, out = run([binary], "\n".join(moves) + "\nquit\n", cwd)
        check(code == 0, "exit status %d" % code)
        with open(os.path.join(cwd, "chess.000")) as f:
            text = f.read()
        expect = (QUICKSAVE_HEADER +
                  "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 \n"
                  "f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6b8 d2d4 b8d7 \n"
                  "c3c4 c7c6 c4b5 \n\n")
        check(text == expect, "quick-save:\n%r\nexpected\n%r" % (text, expect))
        # Console mode announces every move in SAN.
        check("move cxb5" in out.splitlines(), "no move announcement")
        # A game without moves: the header and two line ends.
        code, out = run([binary], "quit\n", cwd)
        with open(os.path.join(cwd, "chess.000")) as f:
            check(f.read() == QUICKSAVE_HEADER + "\n\n", "empty quick-save")
    finally:
        shutil.rmtree(cwd)


def test_quick_save_that_cannot_be_written(binary):
    """A quick-save that fails part-way (the file-size limit stands for a full
    disk) keeps the old game byte for byte and is reported."""
    cwd = tempfile.mkdtemp()
    old = QUICKSAVE_HEADER + "d2d4 \n\n"
    try:
        with open(os.path.join(cwd, "chess.000"), "w") as f:
            f.write(old)

        code, out = run([binary], "e4\ne5\nNf3\nNc6\nquit\n", cwd, file_size=40)
        check(code == 0, "exit status %d" % code)
        with open(os.path.join(cwd, "chess.000")) as f:
            check(f.read() == old, "the old quick-save was changed")
        check(any(l.startswith("Game not saved in chess.000: ") for l in out.splitlines()),
              "no report of the failed save:\n" + out)
        check(not [n for n in os.listdir(cwd) if n.endswith(".tmp")], "a temporary was left")
    finally:
        shutil.rmtree(cwd)


def test_save_that_cannot_be_written(binary):
    """A "save" past the file-size limit is said, and the file it appends to
    keeps what it held (no half game at its end)."""
    cwd = tempfile.mkdtemp()
    old = '[Event "old"]\n\n1. d4 d5 *\n\n'
    try:
        with open(os.path.join(cwd, "games.pgn"), "w") as f:
            f.write(old)

        moves = "\n".join(["Nf3", "Nf6", "Ng1", "Ng8"] * 10)
        code, out = run([binary], moves + "\nsave games.pgn\nquit\n", cwd, file_size=len(old) + 100)
        check(code == 0, "exit status %d" % code)
        with open(os.path.join(cwd, "games.pgn")) as f:
            check(f.read() == old, "the file saved to was changed")
        check(any(l.startswith("Game not saved in games.pgn: ") for l in out.splitlines()),
              "no report of the failed save:\n" + out)
    finally:
        shutil.rmtree(cwd)


def test_board(binary):
    cwd = tempfile.mkdtemp()
    try:
        code, out = run([binary], "bd\nflip\nquit\n", cwd)
        lines = out.splitlines()
        i = lines.index("fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")
        board = lines[i + 2:i + 10]
        check(board == [" r n b q k b n r", " o o o o o o o o", " - + - + - + - +", " + - + - + - + -",
                        " - + - + - + - +", " + - + - + - + -", " P P P P P P P P", " R N B Q K B N R"],
              "board: %r" % board)
        check(lines[i + 10:i + 12] == ["white", ""], "side line: %r" % lines[i + 10:i + 12])
        # Flipped: rank 1 on top, an empty a1-coloured square shows "-".
        j = len(lines) - 1 - lines[::-1].index("fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")
        check(lines[j + 2] == " R N B Q K B N R" and lines[j + 4] == " - + - + - + - +",
              "flipped board: %r" % lines[j + 2:j + 10])
        with open(os.path.join(cwd, "log")) as f:
            log = f.read()
        check("CMD: bd" in log and " r n b q k b n r" in log, "log lacks the board or the command")
    finally:
        shutil.rmtree(cwd)


def test_edit_navigation_and_get(binary):
    """Stepping through the game ("[", "]", "jump"), edit mode (a sound board
    is set, an impossible one refused with the old one kept) and "get"."""
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "test.epd"), "w") as f:
            f.write('8/8/8/4k3/8/8/3QK3/8 w - - bm Qd5; id "p1";\n')
        script = ("e4\ne5\nNf3\n[\n[\nbd\n]\nbd\njump 0\nbd\n"
                  "edit\n#\nw ka1 qb2\nb kh8\n.\nbd\n"
                  "edit\n#\nw ka1\n.\nbd\n"
                  "edit\n#\nw ke1 pa2 pb2 pc2 pd2 pe2 pf2 pg2 ph2 ra1 rh1\n"
                  "b ke8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 rh8\n.\nbd\n"
                  "get p1\nbd\nget nosuch\nbd\nquit\n")
        code, out = run([binary], script, cwd)
        check(code == 0, "exit status %d" % code)
        fens = [l[4:] for l in out.splitlines() if l.startswith("fen ")]
        want = ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
                "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                "7k/8/8/8/8/8/1Q6/K7 b - -",
                "7k/8/8/8/8/8/1Q6/K7 b - -",
                "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b - -",
                "8/8/8/4k3/8/8/3QK3/8 w - -",
                "8/8/8/4k3/8/8/3QK3/8 w - -"]
        # The board is shown after every change as well as on "bd": the
        # wanted positions must come in this order.
        it = iter(fens)
        check(all(any(f == w for f in it) for w in want), "positions: %r" % fens)
        check(fens[-1] == want[-1], "last position: %r" % fens[-1])
        check(any(l.startswith("Illegal position: ") and l.endswith("the old position is kept")
                  for l in out.splitlines()), "no refusal of a board without a black king")
    finally:
        shutil.rmtree(cwd)


def test_jump_reaches_the_end_of_a_full_record(binary):
    """"jump" reaches every position of a full record (599 half-moves), its
    last one too; a move typed there is refused with the size of the record
    (the console's words, not the xboard error line)."""
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "long.pgn"), "w") as f:
            f.write(knight_game(599))
        code, out = run([binary], "load long.pgn\njump 0\njump 599\nbd\nNg8\nbd\nquit\n", cwd)
        check(code == 0, "exit status %d" % code)
        fens = [l[4:] for l in out.splitlines() if l.startswith("fen ")]
        check(len(fens) >= 2 and fens[-2] == "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
              "position after jump 599: %r" % fens[-2:])
        check(fens[-1] == fens[-2], "the refused move changed the board: %r" % fens[-1])
        refusals = [l for l in out.splitlines() if "too long" in l]
        check(refusals == ["Game too long: the record holds 599 moves"], "refusal: %r" % refusals)
    finally:
        shutil.rmtree(cwd)


def test_move_count_benchmark(binary):
    cwd = tempfile.mkdtemp()
    try:
        code, out = run([binary], "perft\n3\nquit\n", cwd)
        check(code == 0, "exit status %d" % code)
        check("Enter depth: " in out, "no depth prompt: %r" % out[-400:])
        check(any(l.startswith("8902 moves in") for l in out.splitlines()), "no 8902 line: %r" % out[-400:])
    finally:
        shutil.rmtree(cwd)


def test_epd_suite(binary):
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "suite.epd"), "w") as f:
            f.write("; two mates in one\n")
            f.write('6k1/5ppp/8/8/8/8/8/R6K w - - bm Ra8#; id "back rank";\n')
            f.write('r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; id "scholar";\n')
        e = Engine(binary, ("-s", "suite.epd", "-t", "1"), cwd=cwd)
        try:
            # A mate in one is shown from the first report on: solved at once
            # (a slow build may take a tenth of a second to report).
            solved = re.compile(r"^Problem (.*) solved in 0\.[0-5] seconds$")
            e.expect(lambda l: l.startswith("ID# back rank, best moves Ra8#"), 15, "first record")
            line, _ = e.expect(lambda l: l.startswith("Problem "), 20, "first result")
            check(solved.match(line) and "back rank" in line, "first result: %r" % line)
            e.expect(lambda l: l.startswith("ID# scholar"), 15, "second record")
            line, _ = e.expect(lambda l: l.startswith("Problem "), 20, "second result")
            check(solved.match(line) and "scholar" in line, "second result: %r" % line)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()
    finally:
        shutil.rmtree(cwd)


def test_autoplay(binary):
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "chess.000"), "w") as f:
            f.write(QUICKSAVE_HEADER + "e2e4 e7e5 \n\n")
        code, out = run([binary, "-a", "-t", "0.3"], "", cwd)
        check(code == 0, "exit status %d" % code)
        with open(os.path.join(cwd, "chess.000")) as f:
            text = f.read()
        lines = text.split("\n")
        check(lines[0] == QUICKSAVE_HEADER.strip() and len(lines[1].split()) == 3,
              "autoplay quick-save: %r" % text)
        check(not os.path.exists(os.path.join(cwd, "log")), "autoplay wrote a log")
    finally:
        shutil.rmtree(cwd)


def test_batch_runs_pass_finished_positions(binary):
    """A position whose game is over cannot be searched: a suite, a game
    analysis and an autoplay run go on past it or end, and the end of input
    then ends the program."""
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "suite.epd"), "w") as f:
            f.write('k7/8/1Q6/8/8/8/8/7K b - - id "stalemate";\n')
            f.write('6k1/5ppp/8/8/8/8/8/R6K w - - bm Ra8#; id "back rank";\n')
        code, out = run([binary, "-s", "suite.epd", "-t", "0.3"], "", cwd, timeout=30)
        lines = out.splitlines()
        check(code == 0, "suite: exit status %d" % code)
        check("Problem stalemate incorrect" in lines, "stalemate record: %r" % lines[-20:])
        check(any(l.startswith("Problem back rank solved in") for l in lines), "record after it: %r" % lines[-20:])

        # A game that ends in mate: every move is commented, then the run ends.
        with open(os.path.join(cwd, "mate.pgn"), "w") as f:
            f.write('[Event "x"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n')
        code, out = run([binary, "-t", "0.2"], "load mate.pgn\nanalyze_game\n", cwd, timeout=30)
        check(code == 0, "game analysis: exit status %d" % code)
        check(sum(1 for l in out.splitlines() if l.startswith("N: ")) == 4, "game analysis: %r" % out[-300:])

        # Autoplay of a game that is over: no move, the game kept.
        game = QUICKSAVE_HEADER + "f2f3 e7e5 g2g4 d8h4 \n\n"
        with open(os.path.join(cwd, "chess.000"), "w") as f:
            f.write(game)
        code, out = run([binary, "-a", "-t", "0.2"], "", cwd, timeout=30)
        check(code == 0, "autoplay: exit status %d" % code)
        with open(os.path.join(cwd, "chess.000")) as f:
            check(f.read() == game, "autoplay changed a finished game")
    finally:
        shutil.rmtree(cwd)


def test_files_that_are_no_text_files(binary):
    """A suite or a "get" whose file is a device, a FIFO or a folder is
    refused at once with the reason: nothing waits for a writer or reads an
    endless file."""
    cwd = tempfile.mkdtemp()
    try:
        os.mkfifo(os.path.join(cwd, "fifo.epd"))
        for name in ("/dev/zero", "fifo.epd"):
            code, out = run([binary, "-s", name, "-t", "0.3"], "quit\n", cwd, timeout=30)
            check(code == 0, "suite of %s: exit status %d" % (name, code))
            check("cannot open %s: not a regular file" % name in out, "suite of %s: %r" % (name, out[-300:]))
        os.mkdir(os.path.join(cwd, "test.epd"))
        code, out = run([binary], "get x\nquit\n", cwd, timeout=30)
        check("cannot open test.epd: it is a folder" in out, "get: %r" % out[-300:])
    finally:
        shutil.rmtree(cwd)


def test_depth_limit_outlives_new_game(binary):
    # At the console "sd" is a fixed-depth control: "new" keeps it, so "go"
    # searches to that depth and moves.
    cwd = tempfile.mkdtemp()
    try:
        e = Engine(binary, (), cwd=cwd)
        try:
            e.send("sd 3")
            e.send("new")
            e.send("go")
            line, before = e.expect_prefix("move ", 20)
            check(any(l.startswith("N: ") for l in before), "no search before %r" % line)
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()
    finally:
        shutil.rmtree(cwd)


def test_game_files_book_and_game_analysis(binary):
    cwd = tempfile.mkdtemp()
    try:
        game = '[Event "e"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n'
        with open(os.path.join(cwd, "book.pgn"), "w") as f:
            f.write(game * 8)
        e = Engine(binary, ("-t", "0.2"), cwd=cwd)
        try:
            e.send("d4")
            # The book builder reads its games into the game record; the game
            # in play is kept.
            e.send("make_book")
            e.send("bd")
            e.expect(lambda l: l == "done", 20, "book built")
            e.expect(lambda l: l == "fen rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3", 5, "game kept")
            # A book file that is there but unusable is said, not silently dropped.
            with open(os.path.join(cwd, "cut.vbk"), "wb") as f:
                f.write(open(os.path.join(cwd, "book.vbk"), "rb").read()[:-3])
            e.send("load_book cut.vbk")
            e.expect(lambda l: l == "Book file cut.vbk not used: its size is not a whole number of records", 5,
                     "refused book")
            e.send("load_book book.vbk")
            e.send("new")
            e.send("book_moves")
            line, _ = e.expect_prefix("book_moves", 5)
            check(line.startswith("book_moves e4("), "book moves: %r" % line)
            # A book move is played at once, without a search.
            e.send("go")
            line, before = e.expect_prefix("move ", 5)
            check(line == "move e4" and not [l for l in before if l.startswith("N: ")], "book move: %r" % before)
            # EPD lines of the winner's positions: two per game.
            e.send("mkepd book.pgn")
            e.sync()
            epd = [l for l in e.seen if " bm " in l and l.endswith(";")]
            check(len(epd) == 16 and epd[0].endswith("w KQkq - bm e4;"), "mkepd: %r" % epd[:3])
            # Load, save, and the analysis of a whole game with comments.
            e.send("load book.pgn 2")
            e.send("save out.pgn")
            e.send("analyze_game")
            for _ in range(5):
                e.expect_prefix("N: ", 20)
            e.send("save ag.pgn")
            e.sync()
            check(e.quit() == 0, "exit status not 0")
        finally:
            e.cleanup()
        out = open(os.path.join(cwd, "out.pgn")).read()
        check("1. e4 e5 2. Nf3 Nc6" in out and '[Result "1-0"]' in out, "saved game: %r" % out)
        ag = open(os.path.join(cwd, "ag.pgn")).read()
        check(ag.count("{depth=") == 4, "analysed game: %r" % ag)
    finally:
        shutil.rmtree(cwd)


def test_paste(binary):
    cwd = tempfile.mkdtemp()
    tools = tempfile.mkdtemp()
    try:
        # A stand-in clipboard tool under the name of a real one.
        with open(os.path.join(tools, "xclip"), "w") as f:
            f.write("#!/bin/sh\nprintf '[Event \"x\"]\\r\\n\\r\\n1. e4 e5\\r\\n2. Nf3 *\\r\\n'\n")
        os.chmod(os.path.join(tools, "xclip"), 0o755)
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""), DISPLAY=":99")
        env.pop("WAYLAND_DISPLAY", None)
        p = subprocess.run([binary], input=b"paste\nquit\n", stdout=subprocess.PIPE, cwd=cwd, env=env,
                           timeout=30)
        lines = p.stdout.decode("latin-1").splitlines()
        check(any(l.startswith("tmpfile=tmp") for l in lines), "no tmpfile line: %r" % lines[-20:])
        fens = [l for l in lines if l.startswith("fen ")]
        check(fens[-1] == "fen rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -",
              "pasted game: %r" % fens[-1])
        check(not [n for n in os.listdir(cwd) if n.startswith("tmp")], "temporary file left")
        # A pasted game that does not load whole is said as "load" says it.
        start = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
        cases = (
            # (the clipboard's text, the line said, the position then)
            ('[Event "x"]\\n\\n1. e5 *\\n',
             "The pasted game stops at a move that is not legal: 0 half-moves loaded", start),
            ('[Event "y"]\\n\\n1. e4 e5 2. Ke3 *\\n',
             "The pasted game stops at a move that is not legal: 2 half-moves loaded",
             "fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"),
            ('[Event "x"]\\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\\n\\n*\\n', "No moves in the pasted game",
             "fen 4k3/8/8/8/8/8/4P3/4K3 w - -"),
            # A text that holds no game changes nothing.
            ('no game in here\\n', "No game in the pasted text; the game is kept",
             "fen rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3"),
        )
        for text, said, fen in cases:
            with open(os.path.join(tools, "xclip"), "w") as f:
                f.write("#!/bin/sh\nprintf '%s'\n" % text)
            p = subprocess.run([binary], input=b"force\nd4\npaste\nbd\nquit\n", stdout=subprocess.PIPE, cwd=cwd,
                               env=env, timeout=30)
            lines = p.stdout.decode("latin-1").splitlines()
            check(said in lines, "%r not said: %r" % (said, lines[-24:]))
            fens = [l for l in lines if l.startswith("fen ")]
            check(fens[-1] == fen, "%r: the position: %r" % (said, fens[-1]))
        # Without any display there is no clipboard: a message, the game kept.
        env.pop("DISPLAY")
        p = subprocess.run([binary], input=b"e4\npaste\nquit\n", stdout=subprocess.PIPE, cwd=cwd, env=env,
                           timeout=30)
        lines = p.stdout.decode("latin-1").splitlines()
        check(any(l.startswith("Nothing pasted: ") for l in lines), "no message: %r" % lines[-20:])
        fens = [l for l in lines if l.startswith("fen ")]
        check(fens[-1].startswith("fen rnbqkbnr/pppppppp/8/8/4P3/"), "game lost: %r" % fens[-1])
    finally:
        shutil.rmtree(cwd)
        shutil.rmtree(tools)


def test_bad_input(binary):
    cwd = tempfile.mkdtemp()
    try:
        junk = bytes(range(1, 256)).decode("latin-1") * 30
        text = ("x" * 50000 + "\n" + junk + "\n" +
                "setboard 8/8/8/8/8/8/8/8 w - -\n" +
                "fen 4k3/8/8/8/8/8/8/4K2P w - -\n" +
                "fen 4k3/8/8/8/8/8/8/4K3 w - -\n" +
                "e2e4@e7e5\n"
                "jump 99999\nload /nonexistent/file.pgn 9999999999\nget nothing\n"
                "level 99999999999 99999999:99999999 1e308\nst -5\nsd 999999\ntime nan\n"
                "bd\nquit\n")
        code, out = run([binary], text, cwd)
        check(code == 0, "exit status %d" % code)
        lines = out.splitlines()
        check("Illegal position: not exactly one king a side" in lines, "empty board accepted")
        check("Illegal position: a pawn on the first or last rank" in lines, "pawn on rank 1 accepted")
        fens = [l for l in lines if l.startswith("fen ")]
        check(fens and fens[-1] == "fen 4k3/8/8/8/8/8/8/4K3 w - -", "last position: %r" % fens[-1:])
    finally:
        shutil.rmtree(cwd)


def test_overflowing_sizes_and_unwritable_log(binary):
    ini = default_ini(binary).replace("ttable_size=32000", "ttable_size=99999999999999999999")
    d, exe = private_binary(binary, ini)
    cwd = tempfile.mkdtemp()
    try:
        os.mkdir(os.path.join(cwd, "log"))  # "log" cannot be created as a file
        code, out = run([exe, "-h", "99999999999", "-x"], "protover 2\nping 1\nquit\n", cwd)
        check(code == 0, "exit status %d: %s" % (code, out))
        lines = out.splitlines()
        check(sum(1 for l in lines if l.startswith("Warning: ttable_size value") or
                  l.startswith("Warning: -h value")) == 2, "no size warnings: %r" % lines)
        check("Transposition table size is 4096 Kbytes" in lines, "table size: %r" % lines)
        check(any(l.startswith('Warning: cannot create the log file "log"') for l in lines),
              "no log warning: %r" % lines)
        check("pong 1" in lines, "engine did not go on without a log")
        # "-h" within range: 16000 kilobytes of 1024 bytes, shown in thousands.
        code, out = run([exe, "-h", "16000"], "quit\n", cwd)
        check("Transposition table size is 16384 Kbytes" in out.splitlines(), "-h 16000: %r" % out)
        # "-h" as the last word has no value and is skipped.
        code, out = run([exe, "-h"], "quit\n", cwd)
        check(code == 0 and "Transposition table size is 4096 Kbytes" in out.splitlines(), "-h alone")
    finally:
        shutil.rmtree(d)
        shutil.rmtree(cwd)


def test_refusals_quote_what_was_typed(binary):
    """A number that is refused is quoted as it was typed, not as the
    number it was cut to."""
    d, exe = private_binary(binary, default_ini(binary))
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "g.pgn"), "w") as f:
            f.write('[Event "e"]\n[Result "*"]\n\n1. e4 e5 *\n\n')
        ini = default_ini(binary)
        cases = (
            # (settings file text or None, switches, input, the start of the line expected)
            ("ttable_size=99999999999999999999", [], "",
             "Warning: ttable_size value 99999999999999999999 is out of range (1 to 2147483);"),
            (None, ["-h", "99999999999999999999"], "",
             "Warning: -h value 99999999999999999999 is out of range (1 to 2097151);"),
            (None, ["-h", "-99999999999999999999"], "",
             "Warning: -h value -99999999999999999999 is out of range (1 to 2097151);"),
            (None, ["-h", "0x10"], "",
             "Warning: -h value 0x10 is out of range (1 to 2097151);"),
            (None, [], "load g.pgn 99999999999\n", "load: the game number must be 1 to 2147483647, not 99999999999"),
            (None, [], "load g.pgn 2\n", "No game 2 in g.pgn"),
        )
        for settings, switches, text, expected in cases:
            with open(os.path.join(d, "velmorx.ini"), "w") as f:
                f.write(ini.replace("ttable_size=32000", settings) if settings else ini)
            code, out = run([exe] + switches, text + "quit\n", cwd)
            check(code == 0, "%r: exit status %d" % (expected, code))
            check(any(l.startswith(expected) for l in out.splitlines()),
                  "%r not in %r" % (expected, out.splitlines()[:3] + out.splitlines()[-3:]))
    finally:
        shutil.rmtree(d)
        shutil.rmtree(cwd)


def test_loads_that_stop_at_a_move(binary):
    """A game whose moves stop at one that is not legal is said so with the
    half-moves loaded, the first move too (the game then stands at its
    start, in place of the game played); a game without move text loads
    as one without moves."""
    cwd = tempfile.mkdtemp()
    try:
        start = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
        cases = (
            # (the game, the line said, the position then)
            ('[Event "B"]\n[White "W"]\n\n1. e5 *\n',
             "Game 1 of g.pgn stops at a move that is not legal: 0 half-moves loaded", start),
            ('[Event "B"]\n\n1. e4 e4 *\n', "Game 1 of g.pgn stops at a move that is not legal: 1 half-moves loaded",
             "fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
            ('[Event "E"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n*\n', "No moves in game 1 of g.pgn",
             "fen 4k3/8/8/8/8/8/4P3/4K3 w - -"),
        )
        for game, said, fen in cases:
            with open(os.path.join(cwd, "g.pgn"), "w") as f:
                f.write(game)
            code, out = run([binary], "force\nd4\nload g.pgn\nbd\nquit\n", cwd)
            check(code == 0, "%r: exit status %d" % (said, code))
            lines = out.splitlines()
            check(said in lines, "%r not said: %r" % (said, lines[-24:]))
            fens = [l for l in lines if l.startswith("fen ")]
            check(fens[-1] == fen, "%r: the position: %r" % (said, fens[-1]))
    finally:
        shutil.rmtree(cwd)


def test_loads_that_find_no_game_keep_the_game(binary):
    """A file that holds no game, a game number past the end of the file and
    a file that is not there are said, and the game played stays."""
    cwd = tempfile.mkdtemp()
    try:
        with open(os.path.join(cwd, "nogame.pgn"), "w") as f:
            f.write("no game in here\n")
        with open(os.path.join(cwd, "one.pgn"), "w") as f:
            f.write('[Event "e"]\n\n1. e4 e5 *\n')
        after_d4 = "fen rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3"
        cases = (
            ("load nogame.pgn", "No game 1 in nogame.pgn; the game is kept"),
            ("load one.pgn 2", "No game 2 in one.pgn; the game is kept"),
            ("load missing.pgn", "Can't load file missing.pgn; the game is kept"),
        )
        for line, said in cases:
            for mode in ([], ["-x"]):
                code, out = run([binary] + mode, "force\nd4\n%s\nbd\nquit\n" % line, cwd)
                check(code == 0, "%r: exit status %d" % (line, code))
                lines = out.splitlines()
                check(said in lines, "%r %r: %r not said: %r" % (mode, line, said, lines[-24:]))
                if not mode:
                    fens = [l for l in lines if l.startswith("fen ")]
                    check(fens[-1] == after_d4, "%r: the game is lost: %r" % (line, fens[-1]))
                with open(os.path.join(cwd, "chess.000")) as f:
                    check(f.read().split("\n")[1].strip() == "d2d4", "%r %r: quick-save of another game" % (mode, line))
    finally:
        shutil.rmtree(cwd)


def test_bad_numbers_of_the_time_commands(binary):
    """Every number of the time commands that is negative, not a number,
    infinite, too large or followed by other text is refused with the range
    it must lie in, at the console and to a GUI (as a comment line), and
    the time control stays; the numbers that fit are taken."""
    seconds = "the seconds must be 0.01 to 1000000000"
    clock = "the centiseconds must be -100000000000 to 100000000000"
    cases = (
        # (mode: console, xboard or both; line; the refusal without "# ")
        ("both", "st -1", "st: %s, not -1" % seconds),
        ("both", "st nan", "st: %s, not nan" % seconds),
        ("both", "st inf", "st: %s, not inf" % seconds),
        ("both", "st 1e400", "st: %s, not 1e400" % seconds),
        ("both", "st 99999999999", "st: %s, not 99999999999" % seconds),
        ("both", "st 0", "st: %s, not 0" % seconds),
        ("both", "st 5s", "st: %s, not 5s" % seconds),
        ("both", "st", "st: %s, none given" % seconds),
        ("both", "level 40 5 -3", "level: the increment in seconds must be 0 to 1000000000, not -3"),
        ("both", "level 40 5 inf", "level: the increment in seconds must be 0 to 1000000000, not inf"),
        ("both", "level -1 5 0", "level: the moves must be 0 to 32767, not -1"),
        ("both", "level 99999999999 5 0", "level: the moves must be 0 to 32767, not 99999999999"),
        ("both", "level 40x 5 0", "level: the moves must be 0 to 32767, not 40x"),
        ("both", "level", "level: the moves must be 0 to 32767, none given"),
        ("console", "level 40 -5 0", "level: the seconds must be 0 to 1000000000, not -5"),
        ("console", "level 40 nan 0", "level: the seconds must be 0 to 1000000000, not nan"),
        ("console", "level 40 1e400 0", "level: the seconds must be 0 to 1000000000, not 1e400"),
        ("xboard", "level 40 -5 0", "level: the minutes must be 0 to 10000000, not -5"),
        ("xboard", "level 40 5:xx 0", "level: the minutes must be 0 to 10000000, not 5:xx"),
        ("xboard", "level 40 99999999999 0", "level: the minutes must be 0 to 10000000, not 99999999999"),
        ("both", "sd -5", "sd: the depth must be 1 to 32768, not -5"),
        ("both", "sd nan", "sd: the depth must be 1 to 32768, not nan"),
        ("both", "sd 99999999999", "sd: the depth must be 1 to 32768, not 99999999999"),
        ("both", "sd 3x", "sd: the depth must be 1 to 32768, not 3x"),
        ("both", "time nan", "time: %s, not nan" % clock),
        ("both", "time 1e400", "time: %s, not 1e400" % clock),
        ("both", "time 999999999999999", "time: %s, not 999999999999999" % clock),
        ("both", "otim 12x", "otim: %s, not 12x" % clock),
        ("both", "otim -inf", "otim: %s, not -inf" % clock),
    )
    for mode in ("console", "xboard"):
        cwd = tempfile.mkdtemp()
        try:
            chosen = [c for c in cases if c[0] in (mode, "both")]
            text = "".join(c[1] + "\n" for c in chosen) + "level 40 5 0\nst 2\nsd 3\ntime -50\notim 6000\nquit\n"
            code, out = run([binary] + (["-x"] if mode == "xboard" else []), text, cwd)
            check(code == 0, "%s: exit status %d" % (mode, code))
            got = out.splitlines()
            prefix = "# " if mode == "xboard" else ""
            for _, line, refusal in chosen:
                check(prefix + refusal in got, "%s: %r not refused: %r" % (mode, line, got[-40:]))
            refusals = [l for l in got if "must be" in l]
            check(len(refusals) == len(chosen), "%s: a good number refused: %r" % (mode, refusals[len(chosen):]))
            with open(os.path.join(cwd, "log")) as f:
                levels = [l for l in f.read().splitlines() if l.startswith("set level to")]
            check(len(levels) == 1 and levels[0].startswith("set level to 40 "), "%s: levels set: %r" % (mode, levels))
        finally:
            shutil.rmtree(cwd)


def test_table_allocation_failure(binary):
    """A transposition table that cannot be allocated ends the program with
    its message and exit status 255, and without a quick-save."""
    with open(binary, "rb") as f:
        if b"__asan_init" in f.read():
            return  # the sanitizer's own memory does not fit the address-space limit
    import resource

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (512 << 20, 512 << 20))

    cwd = tempfile.mkdtemp()
    try:
        p = subprocess.run([binary, "-h", "1000000"], input=b"quit\n", stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, cwd=cwd, timeout=60, preexec_fn=limit)
        out = p.stdout.decode("latin-1").splitlines()
        check(p.returncode == 255, "exit status %d: %r" % (p.returncode, out))
        check("Transposition table size is 1024000 Kbytes" in out, "banner: %r" % out)
        check(out[-1] == "Not enough memory for transposition table", "message: %r" % out)
        check(not os.path.exists(os.path.join(cwd, "chess.000")), "quick-save written")
    finally:
        shutil.rmtree(cwd)


TESTS = [
    test_missing_settings_file,
    test_quick_save,
    test_quick_save_that_cannot_be_written,
    test_save_that_cannot_be_written,
    test_board,
    test_edit_navigation_and_get,
    test_jump_reaches_the_end_of_a_full_record,
    test_move_count_benchmark,
    test_epd_suite,
    test_autoplay,
    test_game_files_book_and_game_analysis,
    test_batch_runs_pass_finished_positions,
    test_files_that_are_no_text_files,
    test_depth_limit_outlives_new_game,
    test_paste,
    test_bad_input,
    test_overflowing_sizes_and_unwritable_log,
    test_refusals_quote_what_was_typed,
    test_loads_that_stop_at_a_move,
    test_loads_that_find_no_game_keep_the_game,
    test_bad_numbers_of_the_time_commands,
    test_table_allocation_failure,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
