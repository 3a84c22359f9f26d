#!/usr/bin/env python3
"""tolvex under conditions that used to hang or kill it: a FIFO in the place
of its log "Tolvex.log" (refused: no log is kept, said on standard error,
and the adapter goes on and still ends on SIGTERM), its log at the
file-size limit (the log keeps whole lines and loses the rest; the adapter
still gives its bestmove), and the quit signals, which end it as "quit"
does (the engine is told "quit") before the engine starts, while it idles
and while it searches.

Usage: tolvex_writes_test.py TOLVEX"""
import os
import signal
import stat
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tolvex_driver import Tolvex, process_state  # noqa: E402

TOLVEX = None
# How long tolvex may take to answer once nothing holds it.
ANSWER_S = 10
SEARCH = {"rules": [["go", ["move e7e5"]], ["analyze", ["1 10 0 100 d2d4"]]]}


class Writes(unittest.TestCase):
    def start(self, script, **kw):
        t = Tolvex(TOLVEX, script=script, **kw)
        self.addCleanup(t.close)
        return t

    def test_a_fifo_in_the_place_of_the_log_is_refused(self):
        t = self.start(SEARCH, options={"Logfile": "false"})
        fifo = os.path.join(t.dir, "Tolvex.log")
        os.mkfifo(fifo)
        t.send("setoption name Logfile value true")
        # Far more than a FIFO holds goes to the log meanwhile.
        for _ in range(40):
            t.send("uci")
            t.expect("uciok", ANSWER_S)
        t.send("isready")
        t.expect("readyok", ANSWER_S)
        t.send("position startpos moves e2e4")
        t.send("go movetime 100")
        t.expect("bestmove e7e5", ANSWER_S)
        self.assertIn("tolvex: cannot open Tolvex.log: not a regular file (no log is kept)", t.seen)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self.assertEqual(os.read(reader, 4096), b"", "lines were written into the FIFO")
        finally:
            os.close(reader)
        t.proc.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait(ANSWER_S), 0)

    def test_the_log_at_the_file_size_limit(self):
        # Its files may grow to 8 KB, and the signal of that limit is at its
        # default action.
        limit = ("sh", "-c", 'ulimit -f 8 && exec "$0" "$@"')
        t = self.start(SEARCH, prefix=limit)
        t.handshake()
        # Lines longer than the limit fail while short ones still fit, in
        # turn: the loss of lines is said once all the same.
        for _ in range(3):
            t.send("x" * 9000)
            t.send("isready")
            t.expect("readyok", ANSWER_S)
        t.send("position startpos moves e2e4")
        t.send("go movetime 100")
        t.expect("bestmove e7e5", ANSWER_S)
        said = [l for l in t.seen if l.startswith("tolvex: ")]
        self.assertEqual(said, ["tolvex: cannot write Tolvex.log: File too large (the log loses its lines)"])
        self.assertEqual(t.quit(ANSWER_S), 0)
        log = t.log()
        self.assertLessEqual(len(log), 8192)
        self.assertIn("C> isready", log)
        self.assertTrue(log.endswith("\r\n"), "the log ends in a cut line: %r" % log[-60:])

    def test_quit_while_the_engine_takes_nothing(self):
        # An engine that reads nothing more: tolvex's writes to it wait on
        # its full input, with the state lock held. A quit signal or a typed
        # "quit" still ends tolvex, and the engine, which could not be told
        # to quit, is ended by SIGTERM to its process group.
        pad = "x" * 1000
        notes = 100
        for how in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, "quit"):
            with self.subTest(quit=how):
                t = self.start({"rules": [["note .*", ["@sleep 600"]]]}, extras="Note=note %s|string")
                t.handshake()
                engine = t.engine_pid()
                # Far more than the engine's input pipe holds (64 KB).
                feed = threading.Thread(target=lambda: [t.send("setoption name Note value " + pad)
                                                        for _ in range(notes)], daemon=True)
                feed.start()
                # The engine stops reading at its first note; once the notes
                # sent to it stop, a write to it waits.
                t.wait_engine("note .*")
                sent, since = -1, time.time()
                while time.time() - since < 1:
                    now = t.log().count(": S< note ")
                    if now != sent:
                        sent, since = now, time.time()
                    time.sleep(0.1)
                self.assertLess(sent, notes)
                feed.join(ANSWER_S)
                if how == "quit":
                    t.send("quit")
                else:
                    t.proc.send_signal(how)
                self.assertEqual(t.wait(ANSWER_S), 0)
                for _ in range(100):
                    if process_state(engine) in (None, "Z"):
                        break
                    time.sleep(0.05)
                self.assertIn(process_state(engine), (None, "Z"))
                self.assertIn("S- Quitting: the engine takes nothing more; what it does not take is dropped.",
                              t.log())
                t.close()

    def test_quit_signals_end_it_as_quit_does(self):
        # When the signal comes: before the engine starts, with the engine
        # idle, and while it searches.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for when in ("before the start", "idle", "searching"):
                with self.subTest(sig=sig.name, when=when):
                    t = self.start(SEARCH)
                    if when == "before the start":
                        t.send("uci")
                        t.expect("uciok", ANSWER_S)
                    else:
                        t.handshake()
                    if when == "searching":
                        t.send("position startpos")
                        t.send("go infinite")
                        t.wait_engine("analyze")
                    t.proc.send_signal(sig)
                    t.proc.send_signal(sig)
                    self.assertEqual(t.wait(ANSWER_S), 0)
                    if when != "before the start":
                        t.wait_engine("quit")
                    self.assertIn("-- Quit signal: quitting.", t.log())


if __name__ == "__main__":
    TOLVEX = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
