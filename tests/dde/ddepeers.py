"""Peers of velmor-dde for the tests: the server as a child process in a
folder of its own, and a frame client that speaks the channel's frames
directly, so that every frame and its order can be checked."""

import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from channelpeers import Failure, check, runtime_dir

# Generous: the first poke is served only once the engine has initialised,
# and the machine may be busy.
WAIT_S = 60


class Dde:
    """velmor-dde with XDG_RUNTIME_DIR=runtime, run in the folder cwd;
    standard error goes to a file beside the runtime's own folder."""

    def __init__(self, binary, args=(), runtime=None, cwd=None, prefix=()):
        self.runtime = runtime or runtime_dir()
        self.cwd = cwd or tempfile.mkdtemp(prefix="velmor-dde-cwd-")
        fd, self.stderr_path = tempfile.mkstemp(prefix="velmor-dde-err-")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        with os.fdopen(fd, "wb") as err:
            self.proc = subprocess.Popen(list(prefix) + [binary] + list(args), env=env, cwd=self.cwd,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)

    @property
    def socket_path(self):
        return os.path.join(self.runtime, "velmor", "VELMOR")

    def path(self, name):
        return os.path.join(self.cwd, name)

    def log(self):
        """The traffic log's lines, or None when there is none."""
        try:
            with open(self.path("ddelog.txt"), encoding="latin-1") as f:
                return f.read().split("\n")[:-1]
        except FileNotFoundError:
            return None

    def stderr(self):
        with open(self.stderr_path, encoding="latin-1") as f:
            return f.read()

    def wait(self, timeout=WAIT_S):
        return self.proc.wait(timeout)

    def signal(self, sig):
        self.proc.send_signal(sig)

    def cleanup(self):
        """Ends the server and removes its folders and its standard error."""
        self.stop()
        for folder in (self.runtime, self.cwd):
            shutil.rmtree(folder, ignore_errors=True)
        os.remove(self.stderr_path)

    def stop(self):
        """Ends the server if it still runs (SIGTERM, then SIGKILL)."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode


class Closed(Exception):
    pass


class Client:
    """A frame client. Connecting retries until the server listens."""

    def __init__(self, server, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while True:
            s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            try:
                s.connect(server.socket_path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                s.close()
                check(server.proc.poll() is None, "the server ended: %s" % server.stderr())
                check(time.monotonic() < deadline, "the server does not listen")
                time.sleep(0.02)
        s.settimeout(timeout)
        self.s = s
        self.advised = []  # every advised text, in arrival order

    def send(self, frame):
        self.s.send(frame if isinstance(frame, bytes) else frame.encode("latin-1"))

    def read(self, timeout=None):
        """The next frame as text; Closed at the end of the stream."""
        if timeout is not None:
            self.s.settimeout(timeout)
        try:
            data = self.s.recv(8192)
        finally:
            if timeout is not None:
                self.s.settimeout(WAIT_S)
        if not data:
            raise Closed()
        text = data.decode("latin-1")
        if text.startswith("ADVISE "):
            self.advised.append(text.split(" ", 2)[2])
        return text

    def answer(self, verb):
        """Reads up to the ACK or NAK of verb; returns (answer frame, texts advised meanwhile)."""
        start = len(self.advised)
        while True:
            frame = self.read()
            words = frame.split(" ")
            if words[0] in ("ACK", "NAK") and words[1] == verb:
                return frame, self.advised[start:]

    def transact(self, frame):
        self.send(frame)
        return self.answer(frame.split(" ", 1)[0] if isinstance(frame, str) else "POKE")

    def open(self, advise=True):
        answer, _ = self.transact("CONNECT VELMOR CHESS")
        check(answer == "ACK CONNECT", "CONNECT: %r" % answer)
        if advise:
            answer, _ = self.transact("ADVSTART CHESS ITEM_000")
            check(answer == "ACK ADVSTART", "ADVSTART: %r" % answer)
        return self

    def poke(self, text):
        """Pokes one line; returns the lines advised before its ACK."""
        answer, lines = self.transact("POKE " + text)
        check(answer == "ACK POKE", "POKE %s: %r" % (text[:40], answer))
        return lines

    def until(self, head, timeout=WAIT_S):
        """Reads until a text that is head or starts with head and a blank;
        returns the texts read."""
        start = len(self.advised)
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            check(left > 0, "no %r line within %d s: %r" % (head, timeout, self.advised[start:][-5:]))
            try:
                self.read(left)
            except socket.timeout:
                continue
            last = self.advised[-1] if len(self.advised) > start else ""
            if last == head or last.startswith(head + " "):
                return self.advised[start:]

    def close(self):
        self.s.close()


class LinePeer:
    """A child process spoken to in lines over its standard input and
    output (velmor-ddec driven by a script, or a chess engine)."""

    def __init__(self, argv, cwd, env=None):
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.pending = b""
        self.lines = []  # every line read, in order

    def send(self, line):
        self.proc.stdin.write(line.encode("latin-1") + b"\n")
        self.proc.stdin.flush()

    def readline(self, timeout=WAIT_S):
        """The next line without its line end; None at the end of output."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            check(left > 0, "%s: no line within %d s: %r" % (self.proc.args[0], timeout, self.lines[-5:]))
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            data = os.read(self.proc.stdout.fileno(), 65536)
            if not data:
                return None
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        self.lines.append(line.decode("latin-1").rstrip("\r"))
        return self.lines[-1]

    def until(self, wanted, timeout=WAIT_S):
        """Reads up to the first line for which wanted(line) holds; returns the lines read."""
        start = len(self.lines)
        deadline = time.monotonic() + timeout
        while True:
            line = self.readline(max(deadline - time.monotonic(), 0.001))
            check(line is not None, "%s ended: %r" % (self.proc.args[0], self.lines[start:][-5:]))
            if wanted(line):
                return self.lines[start:]

    def close(self, timeout=WAIT_S):
        """Closes its input, reads the rest of its output and waits for its
        end; returns its exit code."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        while self.readline(timeout) is not None:
            pass
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure("%s did not end" % self.proc.args[0])


def run_tests(tests):
    """Runs each test function, prints a line for each, and returns the
    exit status of the test program: 1 when one failed."""
    failed = 0
    for test in tests:
        try:
            test()
            print("ok   %s" % test.__name__)
        except Exception as e:  # a failed check, a hang, a server gone
            print("FAIL %s: %s %s" % (test.__name__, type(e).__name__, e))
            failed += 1
    return 1 if failed else 0


def unnumbered(text):
    """A serial-numbered text without its " {n}"; returns (text, n)."""
    head, _, number = text.rpartition(" {")
    check(number.endswith("}") and number[:-1].isdigit(), "no serial number: %r" % text)
    return head, int(number[:-1])


__all__ = ["Client", "Closed", "Dde", "Failure", "LinePeer", "WAIT_S", "check", "run_tests", "runtime_dir",
           "unnumbered"]
