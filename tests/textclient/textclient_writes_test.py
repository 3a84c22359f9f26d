#!/usr/bin/env python3
"""velmor-shell and the files it writes, under conditions that used to hang
or kill it: a FIFO under the name of each file it writes (refused at once
with an error line; the program answers later commands and still ends on
SIGTERM with its game quick-saved) or of its settings file, the file-size
limit (a save past it fails with its error line and leaves the file whole;
the log keeps whole lines and says once that it loses the rest), and the
quit signals in every wait (idle, a search, the benchmark's depth prompt,
the console editor, a clipboard tool that never answers, an output that
nobody reads).

usage: textclient_writes_test.py BINARY [TEST NAMES...]"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "console"))
from enginepipe import Failure, check, main  # noqa: E402
from hostile import (ANSWER_S, QUIT_SIGNALS, THINKING_LINE, Engine, blocked_output_then_signal,  # noqa: E402
                     clipboard_asked, each_case, fifo_folder, hung_clipboard, line_is, line_matches,
                     log_past_the_file_size_limit, make_fifo, past_the_fifo, paste_given_up, prompt,
                     quit_signal_in_a_wait, run_limited, whole_games)


def settings(folder, text="ttable_size=4096\n"):
    path = os.path.join(folder, "test.ini")
    with open(path, "w") as f:
        f.write(text)
    return path


def quick_save_moves(cwd):
    """The moves of the quick-save game (its tag lines left out)."""
    with open(os.path.join(cwd, "chess.000")) as f:
        lines = f.read().splitlines()
    check(lines and lines[0] == "$ Velmor quick-save format", "no quick-save: %r" % lines)
    return " ".join(l.strip() for l in lines[1:] if l.strip() and not l.startswith("["))


def test_fifo_targets(binary):
    # name made a FIFO, settings, switches, commands, a line that the
    # commands wait for (None: none), the error line (None: the file is
    # dropped without a word).
    engine_moved = re.compile(r"1\.\.\. \S+")
    cases = [
        ("out.pgn", "", [], ["force", "e4", "save out.pgn", "bd"], None,
         "save_game: game not saved in out.pgn: not a regular file"),
        ("test.epd", "", [], ["force", "e4", "put"], None, "Position not stored: cannot open test.epd: not a regular file"),
        ("log", "log=1\n", [], ["force", "e4"], None,
         'Warning: cannot create the log file "log" (cannot open log: not a regular file); going on without a log'),
        ("analysis.pgn", "", ["-log", "2"], ["e4", "sd 2", "go"], engine_moved,
         "log_analysis: cannot open analysis.pgn: not a regular file (the line is lost; the job goes on)"),
        ("tmp.vbk", "", [], ["force", "e4", "makebook"], None,
         "cannot open tmp.vbk: not a regular file: book building stopped"),
        ("trace", "", [], ["e4", "trace 2", "sd 2", "go"], engine_moved, None),
        ("chess.000", "", [], ["force", "e4"], None, None),
    ]

    def run(case):
        name, ini, switches, commands, moved, error = case
        cwd, fifo = fifo_folder("velmor-shell-fifo-", name)
        e = Engine(binary, ["-i", settings(cwd, ini + "ttable_size=4096\n")] + switches, cwd=cwd)
        try:
            past_the_fifo(e, fifo, commands, error, moved)
            if name == "chess.000":
                check("Game not saved in chess.000: cannot open chess.000: not a regular file" in e.seen,
                      "no error line: %r" % e.seen[-8:])
            else:
                check(quick_save_moves(cwd).startswith("e2e4"), "quick-save %r" % quick_save_moves(cwd))
        except Exception as x:
            raise Failure("%s: %s" % (name, x)) from None
        finally:
            e.cleanup()
            shutil.rmtree(cwd, ignore_errors=True)
    each_case(cases, run)


def test_saves_past_the_file_size_limit(binary):
    """40 saves into a file that may grow to 3 KB: those that do not fit fail
    with their error line and leave the file with whole games only; the
    program goes on, and its quick-save is written at the end."""
    cwd = tempfile.mkdtemp(prefix="velmor-shell-limit-")
    try:
        lines = ["force", "e4"] + ["save big.pgn"] * 40 + ["ping 1", "quit"]
        code, out = run_limited([binary, "-i", settings(cwd)], lines, cwd, 3 * 1024)
        check(code == 0, "exit status %d: %r" % (code, out[-300:]))
        refused = out.count("save_game: game not saved in big.pgn: File too large")
        games = whole_games(os.path.join(cwd, "big.pgn"))
        check(refused > 0 and len(games) + refused == 40, "%d games saved, %d refused" % (len(games), refused))
        check(len(set(games)) == 1, "the games differ")
        check("pong 1" in out.splitlines(), "no pong: %r" % out[-300:])
        check(quick_save_moves(cwd) == "e2e4", "quick-save %r" % quick_save_moves(cwd))
    finally:
        shutil.rmtree(cwd)


def test_log_past_the_file_size_limit(binary):
    """The log "log" at the file-size limit keeps whole lines only, and the
    program says once that it loses its lines: at the console, and under a
    GUI (a comment line there)."""
    folder = tempfile.mkdtemp(prefix="velmor-shell-log-settings-")

    def run(switches):
        try:
            log_past_the_file_size_limit([binary, "-i", settings(folder, "log=1\n")] + switches,
                                         "velmor-shell-log-limit-")
        except Exception as x:
            raise Failure("%r: %s" % (switches, x)) from None
    try:
        each_case(([], ["-x"]), run)
    finally:
        shutil.rmtree(folder)


def test_settings_file_that_is_a_fifo(binary):
    """A FIFO named as the settings file is refused at once with the reason:
    the program does not wait in its open for a writer (deaf to every quit
    signal there), and goes on to end on the input's "quit"."""
    cwd = tempfile.mkdtemp(prefix="velmor-shell-fifo-ini-")
    try:
        make_fifo(cwd, "s.ini")
        try:
            p = subprocess.run([binary, "-i", "s.ini"], input=b"quit\n", stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, cwd=cwd, timeout=ANSWER_S)
        except subprocess.TimeoutExpired:
            raise AssertionError("still in the open of the FIFO after %d s" % ANSWER_S) from None
        out = p.stdout.decode("latin-1")
        check(p.returncode == 0, "exit status %d: %r" % (p.returncode, out[-300:]))
        check("Can't load file s.ini: not a regular file" in out.splitlines(), "no refusal: %r" % out[:300])
    finally:
        shutil.rmtree(cwd)


