#!/usr/bin/env python3
"""tolvex with real peers from Debian's packages: fairymax and phalanx as
its xboard engine, and polyglot as a UCI client of tolvex. The moves that
come back are checked with engtool, which replays them with the engine
library's own legality rules.

Usage: real_peers_test.py TOLVEX ENGTOOL"""
import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tolvex_driver import Polyglot, Tolvex, process_state  # noqa: E402

TOLVEX = None
ENGTOOL = None
FAIRYMAX = "/usr/games/fairymax"
PHALANX = "/usr/games/phalanx"
POLYGLOT = "/usr/games/polyglot"
MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"


def children(pid):
    """Process ids of the children of a process (all its threads)."""
    out = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                out += [int(x) for x in f.read().split()]
        except FileNotFoundError:
            pass
    return out


def legal_game(moves, start="startpos"):
    """Whether the coordinate moves form a legal game from the start position."""
    p = subprocess.run([ENGTOOL, "san", start, *moves], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=20)
    return p.returncode == 0


class OwnEngines:
    """Runs a test case's check with velmorx -x and with velmor-shell -x as
    tolvex's engine, each named by its environment variable."""

    def own_program(self, variable):
        path = os.environ.get(variable, "")
        if not os.path.exists(path):
            self.skipTest("no program named in " + variable)
        return path + " -x"

    def test_velmorx(self):
        self.check(self.own_program("VELMORX"))

    def test_velmor_shell(self):
        self.check(self.own_program("VELMOR_SHELL"))

    def plays_on(self, t, asked, timeout=10, settle=0):
        """The engine still plays the next legal position, and each of the
        searches asked before it had one answer (counted once the engine is
        ready, and settle seconds later)."""
        t.send("position startpos moves e2e4")
        t.send("go movetime 300")
        line = t.expect("bestmove .*", timeout=timeout)
        best = re.fullmatch(r"bestmove (%s)( ponder %s)?" % (MOVE, MOVE), line).group(1)
        self.assertTrue(legal_game(["e2e4", best]), best)
        t.send("isready")
        t.expect("readyok")
        if settle:
            t.drain(settle)
        self.assertEqual(sum(1 for l in t.seen if l.startswith("bestmove")), asked + 1)


