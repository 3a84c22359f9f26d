#!/usr/bin/env python3
"""velmorx and the files it writes, under conditions that used to hang or
kill it: a FIFO under the name of each file it writes (refused at once with
an error line; the program answers later commands and still ends on SIGTERM
with its game quick-saved), the file-size limit (a save past it fails with
its error line and leaves the file whole; the log keeps whole lines and
says once that it loses the rest), and the quit signals in every
wait (idle, a search, the benchmark's depth prompt, the edit mode, a
clipboard tool that never answers, an output that nobody reads).

usage: console_writes_test.py BINARY [TEST NAMES...]"""

import os
import shutil
import signal
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from enginepipe import Failure, check, main  # noqa: E402
from hostile import (QUIT_SIGNALS, THINKING_LINE, Engine, blocked_output_then_signal, clipboard_asked,  # noqa: E402
                     each_case, fifo_folder, hung_clipboard, line_is, line_matches, log_past_the_file_size_limit,
                     past_the_fifo, paste_given_up, prompt, quit_signal_in_a_wait, run_limited, whole_games)

QUICKSAVE_AFTER_E4 = "$ Velmor quick-save format\ne2e4 \n\n"


def quick_save(cwd):
    with open(os.path.join(cwd, "chess.000")) as f:
        return f.read()


def test_fifo_targets(binary):
    # name made a FIFO, commands before the ping, the error line (None: the
    # file is dropped without a word).
    cases = [
        ("out.pgn", ["e4", "save out.pgn"], "Game not saved in out.pgn: not a regular file"),
        ("log", ["e4"], 'Warning: cannot create the log file "log" (cannot open log: not a regular file); '
                        'going on without a log'),
        ("tmp.vbk", ["e4", "make_book"], "cannot open tmp.vbk: not a regular file: book building stopped"),
        ("trace", ["trace 2", "sd 2", "e4", "go"], None),
        ("chess.000", ["e4"], None),
    ]

    def run(case):
        name, commands, error = case
        cwd, fifo = fifo_folder("velmorx-fifo-", name)
        e = Engine(binary, (), cwd=cwd)
        try:
            past_the_fifo(e, fifo, commands, error)
            out = "\n".join(e.seen)
            if name == "chess.000":
                check("Game not saved in chess.000: cannot open chess.000: not a regular file" in out,
                      "no error line: %r" % out[-300:])
            else:
                check(quick_save(cwd).startswith("$ Velmor quick-save format\ne2e4 "), "quick-save %r" % quick_save(cwd))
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
    cwd = tempfile.mkdtemp(prefix="velmorx-limit-")
    try:
        lines = ["e4"] + ["save big.pgn"] * 40 + ["ping 1", "quit"]
        code, out = run_limited([binary], lines, cwd, 3 * 1024)
        check(code == 0, "exit status %d: %r" % (code, out[-300:]))
        refused = out.count("Game not saved in big.pgn: File too large")
        games = whole_games(os.path.join(cwd, "big.pgn"))
        check(refused > 0 and len(games) + refused == 40, "%d games saved, %d refused" % (len(games), refused))
        check(len(set(games)) == 1, "the games differ")
        check("pong 1" in out.splitlines(), "no pong: %r" % out[-300:])
        check(quick_save(cwd) == QUICKSAVE_AFTER_E4, "quick-save %r" % quick_save(cwd))
    finally:
        shutil.rmtree(cwd)


def test_log_past_the_file_size_limit(binary):
    """The log "log" at the file-size limit keeps whole lines only, and the
    program says once that it loses its lines."""
    log_past_the_file_size_limit([binary], "velmorx-log-limit-")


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
        ("search", ["analyze"], line_matches(THINKING_LINE), None),
        ("depth prompt", ["perft"], prompt("Enter depth: "), None),
        ("edit mode", ["edit"], line_is("b  Pa7 Pb7 Kc7       black, pieces"), None),
        ("paste", ["paste"], clipboard_asked, paste_given_up),
    ]
    tools = tempfile.mkdtemp(prefix="velmorx-signal-tools-")
    env = hung_clipboard(tools)

    def run(case):
        sig, (what, commands, sign, after) = case
        cwd = tempfile.mkdtemp(prefix="velmorx-signal-")
        e = Engine(binary, (), cwd=cwd, env=env)
        try:
            quit_signal_in_a_wait(e, ["e4"], commands, sign, sig)
            if after:
                after(e)
            check(quick_save(cwd) == QUICKSAVE_AFTER_E4, "quick-save %r" % quick_save(cwd))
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
        cwd = tempfile.mkdtemp(prefix="velmorx-blocked-")
        try:
            code = blocked_output_then_signal(binary, (), cwd, ["e4"] + ["bd"] * 3000, sig)
            check(code == 0, "%s: exit status %r" % (sig.name, code))
            check(quick_save(cwd) == QUICKSAVE_AFTER_E4, "%s: quick-save %r" % (sig.name, quick_save(cwd)))
        finally:
            shutil.rmtree(cwd)
    each_case((signal.SIGTERM, signal.SIGHUP), run)


TESTS = [
    test_fifo_targets,
    test_saves_past_the_file_size_limit,
    test_log_past_the_file_size_limit,
    test_quit_signals_in_every_wait,
    test_quit_signal_with_an_output_nobody_reads,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
