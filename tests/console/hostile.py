"""What the programs that write files (velmorx, velmor-shell, velmor-dde)
meet in the tests of their writes and signals: a FIFO under the name of a
file they write, a limit on the size of the files they write (as a full
disk sets one, with the signal of that limit at its default action, so that
a program that does not ignore it dies), a reader of their output that
takes nothing, and the signals that end them."""

import fcntl
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import termios
import threading
import time

from enginepipe import Engine, check

QUIT_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
# How long a program may take to answer once nothing holds it.
ANSWER_S = 10


def each_case(cases, run):
    """Runs every case (run(case) raises on a failure) and fails once at the
    end with what failed, so that one case that fails hides no other."""
    failures = []
    for case in cases:
        try:
            run(case)
        except Exception as e:  # a failed check, a hang, a broken program
            failures.append(str(e))
    check(not failures, "; ".join(failures))


def make_fifo(folder, name):
    path = os.path.join(folder, name)
    os.mkfifo(path)
    return path


# The book that "book.pgn" holds for the book building that a FIFO stops.
BOOK = '[Event "b"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n'


def fifo_folder(prefix, name):
    """A fresh folder with the book "book.pgn" and a FIFO under the name;
    returns the folder and the FIFO's path."""
    cwd = tempfile.mkdtemp(prefix=prefix)
    with open(os.path.join(cwd, "book.pgn"), "w") as f:
        f.write(BOOK)
    return cwd, make_fifo(cwd, name)


def past_the_fifo(engine, fifo, commands, error, moved=None):
    """Sends the commands that meet the FIFO (and waits for the line that
    moved matches, if any); checks that the error line came (None: the file
    is dropped without a word), that the program goes on answering and ends
    on SIGTERM with status 0, and that the FIFO is still there. The rest of
    the output is read into engine.seen."""
    for line in commands:
        engine.send(line)
    if moved:
        engine.expect(moved.fullmatch, ANSWER_S, "the engine's move")
    before = engine.sync(ANSWER_S)
    if error:
        check(error in engine.seen, "no error line: %r" % before[-8:])
    engine.sync(ANSWER_S)  # and it goes on answering
    check(end_by_signal(engine, signal.SIGTERM) == 0, "exit status %r" % engine.proc.returncode)
    while engine.next_line(ANSWER_S) not in (None, False):
        pass
    check(is_fifo(fifo), "the FIFO was replaced")


def is_fifo(path):
    import stat
    try:
        return stat.S_ISFIFO(os.stat(path).st_mode)
    except FileNotFoundError:
        return False


def run_limited(args, lines, cwd, file_size, timeout=60):
    """Runs the program with the lines as its whole input under a limit on
    the size of the files it writes; SIGXFSZ keeps its default action (the
    program must ignore it itself). Returns its status and output."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))

    p = subprocess.run(args, input="".join(l + "\n" for l in lines).encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, cwd=cwd, timeout=timeout, preexec_fn=limit)
    return p.returncode, p.stdout.decode("latin-1")


# What velmorx and velmor-shell say, once, when their log cannot take a line.
LOG_LOSES_LINES = "Warning: cannot write log: File too large (the log loses its lines)"


def log_past_the_file_size_limit(args, prefix, file_size=3 * 1024):
    """Runs the program twice with its log on and enough boards to fill the
    log past the file-size limit: once without the limit, once with it, each
    in a fresh folder (made with the prefix). The log of the limited run must
    be the other run's log cut at a line end, as close to the limit as a
    line allows, and the program must say once, on its output, that the log
    loses its lines; it goes on and ends as usual."""
    lines = ["force", "e4", "e5"] + ["bd"] * 60 + ["ping 1", "quit"]
    logs = []
    for limit in (None, file_size):
        cwd = tempfile.mkdtemp(prefix=prefix)
        try:
            if limit:
                code, out = run_limited(args, lines, cwd, limit)
            else:
                p = subprocess.run(args, input="".join(l + "\n" for l in lines).encode("latin-1"),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd, timeout=60)
                code, out = p.returncode, p.stdout.decode("latin-1")
            check(code == 0, "exit status %d: %r" % (code, out[-300:]))
            check("pong 1" in out.splitlines(), "no pong: %r" % out[-300:])
            with open(os.path.join(cwd, "log"), encoding="latin-1") as f:
                logs.append(f.read())
        finally:
            shutil.rmtree(cwd, ignore_errors=True)
    whole, kept = logs
    check(len(whole) > file_size, "the whole log has only %d bytes" % len(whole))
    check(kept.endswith("\n"), "the log ends in a cut line: %r" % kept[-40:])
    check(whole.startswith(kept), "the log differs from the whole one after %d bytes"
          % next((i for i, (a, b) in enumerate(zip(whole, kept)) if a != b), len(kept)))
    check(file_size - 80 < len(kept) <= file_size, "the log holds %d bytes" % len(kept))
    told = [l for l in out.splitlines() if "the log loses its lines" in l]
    check(told in ([LOG_LOSES_LINES], ["# " + LOG_LOSES_LINES]), "said %r" % told)


def whole_games(path):
    """The text of a PGN file written by "save" taken apart into its games;
    fails when its end is no whole game."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    games = [g for g in text.split("\n\n\n\n") if g]
    check(text.endswith("\n\n\n\n"), "%s ends in a cut game: %r" % (path, text[-80:]))
    for g in games:
        check(g.startswith("[Event ") and g.rstrip().endswith("*"), "%s holds a cut game: %r" % (path, g[-80:]))
    return games