class RealEngines(unittest.TestCase):
    def play(self, program, options=None):
        t = Tolvex(TOLVEX, program=program, options=options)
        self.addCleanup(t.close)
        t.handshake()
        engine = children(t.proc.pid)
        self.assertEqual(len(engine), 1)
        engine = engine[0]
        # The engine plays both sides for a few moves, on the clock.
        moves = []
        for ply in range(4):
            t.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
            t.send("go wtime 3000 btime 3000 winc 100 binc 100")
            line = t.expect("bestmove .*", timeout=8)
            moves.append(re.fullmatch(r"bestmove (%s)( ponder %s)?" % (MOVE, MOVE), line).group(1))
        self.assertTrue(legal_game(moves), moves)
        # An analysis is stopped with a legal best move.
        t.send("position startpos moves " + " ".join(moves))
        t.send("go infinite")
        time.sleep(0.5)
        t.send("stop")
        line = t.expect("bestmove .*", timeout=12)
        best = re.fullmatch(r"bestmove (%s).*" % MOVE, line).group(1)
        self.assertTrue(legal_game(moves + [best]), moves + [best])
        # A search stopped early still answers with a legal move.
        t.send("go wtime 60000 btime 60000")
        time.sleep(0.3)
        t.send("stop")
        line = t.expect("bestmove .*", timeout=12)
        self.assertTrue(legal_game(moves + [re.fullmatch(r"bestmove (%s).*" % MOVE, line).group(1)]))
        self.assertEqual(t.quit(), 0)
        for _ in range(100):
            if process_state(engine) is None:
                break
            time.sleep(0.02)
        self.assertIsNone(process_state(engine))
        return t

    @unittest.skipUnless(os.path.exists(FAIRYMAX), "fairymax is not installed")
    def test_fairymax(self):
        self.play(FAIRYMAX)

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx(self):
        self.play(PHALANX)

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx_depth_search(self):
        # phalanx knows no "sd" and answers it "Illegal move: sd 3", then
        # searches on: its move is the best move, not the null move.
        t = Tolvex(TOLVEX, program=PHALANX)
        self.addCleanup(t.close)
        t.handshake()
        t.send("position startpos moves e2e4")
        t.send("go depth 3 wtime 2000 btime 2000")
        line = t.expect("bestmove .*", timeout=10)
        best = re.fullmatch(r"bestmove (%s).*" % MOVE, line).group(1)
        self.assertTrue(legal_game(["e2e4", best]), best)
        t.send("isready")
        t.expect("readyok")
        self.assertEqual([l for l in t.seen if l.startswith("bestmove")], [line])
        log = t.log()
        self.assertIn("Illegal move: sd 3", log)
        self.assertIn("The engine refused a command; ignored.", log)
        self.assertNotIn("The engine refused a move.", log)
        self.assertEqual(t.quit(), 0)

    @unittest.skipUnless(os.path.exists(FAIRYMAX), "fairymax is not installed")
    def test_fairymax_without_castling_rights(self):
        # fairymax takes positions in edit mode, which cannot say "no
        # castling": it castles, is set up again, and the "go" still ends
        # with one best move (a legal one, or the null move).
        t = Tolvex(TOLVEX, program=FAIRYMAX)
        self.addCleanup(t.close)
        t.handshake()
        fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1"
        t.send("position fen " + fen)
        t.send("go movetime 1000")
        line = t.expect("bestmove .*", timeout=10)
        best = re.fullmatch(r"bestmove (%s|0000).*" % MOVE, line).group(1)
        if best != "0000":
            self.assertTrue(legal_game([best], fen), best)
            self.assertNotIn(best, ("e1g1", "e1c1"))
        t.send("stop")
        t.send("isready")
        t.expect("readyok")
        self.assertEqual([l for l in t.seen if l.startswith("bestmove")], [line])
        self.assertEqual(t.quit(), 0)

    @unittest.skipUnless(os.path.exists(FAIRYMAX), "fairymax is not installed")
    def test_fairymax_depth_and_clock_searches_to_mate(self):
        # A clock search after a depth-limited one, in positions with a mate
        # to find: each is answered, and the mated side gets the null move.
        t = Tolvex(TOLVEX, program=FAIRYMAX)
        self.addCleanup(t.close)
        t.handshake()
        # Each game: a depth search, then a clock search where the mate is
        # (generous clocks: fairymax stops once it has seen the mate); should
        # the busy machine cut that search short, deeper searches end the game.
        t.send("position startpos")
        t.send("go depth 3")
        t.expect("bestmove .*", timeout=15)
        games = (("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", ["go wtime 60000 btime 60000"]),
                 ("k7/8/2K5/8/8/8/8/1Q6 b - - 0 1", ["go depth 3", "go wtime 60000 btime 60000"]))
        for fen, searches in games:
            moves = []
            for ply in range(20):
                t.send("position fen %s moves %s" % (fen, " ".join(moves)))
                t.send(searches[ply] if ply < len(searches) else "go depth 6")
                line = t.expect("bestmove .*", timeout=30)
                if line == "bestmove 0000":
                    break
                moves.append(re.fullmatch(r"bestmove (%s)( ponder %s)?" % (MOVE, MOVE), line).group(1))
            self.assertEqual(line, "bestmove 0000", (fen, moves))
            self.assertTrue(legal_game(moves, fen), (fen, moves))
        self.assertEqual(t.quit(), 0)