def test_quit_signals_in_every_wait(binary):
    """SIGINT, SIGTERM and SIGHUP (each sent twice) end the program as "quit"
    does, whatever it waits for, with the game quick-saved: a clipboard tool
    that never answers included (it is ended, and the program says why
    nothing was pasted)."""
    # The commands that bring the wait about (after the setup), the sign
    # that the program is in it (None: the setup's answer shows it idle),
    # and what is checked once it has ended (None: nothing more).
    waits = [
        ("idle", [], None, None),
        ("search", ["an"], line_matches(THINKING_LINE), None),
        ("depth prompt", ["perft"], prompt("Enter depth: "), None),
        ("console editor", ["edit"], line_is("b  Pa7 Pb7 Kc7       black, pieces"), None),
        ("paste", ["paste"], clipboard_asked, paste_given_up),
    ]
    tools = tempfile.mkdtemp(prefix="velmor-shell-signal-tools-")
    env = hung_clipboard(tools)

    def run(case):
        sig, (what, commands, sign, after) = case
        cwd = tempfile.mkdtemp(prefix="velmor-shell-signal-")
        e = Engine(binary, ["-i", settings(cwd)], cwd=cwd, env=env)
        try:
            quit_signal_in_a_wait(e, ["force", "e4"], commands, sign, sig)
            if after:
                after(e)
            check(quick_save_moves(cwd) == "e2e4", "quick-save %r" % quick_save_moves(cwd))
        except Exception as x:
            raise Failure("%s, %s: %s" % (sig.name, what, x)) from None
        finally:
            e.cleanup()
            shutil.rmtree(cwd, ignore_errors=True)
    try:
        each_case([(sig, w) for sig in QUIT_SIGNALS for w in waits], run)
    finally:
        shutil.rmtree(tools, ignore_errors=True)


def test_quit_signal_with_an_output_nobody_reads(binary):
    """A GUI that hangs and reads nothing more holds the program's output; a
    quit signal still ends it, with the game quick-saved."""
    def run(sig):
        cwd = tempfile.mkdtemp(prefix="velmor-shell-blocked-")
        try:
            code = blocked_output_then_signal(binary, ["-i", settings(cwd)], cwd, ["force", "e4"] + ["bd"] * 3000, sig)
            check(code == 0, "%s: exit status %r" % (sig.name, code))
            check(quick_save_moves(cwd) == "e2e4", "%s: quick-save %r" % (sig.name, quick_save_moves(cwd)))
        finally:
            shutil.rmtree(cwd)
    each_case((signal.SIGTERM, signal.SIGHUP), run)


TESTS = [
    test_fifo_targets,
    test_saves_past_the_file_size_limit,
    test_log_past_the_file_size_limit,
    test_settings_file_that_is_a_fifo,
    test_quit_signals_in_every_wait,
    test_quit_signal_with_an_output_nobody_reads,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