def end_by_signal(engine, sig, timeout=ANSWER_S):
    """Sends the signal twice (the second must not end the program before
    its files are saved) and waits for the end; returns the exit status."""
    engine.proc.send_signal(sig)
    time.sleep(0.05)
    if engine.proc.poll() is None:
        engine.proc.send_signal(sig)
    try:
        return engine.proc.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s did not end the program within %d s" % (sig.name, timeout)) from None


# How long a program may take to show that it is in a wait, on a loaded
# machine and in the sanitizer build.
SIGN_S = 60


def line_is(text):
    """The sign of a wait: a line of the output that is text."""
    return lambda engine: engine.expect(lambda l: l == text, SIGN_S, repr(text))


def line_matches(pattern):
    """The sign of a wait: a line of the output that the pattern matches
    from its start."""
    return lambda engine: engine.expect(lambda l: re.match(pattern, l), SIGN_S, pattern)


def prompt(text):
    """The sign of a wait for input: a prompt (output without a line end)
    that ends with text."""
    return lambda engine: engine.expect_prompt(text, SIGN_S)


# A thinking line of a search, at the console of either program: the search
# time as minutes:seconds.tenths, then the rest.
THINKING_LINE = r"\d\d:\d\d\.\d "


# The clipboard tool that never answers (hung_clipboard): the file, in the
# program's current folder, where it notes its process id once started.
CLIPBOARD_PID = "clipboard.pid"


def hung_clipboard(folder):
    """A clipboard tool that never answers, first on the search path: a
    script named wl-paste in folder that notes its process id in the
    current folder (CLIPBOARD_PID) and sleeps. Returns the environment that
    finds it, with a Wayland session named so that the tool is asked."""
    tool = os.path.join(folder, "wl-paste")
    with open(tool, "w") as f:
        f.write("#!/bin/sh\necho $$ > %s.new && mv %s.new %s\nexec sleep 600\n" % ((CLIPBOARD_PID,) * 3))
    os.chmod(tool, 0o755)
    return dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""), WAYLAND_DISPLAY="velmor-test")


def clipboard_asked(engine):
    """The sign of a wait for the clipboard: the tool has started."""
    end = time.monotonic() + SIGN_S
    while not os.path.exists(os.path.join(engine.dir, CLIPBOARD_PID)):
        check(time.monotonic() < end, "the clipboard tool did not start within %d s" % SIGN_S)
        time.sleep(0.02)