class MoveLimits(unittest.TestCase):
    """movetime and nodes with real engines: fairymax, and velmorx (named by VELMORX)."""

    def check(self, program):
        t = Tolvex(TOLVEX, program=program)
        self.addCleanup(t.close)
        t.handshake()
        # Answers come within the limit plus 100 ms; on a machine with more
        # runnable work than processors, plus 300 ms.
        margin = 300 if os.getloadavg()[0] > os.cpu_count() else 100
        for ms in (200, 500, 1500):
            # The best of five tries, so that a busy machine does not decide.
            best = None
            for _ in range(5):
                t.send("position startpos moves e2e4")
                began = time.time()
                t.send("go movetime %d" % ms)
                t.expect("bestmove %s.*" % MOVE, timeout=10)
                took = (time.time() - began) * 1000
                best = took if best is None else min(best, took)
                if best <= ms + margin:
                    break
            self.assertLessEqual(best, ms + margin, (program, ms))
        t.send("position startpos")
        began = time.time()
        t.send("go nodes 20000")
        t.expect("info string .*node limit.*")
        t.expect("bestmove %s.*" % MOVE, timeout=10)
        self.assertLess(time.time() - began, 5)
        self.assertEqual(t.quit(), 0)

    @unittest.skipUnless(os.path.exists(FAIRYMAX), "fairymax is not installed")
    def test_fairymax(self):
        self.check(FAIRYMAX)

    def test_velmorx(self):
        velmorx = os.environ.get("VELMORX", "")
        if not os.path.exists(velmorx):
            self.skipTest("no velmorx named in VELMORX")
        self.check(velmorx + " -x")


def illegal(move):
    """tolvex's reason for a position whose move is not a legal move in turn."""
    return "the position's move %s is illegal" % move


