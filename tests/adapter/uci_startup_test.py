#!/usr/bin/env python3
"""tolvex without an engine: the UCI handshake, the option lines, the
visibility list, the configuration file name, the log and the ways it ends."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TOLVEX = None

ALL_OPTIONS = [
    "option name Program type string default <empty>",
    "option name InitString type string default <empty>",
    "option name Hash type spin default 2 min 0 max 1024",
    "option name HashCommand type string default <empty>",
    "option name HashFormula type string default ",
    "option name HashOnCommandline type check default false",
    "option name InitTime type spin default 2 min 0 max 30",
    "option name StartTime type spin default 1 min 0 max 30",
    "option name Delay type spin default 0 min 0 max 1000",
    "option name MateScore type spin default 0 min 0 max 100000",
    "option name LevelType type spin default 1 min 1 max 2",
    "option name SlowDown type spin default 1 min 1 max 100",
    "option name Edit type combo default setboard var setboard var edit var edit-castling",
    "option name Ponder type check default true",
    "option name AlwaysMoveOnStop type check default false",
    "option name OwnBook type check default false",
    "option name ShowThinkingMove type check default false",
    "option name Analyze type check default true",
    "option name UseUndo type check default true",
    "option name WhiteScore type check default false",
    "option name Logfile type check default false",
    "option name Priority type combo default Normal var Normal var BelowNormal var Low",
    "option name RunIdle type check default false",
    "option name Computer type check default false",
    "option name SimulateHint type check default false",
    "option name LevelExtend type combo default None var Progressive var Strict var Failsafe var None",
    "option name Protocol type spin default 2 min 1 max 2",
    "option name Noise type spin default 0 min -1 max 99",
    "option name Help type button",
    "option name UCI_Opponent type string default <empty>",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1000 min 1 max 1000",
    "option name CpuPower type string default 100.0",
]


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolvex_startup_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w", newline="") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.dir, name), newline="") as f:
            return f.read()

    def run_tolvex(self, text, args=(), program=None):
        p = subprocess.run([program or TOLVEX, *args], input=text.encode(), cwd=self.dir,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        return p.returncode, p.stdout.decode().splitlines()

    def test_uci_answers_with_every_option_and_quit_ends(self):
        rc, lines = self.run_tolvex("uci\nquit\n")
        self.assertEqual(rc, 0)
        self.assertEqual(lines, ["id name <empty>", "id author <empty>"] + ALL_OPTIONS + ["uciok"])

    def test_visible_list_announces_exactly_those_options(self):
        self.write("Tolvex.eng", "[ENGINE]\r\nName=Fake Engine\r\nAuthor=Nobody\r\nVISIBLE=Hash, Ponder\r\n")
        rc, lines = self.run_tolvex("uci\nquit\n")
        self.assertEqual(rc, 0)
        self.assertEqual(lines, ["id name Fake Engine", "id author Nobody",
                                 "option name Hash type spin default 2 min 0 max 1024",
                                 "option name Ponder type check default true", "uciok"])

    def test_ticker_started_by_the_configuration(self):
        # The ticker runs from the configuration on, before the GUI reader starts.
        self.write("Tolvex.eng", "[OPTIONS]\nShowThinkingMove=true\n")
        p = subprocess.Popen([TOLVEX], cwd=self.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        p.stdin.write(b"uci\n")
        p.stdin.flush()
        time.sleep(1.5)  # at least one tick
        out, err = p.communicate(b"quit\n", timeout=20)
        self.assertEqual(p.returncode, 0, err.decode())
        self.assertIn("option name ShowThinkingMove type check default true", out.decode().splitlines())

    def test_configuration_named_by_the_arguments(self):
        self.write("my engine.eng", "[ENGINE]\nNAME=From Args\n")
        self.write("Tolvex.eng", "[ENGINE]\nNAME=Fallback\n")
        rc, lines = self.run_tolvex("uci\nquit\n", args=["my", "engine.eng"])
        self.assertEqual(lines[0], "id name From Args")
        rc, lines = self.run_tolvex("uci\nquit\n", args=["missing.eng"])
        self.assertEqual(lines[0], "id name Fallback")

    def test_configuration_named_after_the_program(self):
        copy = os.path.join(self.dir, "myadapter")
        shutil.copy(TOLVEX, copy)
        self.write("myadapter.eng", "[ENGINE]\nNAME=By Program Name\n")
        rc, lines = self.run_tolvex("uci\nquit\n", program=copy)
        self.assertEqual(lines[0], "id name By Program Name")
        # A link named after an engine finds that engine's configuration too.
        link = os.path.join(self.dir, "linkedadapter")
        os.symlink(TOLVEX, link)
        self.write("linkedadapter.eng", "[ENGINE]\nNAME=By Link Name\n")
        rc, lines = self.run_tolvex("uci\nquit\n", program=link)
        self.assertEqual(lines[0], "id name By Link Name")

    def test_logfile_holds_version_and_gui_lines(self):
        rc, lines = self.run_tolvex("uci\nsetoption name Logfile value true\nuci\nquit\n")
        self.assertEqual(rc, 0)
        log = self.read("Tolvex.log")
        self.assertIn(": ** Adapter: Tolvex 1.0\r\n", log)
        self.assertIn(": C> uci\r\n", log)
        self.assertIn(": C< uciok\r\n", log)
        self.assertIn(": C> setoption name Logfile value true\r\n", log)
        self.assertIn(": C< option name Logfile type check default true\r\n", log)
        self.assertIn(": C> quit\r\n", log)
        # Every line has a stamp "seconds.milliseconds: ".
        for line in log.split("\r\n")[:-1]:
            self.assertRegex(line, r"^\d+\.\d{3}: ")

    def test_no_engine_is_started_once_quit_came(self):
        # An "isready" after "quit" (or after a quit signal) starts no engine:
        # the adapter is on its way out.
        engine = os.path.join(self.dir, "engine.sh")
        self.write("engine.sh", "#!/bin/sh\ntouch '%s'\nexec cat >/dev/null\n" % os.path.join(self.dir, "started"))
        os.chmod(engine, 0o755)
        self.write("Tolvex.eng", "[OPTIONS]\nProgram=%s\nLogfile=true\n" % engine)
        rc, lines = self.run_tolvex("uci\nquit\nisready\n")
        self.assertEqual(rc, 0)
        log = self.read("Tolvex.log")
        # The adapter may end before it reads the "isready" (on a loaded
        # machine it often does); when it read it, it answered it.
        if ": C> isready\r\n" in log:
            self.assertEqual(lines[-1], "readyok")
        else:
            self.assertEqual(lines[-1], "uciok")
        self.assertNotIn("Starting server", log)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "started")))

    def test_without_logfile_before_isready_nothing_is_logged(self):
        rc, lines = self.run_tolvex("uci\nisready\nsetoption name Logfile value true\n")
        self.assertEqual(lines[-1], "info string Error starting engine.")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "Tolvex.log")))

    def test_isready_without_engine_ends_the_adapter(self):
        # No "quit": the adapter must end by itself after the error.
        p = subprocess.Popen([TOLVEX], cwd=self.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        p.stdin.write(b"isready\n")
        p.stdin.flush()
        out = p.stdout.readline().decode().strip()
        self.assertEqual(out, "info string Error starting engine.")
        self.assertEqual(p.wait(timeout=10), 1)
        p.stdin.close()
        p.stdout.close()

    def test_closed_input_is_logged_as_client_closed(self):
        self.write("Tolvex.eng", "[OPTIONS]\nLogfile=on\n")
        rc, lines = self.run_tolvex("uci\n")
        self.assertEqual(rc, 0)
        self.assertIn(": -- Client closed connection. Code: 109\r\n", self.read("Tolvex.log"))

    def test_position_and_stop_without_engine(self):
        rc, lines = self.run_tolvex(
            "setoption name AlwaysMoveOnStop value true\n"
            "position startpos moves e2e4 e7e5\nstop\n"
            "position startpos moves e2e4 e7e9 e7e5\nstop\n"
            "position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1\nstop\n"
            "setoption name AlwaysMoveOnStop value false\nstop\nquit\n")
        self.assertEqual(rc, 0)
        self.assertEqual(len(lines), 4)
        self.assertRegex(lines[0], r"^bestmove [a-h][1-8][a-h][1-8]$")
        # A position with a move that is not legal has no move to give.
        self.assertEqual(lines[1:3], ["info string No best move: the position's move e7e9 is illegal",
                                      "bestmove 0000"])
        self.assertEqual(lines[3], "bestmove 0000")  # mate: UCI's null move


if __name__ == "__main__":
    TOLVEX = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