def paste_given_up(engine):
    """After the end of a program that a quit signal took from its wait for
    the clipboard: it said why nothing was pasted, and the tool is ended."""
    while engine.next_line(ANSWER_S) not in (None, False):
        pass
    said = "Nothing pasted: a quit signal came before wl-paste answered"
    check(said in engine.seen, "not said: %r" % [l for l in engine.seen if "paste" in l.lower()])
    with open(os.path.join(engine.dir, CLIPBOARD_PID)) as f:
        pid = int(f.read())
    check(not os.path.exists("/proc/%d" % pid), "the clipboard tool runs on")


def quit_signal_in_a_wait(engine, setup, commands, sign, sig):
    """Sends the setup lines and waits for their answer, then the commands
    that bring the wait about. Once the program shows that it is in that
    wait (sign(engine) returns; None: the pong of the setup has shown it
    idle, waiting for input), ends the program by the signal and checks
    that it ends with status 0. A signal sent at a guess could come before
    the wait begins and try another wait."""
    for line in setup:
        engine.send(line)
    engine.sync(ANSWER_S)
    for line in commands:
        engine.send(line)
    check(sign is not None or not commands, "no sign of the wait that %r bring about" % (commands,))
    if sign:
        sign(engine)
    code = end_by_signal(engine, sig)
    check(code == 0, "exit status %d" % code)


# The position after 1. e4, in a line of every program's board.
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"
# How long a program may take to start and to fill its output, on a loaded
# machine and in the sanitizer build.
FILL_S = 120
# fcntl's F_GETPIPE_SZ: the capacity of a pipe.
F_GETPIPE_SZ = 1032


def output_waits(fd, capacity):
    """True once the pipe is mostly full (a writer's chunk may be larger
    than the room left) and takes nothing more for a while: the program
    waits on its output."""
    def pending():
        return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), "little")
    held = pending()
    if held < capacity // 2:
        return False
    time.sleep(0.5)
    return pending() == held


def blocked_output_then_signal(binary, args, cwd, lines, sig, shown=AFTER_E4):
    """Runs the program with an output that nobody reads and feeds it the
    lines (enough output to fill the pipe). Its output is read until a line
    holds the text shown (the lines before the flood have been carried out,
    and the handlers of the signals are in place), then no more; once the
    pipe is full and the program waits on it, the signal is sent. Returns
    the exit status (None when it did not end)."""
    p = subprocess.Popen([binary] + list(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, cwd=cwd)
    try:
        def feed():
            try:
                p.stdin.write("".join(l + "\n" for l in lines).encode("latin-1"))
                p.stdin.flush()
            except (BrokenPipeError, OSError):
                pass
        writer = threading.Thread(target=feed, daemon=True)
        writer.start()
        fd = p.stdout.fileno()
        seen = threading.Event()

        def read_until_shown():
            text = b""
            while shown.encode("latin-1") not in text:
                chunk = os.read(fd, 4096)
                if not chunk:
                    return
                text = text[-len(shown):] + chunk
            seen.set()
        threading.Thread(target=read_until_shown, daemon=True).start()
        check(seen.wait(FILL_S), "%r not shown within %d s" % (shown, FILL_S))
        # From here on nobody reads: the output fills the pipe.
        capacity = fcntl.fcntl(fd, F_GETPIPE_SZ)
        end = time.monotonic() + FILL_S
        while not output_waits(fd, capacity):
            check(p.poll() is None, "the program ended before its output was full: status %r" % p.returncode)
            check(time.monotonic() < end, "the output was not full within %d s" % FILL_S)
            time.sleep(0.1)
        p.send_signal(sig)
        try:
            return p.wait(ANSWER_S)
        except subprocess.TimeoutExpired:
            return None
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


__all__ = ["Engine", "each_case", "QUIT_SIGNALS", "ANSWER_S", "make_fifo", "is_fifo", "fifo_folder", "past_the_fifo",
           "run_limited", "whole_games", "LOG_LOSES_LINES", "log_past_the_file_size_limit", "end_by_signal",
           "quit_signal_in_a_wait", "line_is", "line_matches", "prompt", "THINKING_LINE", "AFTER_E4",
           "blocked_output_then_signal", "hung_clipboard", "clipboard_asked", "paste_given_up"]