class GuiIllegalMove(OwnEngines, unittest.TestCase):
    """A position whose moves hold one that is not a legal move in turn is
    answered with the null move and that move named, whatever the engine: a
    move that cannot be read at all, one from an empty square, one of the
    side not to move, one that breaks the rules. Nothing of that position is
    sent (an engine that takes SAN, as velmorx and velmor-shell do, could not
    be told the move, and searched the position without it; a move dropped
    made the engine move for the wrong side), and the engine is not blamed.
    So is a position without exactly one king of each side, with what is
    wrong with its kings: no game is over there, and an engine may crash on
    it (phalanx does on a lone black king against a rook). A ponder search
    is answered at "ponderhit" or "stop". velmorx and velmor-shell are named
    by VELMORX and VELMOR_SHELL."""

    # position command, the commands that ask for the best move, the reason given
    CASES = (
        ("startpos moves e2e5", ("go movetime 300",), illegal("e2e5")),
        ("startpos moves e7e5", ("go wtime 3000 btime 3000",), illegal("e7e5")),  # Black's pawn, White to move
        ("startpos moves e1g1", ("go depth 3",), illegal("e1g1")),               # castling through own pieces
        ("startpos moves e2e4 e7e5 g1g3", ("go movetime 300",), illegal("g1g3")),
        ("fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", ("go movetime 300",), illegal("a7a8")),  # no promotion
        ("startpos moves d2d4 d7d5 d4d5", ("go infinite",), illegal("d4d5")),
        # Moves the position command cannot read: from an empty square, not a move at all.
        ("startpos moves e2e4 e7e5 e3e4", ("go movetime 300",), illegal("e3e4")),
        ("startpos moves e2e4 e2e4", ("go wtime 3000 btime 3000",), illegal("e2e4")),  # the same move twice
        ("startpos moves e2e4 e3e5 d2d4", ("go movetime 300",), illegal("e3e5")),
        ("startpos moves e2e4 zz99", ("go depth 3",), illegal("zz99")),
        ("startpos moves e2e4 0000 d2d4", ("go movetime 300",), illegal("0000")),
        ("startpos moves e2e4 e7e5x", ("go movetime 300",), illegal("e7e5x")),
        ("startpos moves e2e4 e7e9 e7e5", ("go infinite",), illegal("e7e9")),
        # The first move that is not legal is named, readable or not.
        ("startpos moves e2e4 d7d5 e2e5 zz99", ("go movetime 300",), illegal("e2e5")),
        # Pondering: the answer comes at the ponder hit, or at "stop".
        ("startpos moves e2e4 d7d5 e2e5", ("go ponder", "ponderhit"), illegal("e2e5")),
        ("startpos moves e2e4 d7d5 e3e4", ("go ponder wtime 3000 btime 3000", "ponderhit"), illegal("e3e4")),
        ("startpos moves e2e4 zz99", ("go ponder", "stop"), illegal("zz99")),
        # Not one king of each side, the side to move's named first: the empty
        # board, a lone king of the side not to move, a side whose only piece
        # cannot move, a king missing on the side not to move, two kings.
        ("fen 8/8/8/8/8/8/8/8 w - - 0 1", ("go movetime 300",), "the position has no white king and no black king"),
        ("fen 8/8/8/8/8/8/8/8 b - - 0 1", ("go infinite",), "the position has no black king and no white king"),
        ("fen 8/8/8/8/8/8/8/4k3 w - - 0 1", ("go ponder", "ponderhit"), "the position has no white king"),
        ("fen 8/8/8/8/8/p7/P7/k7 w - - 0 1", ("go ponder", "stop"), "the position has no white king"),
        ("fen 4k3/8/8/8/8/8/8/R7 b - - 0 1", ("go movetime 500",), "the position has no white king"),
        ("fen 4k3/8/8/8/8/8/8/R7 w - - 0 1", ("go wtime 3000 btime 3000",), "the position has no white king"),
        ("fen 8/8/8/8/8/8/8/R3K3 w - - 0 1 moves a1a2", ("go depth 3",), "the position has no black king"),
        ("fen 4k3/8/8/8/8/8/8/4K2k w - - 0 1 moves e1d1", ("go wtime 60000 btime 60000",),
         "the position has two black kings"),
        ("fen 4k3/8/8/8/8/8/8/K3K2K w - - 0 1", ("go ponder", "ponderhit"), "the position has 3 white kings"),
        ("fen k7/8/8/8/8/8/8/K6k b - - 0 1", ("go ponder", "stop"), "the position has two black kings"),
    )

    def check(self, program):
        t = Tolvex(TOLVEX, program=program)
        self.addCleanup(t.close)
        t.handshake()
        for position, commands, reason in self.CASES:
            t.send("position " + position)
            for command in commands:
                t.send(command)
            t.expect("info string No best move: " + reason, timeout=10)
            t.expect("bestmove 0000", timeout=5)
        self.plays_on(t, len(self.CASES))
        log = t.log()
        self.assertNotIn("out of step", log)
        # Nothing was sent to the engine from each position command to its answer.
        end = 0
        for position, _, _ in self.CASES:
            begin = log.index(": C> position " + position + "\r\n", end)
            end = log.index(": C< bestmove 0000\r\n", begin)
            self.assertNotIn(": S< ", log[begin:end], position)
        self.assertEqual(t.quit(), 0)

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx(self):
        self.check(PHALANX)

    @unittest.skipUnless(os.path.exists(FAIRYMAX), "fairymax is not installed")
    def test_fairymax(self):
        self.check(FAIRYMAX)


