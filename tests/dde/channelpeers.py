"""Peers of the local channel for the tests: the stand-in server as a child
process with its trace, velmor-ddec runs, and a raw frame client."""

import os
import select
import signal
import socket
import subprocess
import tempfile
import time


class Failure(Exception):
    pass


def check(cond, text):
    if not cond:
        raise Failure(text)


def runtime_dir():
    """A private folder to serve as XDG_RUNTIME_DIR."""
    return tempfile.mkdtemp(prefix="velmor-channel-")


class Server:
    """The stand-in server, listening on $runtime/velmor/VELMOR."""

    def __init__(self, binary, runtime, args=(), prefix=()):
        self.runtime = runtime
        self.trace_path = os.path.join(runtime, "trace")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        self.proc = subprocess.Popen(list(prefix) + [binary, "--trace", self.trace_path] + list(args),
                                     env=env, cwd=runtime, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.proc.stdout], [], [], 30)
        line = self.proc.stdout.readline() if ready else b""
        if line != b"ready\n":
            self.proc.kill()
            raise Failure("the test server did not start: %r %r" % (line, self.proc.stderr.read()))

    @property
    def socket_path(self):
        return os.path.join(self.runtime, "velmor", "VELMOR")

    def trace(self):
        """The trace, one list of words per line: [conn, event, text]."""
        try:
            with open(self.trace_path, encoding="latin-1") as f:
                return [line.rstrip("\n").split(" ", 2) for line in f]
        except FileNotFoundError:
            return []

    def frames(self):
        return [t[2] for t in self.trace() if t[1] == "FRAME"]

    def wait(self, timeout=30):
        return self.proc.wait(timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(30)


def ddec(binary, runtime, args=(), stdin=b"", timeout=60):
    """Runs velmor-ddec; returns (exit code, standard output, standard error, seconds)."""
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    start = time.monotonic()
    r = subprocess.run([binary] + list(args), input=stdin, env=env, cwd=runtime, capture_output=True,
                       timeout=timeout)
    return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1"), time.monotonic() - start


def raw_client(path):
    """A client without any checks of its own, as any local program could be."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(10)
    s.connect(path)
    return s
