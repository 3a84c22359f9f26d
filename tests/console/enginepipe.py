"""Drives a velmorx process over pipes for the protocol tests: lines in, lines
out with time-outs, ping/pong synchronisation, and the positions that the
engine writes into its log."""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time


class Failure(Exception):
    pass


def check(cond, text):
    if not cond:
        raise Failure(text)


def knight_game(n):
    """A PGN game of n half-moves of the knights going out and back
    (Nf3 Nf6 Ng1 Ng8 ...), without a result: a record as long as wanted."""
    shuffle = ("Nf3", "Nf6", "Ng1", "Ng8")
    moves = [shuffle[i % 4] for i in range(n)]
    text = " ".join("%d. %s" % (i // 2 + 1, " ".join(moves[i:i + 2])) for i in range(0, n, 2))
    return '[Event "long"]\n\n' + text + " *\n"


class Engine:
    def __init__(self, binary, args=("-x",), cwd=None, stdin=subprocess.PIPE, env=None):
        self.dir = cwd or tempfile.mkdtemp(prefix="velmorx-")
        self.own_dir = cwd is None
        self.proc = subprocess.Popen([binary] + list(args), stdin=stdin, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, cwd=self.dir, bufsize=0, env=env)
        self.lines = queue.Queue()
        # The output's last line while it has no line end yet (a prompt).
        self.unfinished = ""
        self.seen = []
        self.ping = 0
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        fd = self.proc.stdout.fileno()
        tail = b""
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            *whole, tail = (tail + chunk).split(b"\n")
            for raw in whole:
                self.lines.put(raw.decode("latin-1"))
            self.unfinished = tail.decode("latin-1")
        self.unfinished = ""
        if tail:
            self.lines.put(tail.decode("latin-1"))
        self.lines.put(None)

    def send(self, text):
        data = text if isinstance(text, bytes) else (text + "\n").encode("latin-1")
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def next_line(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            return False
        if line is not None:
            self.seen.append(line)
        return line

    def expect(self, test, timeout=10.0, what=None):
        """Reads lines until test(line) holds; returns (line, lines before it)."""
        end = time.monotonic() + timeout
        before = []
        while True:
            left = end - time.monotonic()
            line = self.next_line(max(left, 0)) if left > 0 else False
            if line is False:
                raise Failure("timed out waiting for %s; last lines: %r" % (what or test, before[-8:]))
            if line is None:
                raise Failure("engine ended while waiting for %s; last lines: %r" % (what or test, before[-8:]))
            if test(line):
                return line, before
            before.append(line)

    def expect_prompt(self, text, timeout=10.0):
        """Waits until the output ends in a line without a line end (a prompt)
        that ends with text."""
        end = time.monotonic() + timeout
        while not self.unfinished.endswith(text):
            if self.proc.poll() is not None:
                raise Failure("engine ended while waiting for the prompt %r" % text)
            if time.monotonic() > end:
                raise Failure("timed out waiting for the prompt %r; output so far ends %r" % (text, self.unfinished))
            time.sleep(0.02)

    def expect_prefix(self, prefix, timeout=10.0):
        return self.expect(lambda l: l.startswith(prefix), timeout, repr(prefix))

    def sync(self, timeout=10.0):
        """Sends a ping and returns the lines that came before its pong."""
        self.ping += 1
        self.send("ping %d" % self.ping)
        _, before = self.expect(lambda l: l == "pong %d" % self.ping, timeout, "pong %d" % self.ping)
        return before

    def log_text(self):
        with open(os.path.join(self.dir, "log"), encoding="latin-1") as f:
            return f.read()

    def board_fen(self):
        """The position after "bd", from the log (xboard mode logs the board)."""
        self.send("bd")
        self.sync()
        fens = [l for l in self.log_text().splitlines() if l.startswith("fen ")]
        if not fens:
            raise Failure("no board in the log")
        return " ".join(fens[-1].split()[1:5])

    def quit(self, timeout=10.0):
        try:
            self.send("quit")
        except (BrokenPipeError, OSError):
            pass
        return self.wait(timeout)

    def wait(self, timeout=10.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure("engine did not end within %.0f s" % timeout)

    def cleanup(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)


def run_tests(tests, binary):
    """Runs each test function with the binary; prints a line per test."""
    binary = os.path.abspath(binary)
    failed = 0
    for test in tests:
        start = time.monotonic()
        try:
            test(binary)
            print("ok    %-40s %5.1f s" % (test.__name__, time.monotonic() - start), flush=True)
        except Exception as e:  # a failed check or a broken engine
            failed += 1
            print("FAIL  %-40s %s" % (test.__name__, e), flush=True)
    return 1 if failed else 0


def main(tests, usage):
    """The command line of a test script: BINARY [TEST NAMES...]; without
    names every test runs."""
    if len(sys.argv) < 2:
        print(usage)
        sys.exit(2)
    only = sys.argv[2:]
    sys.exit(run_tests([t for t in tests if not only or t.__name__ in only], sys.argv[1]))