class RefusedPosition(OwnEngines, unittest.TestCase):
    """A position the engine refuses ("tellusererror Illegal position") is
    answered with the null move and the engine's reason, at go, at the ponder
    hit and for an analysis; no line of the search the engine then runs on a
    position of its own reaches the GUI, and its move answers no later
    search. velmorx and velmor-shell refuse these positions; phalanx takes
    them (it refuses only FEN text it cannot read, and tolvex writes every
    FEN itself), and its own answer stands."""

    # position command, the commands that ask for the best move
    CASES = (
        ("fen 8/8/8/8/8/8/8/Kk6 w - - 0 1", ("go movetime 300",)),
        ("fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 moves e1d1", ("go wtime 60000 btime 60000",)),  # Black in check
        ("fen 8/8/8/8/8/8/8/Kk6 w - - 0 1", ("go infinite",)),
        ("fen 8/8/8/8/8/8/8/Kk6 w - - 0 1", ("go ponder", "ponderhit")),
    )
    REFUSAL = "info string No best move: the engine refuses the position: Illegal position"

    def check(self, program):
        t = Tolvex(TOLVEX, program=program)
        self.addCleanup(t.close)
        t.handshake()
        for position, commands in self.CASES:
            t.send("position " + position)
            for command in commands:
                t.send(command)
            seen = len(t.seen)
            t.expect("bestmove .*", timeout=10)
            self.assertEqual([l for l in t.seen[seen:] if l != "info depth 1 score cp 1"],
                             [self.REFUSAL, "bestmove 0000"], position)
        self.plays_on(t, len(self.CASES), timeout=15)
        log = t.log()
        self.assertEqual(log.count("The engine refused the position."), len(self.CASES))
        self.assertNotIn("out of step", log)
        self.assertEqual(t.quit(), 0)

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx_takes_the_position(self):
        t = Tolvex(TOLVEX, program=PHALANX)
        self.addCleanup(t.close)
        t.handshake()
        t.send("position " + self.CASES[0][0])
        t.send("go movetime 300")
        # The white king's move, phalanx's own answer.
        t.expect("bestmove a1[a-h][1-8].*", timeout=10)
        self.assertEqual([l for l in t.seen if "refuses" in l], [])
        self.assertNotIn("The engine refused the position.", t.log())
        self.assertEqual(t.quit(), 0)


class EngineRecordFull(OwnEngines, unittest.TestCase):
    """velmorx and velmor-shell keep 599 half-moves; each move past them is
    answered "Error (game too long): <move>" and "resign". A search of a
    longer game is answered once, with the null move and the engine's error
    line, whenever the GUI asks for its move (go, ponderhit, an analysis);
    none of the engine's hundreds of error lines and resignations reaches
    the GUI (no "info string resign", no best move the engine never
    searched, no second answer), and the engine plays the next position."""

    SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
    QUEENSIDE = ["b1c3", "b8c6", "c3b1", "c6b8"]
    # the moves, the commands that ask for the best move, the 600th move as the engine was sent it
    CASES = (
        (SHUFFLE * 175, ("go movetime 500",), "Ng8"),
        (QUEENSIDE * 175 + ["b1c3"], ("go wtime 60000 btime 60000",), "Nb8"),
        (SHUFFLE * 175, ("go movetime 500",), "Ng8"),  # the same again: set up afresh, refused again
        (SHUFFLE * 150, ("go infinite",), "Ng8"),
        (SHUFFLE * 256, ("go ponder", "ponderhit"), "Ng8"),  # the most the GUI game keeps
    )
    REFUSAL = "info string No best move: the engine refuses the position: Error (game too long): "

    def check(self, program):
        t = Tolvex(TOLVEX, program=program)
        self.addCleanup(t.close)
        t.handshake()
        for moves, commands, named in self.CASES:
            t.send("position startpos moves " + " ".join(moves))
            seen = len(t.seen)
            for command in commands:
                t.send(command)
            t.expect("bestmove .*", timeout=15)
            self.assertEqual([l for l in t.seen[seen:] if l != "info depth 1 score cp 1"],
                             [self.REFUSAL + named, "bestmove 0000"], (len(moves), commands))
        self.plays_on(t, len(self.CASES), timeout=15, settle=0.5)
        self.assertEqual([l for l in t.seen if l.startswith("info string")],
                         [self.REFUSAL + named for _, _, named in self.CASES])
        log = t.log()
        self.assertEqual(log.count("The engine refused the position."), len(self.CASES))
        self.assertGreater(log.count(": S> resign\r\n"), 100 * len(self.CASES))
        self.assertNotIn("out of step", log)
        self.assertEqual(t.quit(), 0)


