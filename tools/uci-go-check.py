#!/usr/bin/env python3
"""Drives tolvex (or any UCI engine) through the forms of "go" a UCI GUI
sends in a game and prints how long each answer took: clocks with and without
movestogo and increments, movetime, depth, infinite ended by stop, ponder
ended by ponderhit and by stop (a ponder miss), and a nearly empty clock.
Every bestmove must come, within the bound shown; "infinite" and "ponder"
must send none before they are ended. Exit status 0 when all held.

usage: tools/uci-go-check.py FOLDER [ENGINE COMMAND...]
  FOLDER is the working folder (for tolvex: the one with Tolvex.eng); the
  engine command defaults to build/bin/tolvex of this tree, e.g.
  tools/uci-go-check.py /tmp/tv            # with /tmp/tv/Tolvex.eng naming the xboard engine"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

if len(sys.argv) < 2:
    print(__doc__)
    sys.exit(2)
folder = sys.argv[1]
command = sys.argv[2:] or [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "bin", "tolvex")]
p = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
lines = queue.Queue()
threading.Thread(target=lambda: ([lines.put(r.decode(errors="replace").strip()) for r in p.stdout], lines.put(None)),
                 daemon=True).start()
faults = []
moves = []


def send(text):
    p.stdin.write((text + "\n").encode())
    p.stdin.flush()


def expect(pattern, timeout):
    """The first line matching pattern within timeout seconds, or None."""
    end = time.time() + timeout
    while True:
        left = end - time.time()
        if left <= 0:
            return None
        try:
            line = lines.get(timeout=left)
        except queue.Empty:
            return None
        if line is None:
            return None
        m = re.match(pattern, line)
        if m:
            return m


def position():
    send("position startpos" + (" moves " + " ".join(moves) if moves else ""))


def go(form, bound, then=None, quiet=0.0):
    """Sends go; with then, waits quiet seconds (no bestmove allowed) and
    sends then. The bestmove must follow within bound seconds."""
    position()
    send(form)
    if quiet:
        early = expect(r"bestmove", quiet)
        if early:
            faults.append("%s: bestmove before %s" % (form, then))
            print("FAIL  %-52s bestmove before %s" % (form, then))
            return early
    if then:
        send(then)
    began = time.time()
    m = expect(r"bestmove (\S+)(?: ponder (\S+))?", bound + 10)
    took = time.time() - began
    label = form + (" + " + then if then else "")
    if not m:
        faults.append("%s: no bestmove" % label)
        print("FAIL  %-52s no bestmove within %.0f s" % (label, bound + 10))
        return None
    ok = took <= bound
    if not ok:
        faults.append("%s: %.2f s, bound %.2f s" % (label, took, bound))
    print("%-5s %-52s %-22s %.2f s (bound %.2f)" % ("ok" if ok else "FAIL", label, m.group(0)[9:], took, bound))
    return m


send("uci")
if not expect("uciok", 20):
    print("FAIL  no uciok")
    sys.exit(1)
send("isready")
expect("readyok", 40)
send("ucinewgame")
send("isready")
expect("readyok", 40)
steps = [
    ("go wtime 60000 btime 60000 movestogo 40", 6.0),
    ("go wtime 59000 btime 58000 winc 500 binc 500", 6.0),
    ("go movetime 2000", 2.5),
    ("go depth 4", 10.0),
    ("go wtime 30000 btime 30000", 3.0),
]
for form, bound in steps:
    m = go(form, bound)
    if not m:
        sys.exit(1)
    moves.append(m.group(1))
m = go("go infinite", 1.0, then="stop", quiet=2.0)
if m:
    moves.append(m.group(1))
m = go("go wtime 50000 btime 50000 movestogo 35", 5.0)
if m and m.group(2):
    # The GUI plays the expected reply and lets the engine ponder on it.
    moves += [m.group(1), m.group(2)]
    m = go("go ponder wtime 48000 btime 48000 movestogo 34", 5.0, then="ponderhit", quiet=1.0)
    if m and m.group(2):
        moves += [m.group(1), m.group(2)]
        # A ponder miss: stop (its bestmove is not played), then a search of
        # the position the GUI sends next.
        go("go ponder wtime 46000 btime 46000 movestogo 33", 1.0, then="stop", quiet=1.0)
        m = go("go wtime 46000 btime 46000 movestogo 33", 5.0)
        if m:
            moves.append(m.group(1))
go("go wtime 400 btime 400 movestogo 1", 0.4)
send("quit")
try:
    p.wait(timeout=10)
except subprocess.TimeoutExpired:
    p.kill()
    faults.append("no exit after quit")
print("moves: " + " ".join(moves))
print("%d faults" % len(faults))
sys.exit(1 if faults else 0)
