"""Drives tolvex over pipes for the protocol tests: writes its configuration,
sends UCI lines, waits for answers with time limits, and reads what a fake
xboard engine (fake_xboard.py) received."""
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE = os.path.join(HERE, "fake_xboard.py")


class Tolvex:
    def __init__(self, tolvex, options=None, script=None, program=None, engine_section="", extras="", prefix=(),
                 output=None):
        """Starts tolvex in a fresh folder. With a script, the engine is the
        fake xboard engine; with program, that command line. With output (a
        descriptor), tolvex's standard output and error go there, and this
        driver reads none of it."""
        self.dir = tempfile.mkdtemp(prefix="tolvex_proto_")
        self.engine_log = os.path.join(self.dir, "engine.log")
        self.scripted = script is not None
        if script is not None:
            with open(os.path.join(self.dir, "script.json"), "w") as f:
                json.dump(script, f)
            program = "%s %s %s %s" % (sys.executable, FAKE, os.path.join(self.dir, "script.json"),
                                       self.engine_log)
        # done=1 ends the start wait early; a slow start on a busy machine still gets its time.
        opts = {"StartTime": "0", "InitTime": "10", "Logfile": "true"}
        if program is not None:
            opts["Program"] = program
        opts.update(options or {})
        with open(os.path.join(self.dir, "Tolvex.eng"), "w") as f:
            f.write("[ENGINE]\n" + engine_section + "\n[OPTIONS]\n")
            for k, v in opts.items():
                f.write("%s=%s\n" % (k, v))
            f.write("[EXTRAS]\n" + extras + "\n")
        self.proc = subprocess.Popen([*prefix, tolvex], cwd=self.dir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE if output is None else output, stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.seen = []
        if output is None:
            threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode(errors="replace").rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise AssertionError("tolvex is gone (exit %r) before %r; log ends %r"
                                 % (self.proc.poll(), line, self.log_tail())) from None

    def expect(self, pattern, timeout=10.0):
        """The next line matching pattern (a regex, whole line); earlier lines
        are kept in self.seen. Fails after timeout seconds."""
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError("no line matching %r within %.1fs; seen %r" % (pattern, timeout, self.seen[-20:]))
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("tolvex ended before %r; seen %r" % (pattern, self.seen[-20:]))
            self.seen.append(line)
            if re.fullmatch(pattern, line):
                return line

    def drain(self, wait=0.2):
        """The lines that arrive within wait seconds."""
        out = []
        deadline = time.time() + wait
        while True:
            left = deadline - time.time()
            if left <= 0:
                return out
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return out
            if line is None:
                return out
            self.seen.append(line)
            out.append(line)

    def handshake(self):
        self.send("uci")
        self.expect("uciok")
        self.send("isready")
        self.expect("readyok", timeout=20)
        if self.scripted:
            # The fake engine logs a line only once it has read it from the
            # pipe, which may be after tolvex's "readyok": the start sequence
            # is wholly in the log before a test counts the lines that follow.
            self.wait_engine("accepted done", timeout=20)

    def engine_lines(self):
        """What the fake engine has received, without the pid line."""
        try:
            with open(self.engine_log) as f:
                return [l.rstrip("\n") for l in f if not l.startswith("#pid ")]
        except FileNotFoundError:
            return []

    def engine_pid(self):
        with open(self.engine_log) as f:
            first = f.readline()
        return int(first.split()[1])

    def wait_engine(self, pattern, timeout=10.0, start=0):
        """Waits until the engine has received a line matching pattern at
        index start or later; returns its index."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.engine_lines()
            for i in range(start, len(lines)):
                if re.fullmatch(pattern, lines[i]):
                    return i
            time.sleep(0.02)
        raise AssertionError("engine never got %r; it got %r" % (pattern, self.engine_lines()[start:]))

    def log(self):
        with open(os.path.join(self.dir, "Tolvex.log"), newline="") as f:
            return f.read()

    def log_tail(self, lines=15):
        try:
            return self.log().splitlines()[-lines:]
        except FileNotFoundError:
            return []

    def wait(self, timeout):
        """tolvex's exit code once it has ended."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("tolvex still runs after %ss; log ends %r" % (timeout, self.log_tail())) from None

    def quit(self, timeout=15):
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass
        return self.wait(timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for s in (self.proc.stdin, self.proc.stdout):
            try:
                s.close()
            except Exception:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


class Polyglot:
    """polyglot, a real UCI client that speaks xboard on its own side, with
    tolvex as its engine in folder, whose Tolvex.eng gets eng_text."""

    def __init__(self, polyglot, tolvex, folder, eng_text):
        with open(os.path.join(folder, "Tolvex.eng"), "w") as f:
            f.write(eng_text)
        self.proc = subprocess.Popen([polyglot, "-noini", "-ec", tolvex, "-ed", folder], cwd=folder,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []

    def send(self, text):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()

    def read_until(self, pattern, timeout):
        """The match of the next line that matches pattern as a whole; None
        once timeout seconds have passed or polyglot has ended. Every line
        read is kept in self.lines."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            raw = self.proc.stdout.readline()
            if not raw:
                break
            line = raw.decode(errors="replace").strip()
            self.lines.append(line)
            m = re.fullmatch(pattern, line)
            if m:
                return m
        return None


def process_state(pid):
    """The state letter of a process (R, S, T, Z, ...), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            s = f.read()
    except (FileNotFoundError, ProcessLookupError):  # gone before, or while, it was read
        return None
    return s[s.rindex(")") + 2]


def cpu_ticks(pid):
    """User plus system clock ticks of a process."""
    with open("/proc/%d/stat" % pid) as f:
        s = f.read()
    fields = s[s.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def nice_of(pid):
    """The nice value of a process's main thread."""
    with open("/proc/%d/stat" % pid) as f:
        s = f.read()
    return int(s[s.rindex(")") + 2:].split()[16])


def thread_count(pid):
    return len(os.listdir("/proc/%d/task" % pid))


def runnable_ns(pid):
    """Nanoseconds a process has spent on a processor or waiting for one
    (/proc/PID/schedstat); None where the kernel does not keep them."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            run, wait = f.read().split()[:2]
        return int(run) + int(wait)
    except (FileNotFoundError, ValueError):
        return None