class EngineKilled(OwnEngines, unittest.TestCase):
    """An engine killed while it analyses (a crash ends it the same way):
    tolvex tells the GUI that the engine ended and by which signal, and ends
    at once with a failing exit code, its log saying the engine's output
    closed."""

    def check(self, program):
        t = Tolvex(TOLVEX, program=program)
        self.addCleanup(t.close)
        t.handshake()
        engine = children(t.proc.pid)
        self.assertEqual(len(engine), 1)
        t.send("position startpos moves e2e4")
        t.send("go infinite")
        t.expect("info depth 1 score cp 1")
        time.sleep(0.5)
        os.kill(engine[0], signal.SIGKILL)
        t.expect(r"info string The engine ended by itself: signal 9 \(.+\)", timeout=5)
        self.assertEqual(t.wait(5), 1)
        self.assertIn("-- Server closed connection. Code: ", t.log())

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx(self):
        self.check(PHALANX)


class QuitSignalAtStart(OwnEngines, unittest.TestCase):
    """A quit signal while the engine starts (the first "isready" waits out
    its start-up time) ends tolvex once the engine has ended: the engine is
    told "quit" and nothing more, and no wait of the start goes on. A typed
    "quit" is read only once "isready" is answered, so the signal is never
    slower than it."""

    # The engine's start-up time: tolvex waited all of it, and then the
    # feature wait, before it ended.
    START_S = 4
    # How long tolvex may take to end once the engine has (a busy machine
    # and a sanitizer build included).
    AFTER_ENGINE_S = 2.0

    def check(self, program):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sig=sig.name):
                t = Tolvex(TOLVEX, program=program, options={"StartTime": str(self.START_S)})
                self.addCleanup(t.close)
                t.send("uci")
                t.expect("uciok")
                t.send("isready")
                deadline = time.time() + 10
                while not children(t.proc.pid) and time.time() < deadline:
                    time.sleep(0.01)
                engine = children(t.proc.pid)
                self.assertEqual(len(engine), 1)
                time.sleep(0.3)
                t.proc.send_signal(sig)
                # The engine ends when it can (quit, or the signal itself);
                # tolvex follows it.
                engine_gone = None
                deadline = time.time() + 30
                while t.proc.poll() is None and time.time() < deadline:
                    if engine_gone is None and process_state(engine[0]) in (None, "Z"):
                        engine_gone = time.time()
                    time.sleep(0.01)
                ended = time.time()
                self.assertEqual(t.wait(1), 0)
                self.assertIsNone(process_state(engine[0]))
                if engine_gone is None:
                    engine_gone = ended
                self.assertLess(ended - engine_gone, self.AFTER_ENGINE_S,
                                "%s: tolvex ended %.2f s after its engine" % (sig.name, ended - engine_gone))
                log = t.log()
                self.assertIn("-- Quit signal: quitting.", log)
                self.assertIn("S< quit", log)
                self.assertNotIn("S< xboard", log)
                t.close()

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx(self):
        self.check(PHALANX)


