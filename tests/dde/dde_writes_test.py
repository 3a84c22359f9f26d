#!/usr/bin/env python3
"""velmor-dde and the files it writes, under conditions that used to hang or
kill it: a FIFO under the name of each file it writes (refused at once with
an error line: the poke is acknowledged, new clients are served, and
SIGTERM still ends the run with the game quick-saved), and the file-size
limit (a save past it fails with its error line and leaves the file whole;
the server lives on and leaves no socket behind), and a standard error that
nobody reads (SIGTERM still ends the run).
Usage: dde_writes_test.py VELMOR_DDE"""

import array
import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import termios
import types

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
from ddepeers import Client, Dde, Failure, check, run_tests, runtime_dir  # noqa: E402
from hostile import ANSWER_S, each_case, is_fifo, whole_games  # noqa: E402

DDE = os.path.abspath(sys.argv[1])
# Clients the server holds at once (platform/channel.h).
CHANNEL_MAX_CONNS = 16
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


def test_quit_signal_with_an_error_output_nobody_reads():
    # Standard error is a pipe that nobody reads, and clients beyond the
    # server's limit fill it with the lines of their refusal: a quit signal
    # still ends the run, with the game quick-saved.
    runtime, cwd = runtime_dir(), runtime_dir()
    r, w = os.pipe()
    proc = subprocess.Popen([DDE], env=dict(os.environ, XDG_RUNTIME_DIR=runtime), cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=w)
    os.close(w)
    held = []
    try:
        peer = types.SimpleNamespace(socket_path=os.path.join(runtime, "velmor", "VELMOR"), proc=proc,
                                     stderr=lambda: "(its error output is not read)")
        held.append(Client(peer, timeout=ANSWER_S).open())
        held[0].poke("init x")
        held[0].poke("make_move e2e4")
        while len(held) < CHANNEL_MAX_CONNS:
            held.append(Client(peer, timeout=ANSWER_S).open(advise=False))
        # Refused clients until one gets no answer: the server waits for the
        # pipe, which is full (but for the part of a page no line fits in).
        capacity = fcntl.fcntl(r, fcntl.F_GETPIPE_SZ) if hasattr(fcntl, "F_GETPIPE_SZ") else 65536
        waiting = array.array("i", [0])
        answered = True
        for _ in range(capacity // 8):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            s.settimeout(1)
            try:
                s.connect(peer.socket_path)
                answered = s.recv(256) != b""
            except OSError:
                answered = False
            finally:
                s.close()
            if not answered:
                break
        fcntl.ioctl(r, termios.FIONREAD, waiting)
        check(not answered and waiting[0] > capacity // 2,
              "the server still answers; its error output holds %d bytes" % waiting[0])
        proc.send_signal(signal.SIGTERM)
        try:
            code = proc.wait(ANSWER_S)
        except subprocess.TimeoutExpired:
            raise Failure("SIGTERM did not end the server within %d s" % ANSWER_S) from None
        check(code == 0, "exit code %d" % code)
        check(os.path.exists(os.path.join(cwd, "chess.000")), "no quick-save")
    finally:
        for c in held:
            c.close()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(r)
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(cwd, ignore_errors=True)


TESTS = [test_fifo_targets, test_saves_past_the_file_size_limit, test_quit_signal_with_an_error_output_nobody_reads]

if __name__ == "__main__":
    sys.exit(run_tests(TESTS))