class QuitWithAnOutputNobodyReads(OwnEngines, unittest.TestCase):
    """A GUI that reads nothing more once tolvex is ready, while the engine
    analyses on: tolvex's output pipe fills, and its writes to the GUI wait.
    A quit signal, a typed "quit", and "stop" followed by "quit" (the best
    move of the stop waits on the pipe too) still end tolvex and its engine,
    as soon as the engine has taken its quit: what the GUI does not take
    then is dropped."""

    # How tolvex is told to quit: a signal, or the lines sent in turn.
    QUITS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, ("quit",), ("stop", "quit"))
    # The capacity of tolvex's output pipe, the least a pipe has.
    PIPE_BYTES = 4096
    # How long the engine's analysis may take until a write to the GUI
    # waits, and tolvex and its engine to end once told (a busy machine and
    # a sanitizer build included).
    FILL_S = 120
    END_S = 15

    def check(self, program):
        for how in self.QUITS:
            with self.subTest(quit=how):
                self.quit_with_a_full_output(program, how)

    @staticmethod
    def gui_write_waits(t, out):
        """Whether a write of tolvex to the GUI waits: its output pipe holds
        less than its log says it sent after "readyok", and takes nothing
        more for half a second."""
        def held():
            return int.from_bytes(fcntl.ioctl(out, termios.FIONREAD, b"\0\0\0\0"), "little")
        log = t.log()
        after = log[log.index(": C< readyok\r\n"):].split("\r\n")[1:]
        sent = sum(len(line.split(": C< ", 1)[1]) + 1 for line in after if ": C< " in line)
        before = held()
        if sent <= before:
            return False
        time.sleep(0.5)
        return held() == before

    def quit_with_a_full_output(self, program, how):
        out, into = os.pipe()
        self.addCleanup(os.close, out)
        fcntl.fcntl(into, getattr(fcntl, "F_SETPIPE_SZ", 1031), self.PIPE_BYTES)
        t = Tolvex(TOLVEX, program=program, output=into)
        os.close(into)
        self.addCleanup(t.close)
        t.send("uci")
        t.send("isready")
        said = b""
        deadline = time.time() + 20
        while not said.endswith(b"\nreadyok\n"):
            left = deadline - time.time()
            self.assertGreater(left, 0, "no readyok: %r" % said[-200:])
            if select.select([out], [], [], left)[0]:
                chunk = os.read(out, 65536)
                self.assertTrue(chunk, "tolvex ended: %r" % said[-200:])
                said += chunk
        engine = children(t.proc.pid)
        self.assertEqual(len(engine), 1)
        t.send("position startpos")
        t.send("go infinite")
        # From here on nobody reads.
        deadline = time.time() + self.FILL_S
        while not self.gui_write_waits(t, out):
            self.assertIsNone(t.proc.poll(), "tolvex ended before its output was full")
            self.assertLess(time.time(), deadline, "no write waited within %d s" % self.FILL_S)
            time.sleep(0.1)
        if isinstance(how, tuple):
            for line in how:
                t.send(line)
                time.sleep(0.5)
        else:
            t.proc.send_signal(how)
        self.assertEqual(t.wait(self.END_S), 0)
        for _ in range(100):
            if process_state(engine[0]) is None:
                break
            time.sleep(0.05)
        self.assertIsNone(process_state(engine[0]), "the engine runs on")
        self.assertIn("-- Quitting: the GUI takes nothing more; what it does not take is dropped.", t.log())
        t.close()

    @unittest.skipUnless(os.path.exists(PHALANX), "phalanx is not installed")
    def test_phalanx(self):
        self.check(PHALANX + " -l- -b-")


class PolyglotClient(unittest.TestCase):
    @unittest.skipUnless(os.path.exists(POLYGLOT) and os.path.exists(FAIRYMAX), "polyglot or fairymax missing")
    def test_polyglot_drives_tolvex_driving_fairymax(self):
        folder = tempfile.mkdtemp(prefix="tolvex_polyglot_")
        self.addCleanup(shutil.rmtree, folder, True)
        pg = Polyglot(POLYGLOT, TOLVEX, folder,
                      "[ENGINE]\nName=Fairy-Max via Tolvex\n[OPTIONS]\nProgram=%s\nStartTime=0\nLogfile=true\n"
                      % FAIRYMAX)
        p = pg.proc
        self.addCleanup(lambda: p.poll() is None and p.kill())
        send = pg.send

        def expect(pattern, timeout):
            m = pg.read_until(pattern, timeout)
            if m:
                return m
            self.fail("no %r from polyglot; got %r" % (pattern, pg.lines[-20:]))

        send("xboard")
        send("protover 2")
        expect(r"feature .*done=1.*", 15)
        send("new")
        send("st 1")
        moves = []
        for ply in range(6):
            send("go")
            moves.append(expect(r"move (%s)" % MOVE, 15).group(1))
            send("force")
        self.assertTrue(legal_game(moves), moves)
        send("quit")
        self.assertEqual(p.wait(timeout=15), 0)
        with open(os.path.join(folder, "Tolvex.log"), newline="") as f:
            log = f.read()
        self.assertIn("C> uci", log)
        self.assertEqual(log.count("C< bestmove"), 6)


if __name__ == "__main__":
    TOLVEX = os.path.abspath(sys.argv.pop(1))
    ENGTOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
