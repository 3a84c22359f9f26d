#!/usr/bin/env python3
"""tolvex with a scripted xboard engine: the exact xboard commands of the
start sequence, of go with clocks, of moves, ponder, analysis and stop, and
the UCI lines made from the engine's output."""
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tolvex_driver import Tolvex, cpu_ticks, nice_of, process_state, runnable_ns, thread_count  # noqa: E402

TOLVEX = None

START = ["xboard", "protover 2", "new", "level 0 5 0", "post", "hard", "accepted done"]


def log_stamp(t, text):
    """The time stamp (ms) of the first log line of tolvex t that holds text after its stamp."""
    for line in t.log().splitlines():
        stamp, sep, rest = line.partition(": ")
        if sep and rest == text:
            seconds, _, ms = stamp.partition(".")
            return int(seconds) * 1000 + int(ms)
    raise AssertionError("%r is not in the log" % text)


class EngineCase(unittest.TestCase):
    def start(self, script, **kw):
        t = Tolvex(TOLVEX, script=script, **kw)
        self.addCleanup(t.close)
        return t

    def after_start(self, t):
        """What the engine received after its start sequence (up to its done=1)."""
        lines = t.engine_lines()
        self.assertIn("accepted done", lines)
        return lines[lines.index("accepted done") + 1:]

    def analyse_and_stop(self, t, moves, sent):
        """An analysis of the start position after moves, stopped once the
        engine has shown a line: the engine got the lines sent and "exit"."""
        mark = len(t.engine_lines())
        t.send("position startpos moves " + moves)
        t.send("go infinite")
        t.expect("info depth 1 score cp 10 .*")
        t.send("stop")
        t.expect("bestmove .*")
        t.wait_engine("exit", start=mark)
        self.assertEqual(t.engine_lines()[mark:], sent + ["exit"], moves)


class EngineProtocolTest(EngineCase):
    def test_start_sequence_features_and_early_ready(self):
        t = self.start({"protover": ['feature reuse=0 myname="Two   Words" done=0', "@sleep 0.3",
                                     'feature option="Style -combo a /// b" ping=1 done=1']},
                       options={"InitString": "st 3", "Hash": "16", "HashCommand": "memory",
                                "HashFormula": "HASH*2", "InitTime": "10"},
                       extras="Depth=sd|spin|5|1|99")
        t.send("uci")
        t.expect("uciok")
        t.send("setoption name Depth value 7")
        began = time.time()
        t.send("isready")
        t.expect("readyok", timeout=20)
        # done=1 ends the wait long before InitTime.
        self.assertLess(time.time() - began, 8.0)
        t.wait_engine("accepted done", start=12)
        self.assertEqual(t.engine_lines(), [
            "xboard", "protover 2", "new", "level 0 5 0", "st 3", "post", "memory 32", "hard", "sd 7",
            "rejected reuse", "accepted myname", "accepted done", "accepted option", "accepted ping",
            "accepted done"])
        t.send("uci")
        t.expect("id name Two Words")
        self.assertEqual(t.quit(), 0)

    def test_game_go_moves_ponder_and_ponderhit(self):
        t = self.start({"rules": [
            ["go", ["7 -35 250 12345 e2e4 e7e5 g1f3", "move e2e4"], "once"],
            ["e7e5", ["5 20 100 5000 g1f3 b8c6 f1b5", "move g1f3"]],
            ["b8c6", ["move f1b5"]],
        ]})
        t.handshake()
        # A fresh engine: full set-up, the level, the clocks, the colour and go.
        t.send("position startpos")
        t.send("go wtime 300000 btime 300000 winc 2000 binc 2000")
        t.expect("info depth 1 score cp 1")
        t.expect("info depth 7 score cp -35 time 2500 nodes 12345 nps 4938 pv e2e4 e7e5 g1f3")
        t.expect("bestmove e2e4 ponder e7e5")
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 5 2", "time 30000", "otim 30000",
                                               "white", "go"])
        # The engine has played e2e4: only the clocks and the reply are sent.
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5")
        t.send("go wtime 290000 btime 295000 winc 2000 binc 2000")
        t.expect("info depth 1 score cp 1")
        t.expect("info depth 5 score cp 20 time 1000 nodes 5000 nps 5000 pv g1f3 b8c6 f1b5")
        t.expect("bestmove g1f3 ponder b8c6")
        self.assertEqual(t.engine_lines()[mark:], ["time 29000", "otim 29500", "e7e5"])
        # Pondering tells the engine nothing; the hit sends the clocks and the ponder move.
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5 g1f3 b8c6")
        t.send("go ponder wtime 280000 btime 290000 winc 2000 binc 2000")
        t.expect("info depth 1 score cp 1")
        self.assertEqual(t.drain(0.3), [])
        self.assertEqual(t.engine_lines()[mark:], [])
        seen = len(t.seen)
        t.send("ponderhit")
        t.expect("bestmove f1b5")
        self.assertEqual(t.seen[seen:], ["bestmove f1b5"])  # no second "info depth 1" line
        got = t.engine_lines()[mark:]
        self.assertEqual(got[0], "time 28000")
        self.assertRegex(got[1], r"^otim 29[12]\d\d$")  # the opponent's clock ran, plus the increment
        self.assertEqual(got[2:], ["b8c6"])
        self.assertEqual(t.quit(), 0)

    def test_analysis_stop_and_thinking_stop(self):
        t = self.start({"rules": [
            ["analyze", ["1 10 0 100 d2d4"]],
            ["go", []],
            [r"\?", ["move d7d5"]],
        ]})
        t.handshake()
        t.send("position startpos")
        t.send("go infinite")
        t.expect("info depth 1 score cp 10 time 0 nodes 100 nps 100000 pv d2d4")
        t.send("stop")
        t.expect("bestmove d2d4")
        t.wait_engine("exit")
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "analyze", "exit"])
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4")
        t.send("go wtime 1000 btime 1000")
        t.wait_engine("go", start=mark)
        began = time.time()
        t.send("stop")
        t.expect("bestmove d7d5", timeout=10)
        # The engine's answer to "?", long before the adapter would answer itself.
        self.assertLess(time.time() - began, 8.0)
        self.assertEqual(t.engine_lines()[mark:], ["new", "post", "hard", "level 0 0:01 0", "force", "e2e4",
                                                   "time 100", "otim 100", "black", "go", "?"])
        # Idle: "stop" says nothing unless AlwaysMoveOnStop is set.
        t.send("stop")
        self.assertEqual(t.drain(0.3), [])
        t.send("setoption name AlwaysMoveOnStop value true")
        t.send("stop")
        t.expect("bestmove [a-h][1-8][a-h][1-8]")
        self.assertEqual(t.quit(), 0)

    def test_game_search_after_an_analysis_starts_the_engine_itself(self):
        # After "exit" an engine may stay in force mode: the move alone would not start it.
        t = self.start({"rules": [["go", ["move e2e4"], "once"], ["analyze", ["1 10 0 100 e7e5"]],
                                  ["go", ["move g8f6"]], ["d2d4", ["move b8c6"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove e2e4")
        for moves, sent in (("e2e4", ["analyze"]), ("e2e4 e7e5", ["force", "e7e5", "analyze"])):
            self.analyse_and_stop(t, moves, sent)
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5 b1c3")
        t.send("go wtime 59000 btime 59000")
        t.expect("bestmove g8f6")
        self.assertEqual(t.engine_lines()[mark:], ["force", "b1c3", "time 5900", "otim 5900", "black", "go"])
        # Having played, the engine answers a move by itself again.
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5 b1c3 g8f6 d2d4")
        t.send("go wtime 58000 btime 58000")
        t.expect("bestmove b8c6")
        self.assertEqual(t.engine_lines()[mark:], ["time 5800", "otim 5800", "d2d4"])
        self.assertEqual(t.quit(), 0)

    def test_analysis_steps_back_with_undo_and_forward_with_moves(self):
        t = self.start({"rules": [["analyze", ["1 10 0 100 a7a6"]]]})
        t.handshake()
        t.wait_engine("accepted done")
        steps = [("e2e4 e7e5 g1f3", ["new", "post", "hard", "force", "e2e4", "e7e5", "g1f3", "analyze"]),
                 ("e2e4", ["force", "undo", "undo", "analyze"]),
                 ("e2e4 d7d5", ["force", "d7d5", "analyze"]),
                 # Another game: set up afresh.
                 ("d2d4", ["new", "post", "hard", "force", "d2d4", "analyze"])]
        for moves, sent in steps:
            self.analyse_and_stop(t, moves, sent)
        self.assertEqual(t.quit(), 0)

    def test_opponent_white_scores_and_thinking_move_ticks(self):
        t = self.start({"rules": [["go", ["5 40 100 1000 e7e5 g1f3", "@sleep 2.5", "move e7e5"]]]},
                       options={"UCI_Opponent": "GM 2700 computer Deep Thought", "WhiteScore": "true",
                                "ShowThinkingMove": "true"})
        t.handshake()
        t.send("position startpos moves e2e4")
        t.send("go wtime 60000 btime 60000")
        # Black is to move: the engine's White score is turned round.
        t.expect("info depth 5 score cp -40 time 1000 nodes 1000 nps 1000 pv e7e5 g1f3")
        t.expect("bestmove e7e5 ponder g1f3", timeout=15)
        got = self.after_start(t)
        self.assertEqual(got[:11], ["new", "post", "hard", "rating 0 2700", "name Deep Thought", "computer",
                                    "level 0 1 0", "force", "e2e4", "time 6000", "otim 6000"])
        self.assertEqual(got[11:13], ["black", "go"])
        # While the engine thinks after its first line, it is asked for its status each second
        # (the engine reads those lines after its move).
        t.wait_engine(r"\.", start=len(START) + 13)
        self.assertEqual(t.quit(), 0)

    def test_level_follows_the_gui_clock_when_the_engine_lags(self):
        for extend, expected in (("Progressive", ["level 0 1 0", "time 40000", "otim 30000", "e7e5"]),
                                 ("Failsafe", ["new", "post", "hard", "level 0 6 0", "force", "e2e4", "e7e5",
                                               "time 40000", "otim 30000", "white", "go"])):
            t = self.start({"rules": [["go", ["move e2e4"]], ["e7e5", ["move g1f3"]]]},
                           options={"LevelExtend": extend})
            t.handshake()
            t.send("position startpos")
            t.send("go wtime 300000 btime 300000")
            t.expect("bestmove e2e4")
            # The GUI's clock is now 100 s ahead of what the engine believes it has.
            mark = len(t.engine_lines())
            t.send("position startpos moves e2e4 e7e5")
            t.send("go wtime 400000 btime 300000")
            t.wait_engine(expected[-1], start=mark)
            self.assertEqual(t.engine_lines()[mark:], expected, extend)
            self.assertEqual(t.quit(), 0)
            t.close()

    def test_infinite_without_analyze_and_depth_limits(self):
        t = self.start({"rules": [["go", ["move e2e4"], "once"], ["e7e5", ["move g1f3"]], ["go", []]]},
                       options={"Analyze": "false"})
        t.handshake()
        t.send("position startpos")
        t.send("go depth 5")
        t.expect("bestmove e2e4")
        # Without clocks the level is a day.
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 1440 0", "sd 5", "white", "go"])
        # The next go without depth lifts the engine's limit with a new game.
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5")
        t.send("go")
        t.expect("bestmove g1f3")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:], ["new", "post", "hard", "level 0 1440 0", "force", "e2e4", "e7e5",
                                                   "white", "go"])
        mark = len(t.engine_lines())
        t.send("position startpos moves d2d4")
        t.send("go infinite")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:], ["new", "post", "hard", "level 1 1440 0", "force", "d2d4",
                                                   "time 864000", "otim 864000", "black", "go"])
        self.assertEqual(t.quit(), 0)

    def test_engine_lines_become_uci_lines(self):
        t = self.start({"rules": [
            ["go", ["3 9995 10 100 e2e4", "3 -9996 10 100 e2e4", "stat01: 150 30000 6 5 20 Nf3",
                    "var:curmov=4 7 x d2d4", "junk line", "move e2e4"], "once"],
            ["go", ["1. ... e7e5"], "once"],
            ["go", ["resign now", "1/2-1/2 {Draw claim}", "resign"], "once"],
            ["go", ["0-1 {Black mates}"], "once"],
            ["go", ["move e2e5"], "once"],
        ]}, options={"MateScore": "10000"})
        t.handshake()
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        t.expect("info depth 1 score cp 1")
        self.assertEqual(t.expect("info depth 3 .*"), "info depth 3 score mate 3 time 100 nodes 100 nps 1000 pv e2e4")
        self.assertEqual(t.expect("info .*"), "info depth 3 score mate -3 time 100 nodes 100 nps 1000 pv e2e4")
        self.assertEqual(t.expect("info .*"),
                         "info time 1500 nodes 30000 nps 20000 depth 6 currmovenumber 15 currmove g1f3")
        self.assertEqual(t.expect("info .*"), "info depth 4 currmovenumber 9 currmove d2d4")
        self.assertEqual(t.expect("bestmove .*"), "bestmove e2e4")
        # A numbered move line is the engine's move.
        t.send("position startpos moves e2e4")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove e7e5")
        # Resignation with White to move: the engine is told 0-1; a claimed draw is only passed on.
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5")
        t.send("go wtime 60000 btime 60000")
        t.expect("info string 1/2-1/2 {Draw claim}")
        t.expect("info string resign")
        t.expect("bestmove [a-h][1-8][a-h][1-8]")
        self.assertNotIn("info string resign now", t.seen)
        t.wait_engine("result 0-1", start=mark)
        # After a resignation only a new set-up asks the engine again.
        t.send("position startpos moves e2e4 e7e5 g1f3")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove [a-h][1-8][a-h][1-8]")
        # A result claim: the engine is told the same result.
        mark = len(t.engine_lines())
        t.send("position startpos moves d2d4")
        t.send("go wtime 60000 btime 60000")
        t.expect("info string 0-1 {Black mates}")
        t.expect("bestmove [a-h][1-8][a-h][1-8]")
        t.wait_engine("result 0-1", start=mark)
        # An illegal move from the engine is no best move: the engine is set up afresh and asked again.
        mark = len(t.engine_lines())
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        t.expect("info depth 1 score cp 1")
        t.wait_engine("go", start=t.wait_engine("go", start=mark) + 1)
        self.assertEqual([l for l in t.drain(0.5) if l.startswith("bestmove")], [])
        self.assertIn("Move discarded, illegal move from engine.", t.log())
        self.assertEqual(t.quit(), 0)

    def test_engine_out_of_step_is_set_up_again_once(self):
        # The edit block cannot say "no castling": the engine castles. It is
        # set up afresh and asked once more; castling again, it gets no
        # second chance and the GUI gets the null move and the reason.
        fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1"
        setup = ["new", "post", "hard", "force", "new", "edit", "#", "Ra1", "Ke1", "Rh1", "Pa2", "Pb2", "Pc2", "Pd2",
                 "Pe2", "Pf2", "Pg2", "Ph2", "c", "Pa7", "Pb7", "Pc7", "Pd7", "Pe7", "Pf7", "Pg7", "Ph7", "Ra8", "Ke8",
                 "Rh8", "c", "c", ".", "level 0 1440 0", "st 1", "white", "go"]
        for script, answer, retried in ((["move e1g1"], "bestmove 0000", ["move e1g1"]),
                                        (["move e1g1"], "bestmove a2a3", ["move a2a3"])):
            t = self.start({"protover": ["feature setboard=0 ping=1 done=1"],
                            "rules": [["go", script, "once"], ["go", retried]]})
            t.handshake()
            t.send("position fen " + fen)
            t.send("go movetime 1000")
            self.assertEqual(t.expect("bestmove .*", timeout=5), answer)
            t.wait_engine("go", start=len(self.after_start(t)))
            got = self.after_start(t)
            self.assertEqual(got[:len(setup)], setup)
            # What the engine still says of its first search comes before the pong.
            self.assertEqual(got[len(setup):], setup[:1] + ["ping 1"] + setup[1:])
            if answer == "bestmove 0000":
                self.assertIn("info string No best move: the engine played the illegal move e1g1", t.seen)
            log = t.log()
            self.assertIn("Edit mode cannot tell the engine this position's castling rights.", log)
            self.assertIn("Move discarded, illegal move from engine.", log)
            # One best move for the "go", whatever "stop" comes after it.
            t.send("stop")
            t.send("isready")
            t.expect("readyok")
            self.assertEqual(len([l for l in t.seen if l.startswith("bestmove")]), 1)
            self.assertEqual(t.quit(), 0)
            t.close()

    def test_stop_answers_an_analysis_the_engine_gave_up(self):
        # A result claim during an analysis leaves the engine idle; "stop" still answers.
        t = self.start({"rules": [["analyze", ["0-1 {Black mates}"]]]})
        t.handshake()
        t.send("position fen 7k/8/8/8/8/8/8/q6K w - - 0 1")
        t.send("go infinite")
        t.expect("info string 0-1 {Black mates}")
        t.send("stop")
        self.assertIn(t.expect("bestmove .*"), ("bestmove h1g2", "bestmove h1h2"))
        self.assertEqual(t.quit(), 0)

    def test_refused_move_sets_the_engine_up_again(self):
        # The engine answers "Illegal move" to the GUI's move: it is set up afresh and searches.
        t = self.start({"rules": [["go", ["move e2e4"], "once"], ["e7e5", ["Illegal move: e7e5"], "once"],
                                  ["go", ["move g1f3"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove e2e4")
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5")
        t.send("go wtime 59000 btime 60000")
        t.expect("bestmove g1f3")
        got = t.engine_lines()[mark:]
        self.assertEqual(got[:3], ["time 5900", "otim 6000", "e7e5"])
        # White's clock has run a little since the "go".
        self.assertRegex(got[10], r"^time 5[89]\d\d$")
        got[10] = "time"
        self.assertEqual(got[3:], ["new", "post", "hard", "level 0 1 0", "force", "e2e4", "e7e5", "time", "otim 6000",
                                   "white", "go"])
        self.assertIn("The engine refused a move.", t.log())
        self.assertEqual(t.quit(), 0)

    def test_refused_command_is_no_refused_move(self):
        # Engines answer a command they do not know the way they refuse a
        # move (phalanx: "Illegal move: sd 3"). Only a refusal that names a
        # move sent is a refused move; the others are logged, and the search
        # goes on to its own best move.
        for refusal in ("Illegal move: sd 3", "Illegal move (unknown command): sd 3", "Illegal move: usermove"):
            t = self.start({"rules": [["sd 3", [refusal]],
                                      ["go", ["@sleep 0.3", "3 5 10 100 d2d4", "move d2d4"], "once"],
                                      ["e7e5", ["Illegal move (not legal here): e7e5"], "once"],
                                      ["go", ["move g1f3"]]]})
            t.handshake()
            t.send("position startpos")
            t.send("go depth 3")
            self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove d2d4", refusal)
            t.send("isready")
            t.expect("readyok")
            self.assertEqual([l for l in t.seen if l.startswith("bestmove")], ["bestmove d2d4"], refusal)
            self.assertEqual(t.engine_lines().count("go"), 1, refusal)
            self.assertIn("The engine refused a command; ignored.", t.log())
            self.assertNotIn("The engine refused a move.", t.log())
            # A refusal naming the move sent, with a reason, still sets the engine up afresh.
            t.send("position startpos moves d2d4 e7e5")
            t.send("go depth 3")
            self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove g1f3", refusal)
            self.assertIn("The engine refused a move.", t.log())
            self.assertEqual(t.engine_lines().count("go"), 2, refusal)
            self.assertEqual(t.quit(), 0)
            t.close()

    def test_refused_position_is_answered_with_the_engines_reason(self):
        # An engine that refuses the position it is set up with searches one
        # of its own: the GUI gets the null move and the engine's reason and
        # no line of that search, the engine is told to move now, and
        # neither the move it then makes nor its pondering after that move
        # (here still under way when the next search is set up) is taken
        # for the next search.
        fen = "8/8/8/8/8/8/8/Kk6 w - - 0 1"
        cases = (  # features, the line that refuses the set-up, the refusal, the reason given
            ("ping=1 done=1", "setboard .*", "tellusererror Illegal position", "Illegal position"),
            ("ping=1 done=1", "setboard .*", "Illegal position: the kings touch", "Illegal position: the kings touch"),
            ("ping=1 done=1", "setboard .*", "Error (bad position): setboard " + fen,
             "Error (bad position): setboard " + fen),
            ("ping=1 done=1", "setboard .*", "Error (unknown command): setboard", "Error (unknown command): setboard"),
            ("setboard=0 ping=1 done=1", r"\.", "Error (illegal position): .", "Error (illegal position): ."),
        )
        for features, setup, refusal, reason in cases:
            with self.subTest(refusal=refusal):
                t = self.start({"protover": ["feature " + features],
                                "rules": [[setup, [refusal]], ["go", ["5 12 10 1000 b1a3 e7e5"], "once"],
                                          [r"\?", ["move b1a3", "@sleep 0.5", "4 20 30 500 e7e5 g1f3"], "once"],
                                          ["go", ["move g1f3"]]]})
                t.handshake()
                t.send("position fen " + fen)
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove .*", timeout=5)
                self.assertEqual(t.seen[-3:], ["info depth 1 score cp 1",
                                               "info string No best move: the engine refuses the position: " + reason,
                                               "bestmove 0000"])
                t.wait_engine(r"\?", start=t.wait_engine("go"))
                # The next search gets its own answer, not the move the refusing engine made.
                t.send("position startpos")
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove .*", timeout=5)
                self.assertEqual(t.seen[-2:], ["info depth 1 score cp 1", "bestmove g1f3"])
                t.send("isready")
                t.expect("readyok")
                self.assertEqual(len([l for l in t.seen if l.startswith("bestmove")]), 2)
                log = t.log()
                self.assertEqual(log.count("The engine refused the position."), 1)
                self.assertIn("Move discarded, stop-move flag set.", log)
                self.assertNotIn("out of step", log)
                self.assertEqual(t.quit(), 0)
                t.close()

    def test_other_errors_are_no_refused_position(self):
        # An error about another command, or an error when no position was
        # set up, or once the engine has played from it, refuses no
        # position: the engine's own moves answer.
        t = self.start({"rules": [["sd 3", ["Error (unknown command): sd 3"]],
                                  ["go", ["move e1f1"], "once"],
                                  ["e8d8", ["tellusererror Book not found", "move f1g1"]],
                                  ["go", ["tellusererror Book not found", "move e2e4"]]]})
        t.handshake()
        t.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1")
        t.send("go depth 3")
        self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove e1f1")
        t.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1f1 e8d8")
        t.send("go depth 3")
        self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove f1g1")
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove e2e4")
        self.assertEqual([l for l in t.seen if "refuses" in l], [])
        self.assertNotIn("The engine refused the position.", t.log())
        self.assertEqual(t.quit(), 0)

    def test_noise_hides_shallow_lines(self):
        t = self.start({"rules": [["go", ["3 10 10 100 e2e4", "6 12 20 400 d2d4 d7d5", "move d2d4"]]]},
                       options={"Noise": "5"})
        t.handshake()
        t.send("position startpos")
        t.send("go movetime 500")
        t.expect("info depth 3 score cp 10 time 100 nodes 100 nps 1000")
        t.expect("info depth 6 score cp 12 time 200 nodes 400 nps 2000 pv d2d4 d7d5")
        t.expect("bestmove d2d4 ponder d7d5")
        # A movetime under a second still gives the engine a second.
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 1440 0", "st 1", "white", "go"])
        self.assertEqual(t.quit(), 0)

    def test_movetime_is_kept_by_the_adapters_timer(self):
        # The engine gets "st 1" for 300 ms, and "?" when the time is up.
        t = self.start({"rules": [["go", []], [r"\?", ["move e2e4"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go movetime 300")
        t.expect("bestmove e2e4", timeout=5)
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 1440 0", "st 1", "white", "go", "?"])
        told = log_stamp(t, "S< ?") - log_stamp(t, "C> go movetime 300")
        self.assertGreaterEqual(told, 250)
        self.assertLess(told, 1000)
        self.assertEqual(t.quit(), 0)

    def test_node_limits(self):
        # Without "nps" the nodes become a time at an assumed speed, and the
        # engine is told to move once it reports that many nodes.
        t = self.start({"rules": [["go", ["5 10 10 30000 e2e4", "6 12 20 2500000 e2e4"]], [r"\?", ["move e2e4"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go nodes 2000000")
        t.expect("info string The engine has no node limit: 2000000 nodes approximated by 2000 ms")
        t.expect("bestmove e2e4", timeout=5)
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 1440 0", "st 2", "white", "go", "?"])
        self.assertNotIn("Move time is up.", t.log())
        self.assertEqual(t.quit(), 0)
        t.close()
        # With "nps" the engine gets a node rate and a time limit whose
        # product is the limit; "new" ends the rate.
        t = self.start({"protover": ["feature nps=1 done=1"],
                        "rules": [["go", ["move e2e4"], "once"], ["e7e5", ["move g1f3"]], ["go", []]]})
        t.handshake()
        t.send("position startpos")
        t.send("go nodes 5000")
        t.expect("bestmove e2e4")
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 1440 0", "st 1", "nps 5000", "white",
                                               "go"])
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5")
        t.send("go nodes 9000 movetime 3000")
        t.expect("bestmove g1f3")
        self.assertEqual(t.engine_lines()[mark:], ["st 3", "nps 3000", "e7e5"])
        self.assertNotIn("info string", " ".join(t.seen))
        mark = len(t.engine_lines())
        t.send("position startpos moves e2e4 e7e5 g1f3 b8c6")
        t.send("go wtime 60000 btime 60000")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:mark + 3], ["new", "post", "hard"])
        self.assertEqual(t.quit(), 0)

    def test_features_usermove_san_colors_and_edit_set_up(self):
        t = self.start({"protover": ["feature usermove=1 san=1 colors=0 setboard=0 done=1"],
                        "rules": [["go", []], [r"\?", ["move a1b1"]]]})
        t.handshake()
        t.send("position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8g8")
        t.send("go")
        t.wait_engine("go")
        self.assertEqual(t.engine_lines()[:11], [
            "xboard", "protover 2", "new", "level 0 5 0", "post", "hard",
            "accepted usermove", "accepted san", "accepted colors", "accepted setboard", "accepted done"])
        self.assertEqual(self.after_start(t), [
            "new", "post", "hard", "force", "new", "force", "usermove a3", "edit", "#", "Ra1", "Ke1", "Rh1", "c",
            "Ra8", "Ke8", "Rh8", "c", ".", "level 0 1440 0", "usermove O-O", "go"])
        mark = len(t.engine_lines())
        t.send("setoption name Edit value edit-castling")
        t.send("position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1")
        t.send("go")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:], [
            "?", "force", "new", "post", "hard", "force", "new", "edit", "#", "Ke1", "Pe5", "c", "Pd5", "Ke8", "c",
            "-w00", "-w000", "-b00", "-b000", "ep d6", "c", ".", "level 0 1440 0", "go"])
        # Moves after that block: the engine is put back in force mode before them.
        mark = len(t.engine_lines())
        t.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves h1h2 e8e7")
        t.send("go")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:], [
            "?", "force", "new", "post", "hard", "force", "new", "edit", "#", "Ke1", "Rh1", "c", "Ke8", "c",
            "+w00", "-w000", "-b00", "-b000", "c", ".", "level 0 1440 0", "force", "usermove Rh2", "usermove Ke7", "go"])
        self.assertEqual(t.quit(timeout=20), 0)

    def test_setboard_engine(self):
        t = self.start({"protover": ["feature setboard=1 done=1"], "rules": [["go", ["move a1a2"]],
                                                                               ["h1h2", ["move e8e7"]]]})
        t.handshake()
        t.send("position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1")
        t.send("go")
        t.expect("bestmove a1a2")
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "force",
                                               "setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1", "level 0 1440 0", "white",
                                               "go"])
        # The GUI's move counters reach the engine.
        mark = len(t.engine_lines())
        t.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 37 60 moves h1h2")
        t.send("go")
        t.expect("bestmove e8e7")
        t.wait_engine("go", start=mark)
        self.assertEqual(t.engine_lines()[mark:], ["new", "post", "hard", "force",
                                                   "setboard 4k3/8/8/8/8/8/8/4K2R w K - 37 60", "level 0 1440 0",
                                                   "h1h2", "black", "go"])
        self.assertEqual(t.quit(), 0)

    def test_every_go_gets_one_best_move(self):
        # Once a search has had its best move, nothing the GUI or the engine
        # does after gives it another: not the engine's resignation after it
        # refused the position (it was told to move now), nor a "ponderhit"
        # after "stop" has answered the ponder search (its position legal or
        # not). The next search gets its own answer.
        refused = "fen 8/8/8/8/8/8/8/Kk6 w - - 0 1"
        cases = (  # name, engine rules, position, the GUI's commands, the answer, tolvex's log line that ends the case
            ("refused, then the engine resigns",
             [["setboard .*", ["tellusererror Illegal position"]], ["go", [], "once"], [r"\?", ["resign"], "once"]],
             refused, ("go wtime 60000 btime 60000",), "bestmove 0000", ": S> resign"),
            ("an illegal ponder position stopped, then ponderhit", [],
             "startpos moves e2e4 d7d5 e3e4", ("go ponder", "stop", "ponderhit"), "bestmove 0000", None),
            ("a ponder search stopped, then ponderhit", [],
             "startpos moves e2e4", ("go ponder wtime 60000 btime 60000", "stop", "ponderhit"), "bestmove a7a6",
             None),
            # Nor is a search left without one: the engine's illegal move
            # cannot be searched again once the GUI has sent another position.
            ("the engine's illegal move after another position", [["go", ["@sleep 1", "move e2e5"], "once"]],
             "startpos", ("go wtime 60000 btime 60000", "position startpos moves d2d4"), "bestmove 0000",
             None),
        )
        for name, rules, position, commands, answer, last in cases:
            with self.subTest(name):
                t = self.start({"rules": rules + [["go", ["move g8f6"]]]})
                t.handshake()
                t.send("position " + position)
                for command in commands:
                    t.send(command)
                self.assertEqual(t.expect("bestmove .*", timeout=5), answer)
                # What the engine still says has been read (in tolvex's log).
                deadline = time.time() + 5
                while last and last not in t.log() and time.time() < deadline:
                    time.sleep(0.02)
                t.send("isready")
                t.expect("readyok")
                t.drain(0.5)  # what the engine may still answer
                self.assertEqual([l for l in t.seen if l.startswith("bestmove")], [answer])
                # The resignation of a search the engine refused is no news for the GUI.
                self.assertNotIn("info string resign", t.seen)
                if "ponderhit" in commands:
                    # Nothing is sent to the engine for the ponder hit.
                    log = t.log()
                    hit = log.index(": C> ponderhit\r\n")
                    self.assertNotIn(": S< ", log[hit:log.index(": C> isready\r\n", hit)])
                    self.assertIn("No ponder search waits for the ponder hit: ignored.", log)
                t.send("position startpos moves d2d4")
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove g8f6", timeout=5)
                t.send("isready")
                t.expect("readyok")
                t.drain(0.5)
                self.assertEqual([l for l in t.seen if l.startswith("bestmove")], [answer, "bestmove g8f6"])
                self.assertEqual(t.quit(), 0)
                t.close()

    def test_moves_the_engine_refuses_answer_the_search_once(self):
        # An engine whose game record is full answers each move past it with
        # an error line that names the move and a resignation, before it has
        # played from the position, whether those lines come before the
        # engine reads "go" or only after. The search is answered once with
        # the null move and the first error; no resignation is passed on or
        # answered with "result", the engine is told to move now (as for
        # any position it refuses), and the next position is set up afresh
        # without waiting for a move from the refused search.
        moves = ["g1f3", "g8f6", "f3g1", "f6g8"] * 30

        def refusals(prefix=""):
            lines = []
            for m in moves:
                lines += ["Error (game too long): " + prefix + m, "resign"]
            return lines

        cases = (  # name, the engine's features, its rules
            ("the errors come after go", "done=1", [["go", refusals(), "once"]]),
            ("the errors come before go", "done=1", [["g1f3", refusals(), "once"], ["go", [], "once"]]),
            ("the moves sent with usermove", "usermove=1 done=1",
             [["usermove g1f3", refusals("usermove "), "once"], ["go", [], "once"]]),
        )
        refusal = "info string No best move: the engine refuses the position: Error (game too long): "
        for name, features, rules in cases:
            with self.subTest(name):
                t = self.start({"protover": ["feature ping=1 " + features], "rules": rules + [["go", ["move g8f6"]]]})
                t.handshake()
                seen = len(t.seen)
                t.send("position startpos moves " + " ".join(moves))
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove .*", timeout=10)
                # Every error and resignation has been read before "isready" is answered.
                deadline = time.time() + 20
                while t.log().count(": S> resign\r\n") < len(moves) and time.time() < deadline:
                    time.sleep(0.05)
                t.send("isready")
                t.expect("readyok")
                t.drain(0.5)
                first = ("usermove " if "usermove=1" in features else "") + "g1f3"
                self.assertEqual(t.seen[seen:], ["info depth 1 score cp 1", refusal + first, "bestmove 0000",
                                                 "readyok"])
                got = self.after_start(t)
                self.assertEqual(got[got.index("go"):], ["go", "?"])
                mark = len(t.engine_lines())
                t.send("position startpos moves d2d4")
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove g8f6", timeout=10)
                got = t.engine_lines()[mark:]
                # No second "?" to a search the resignation ended; the
                # refused search's lines are told by the pong.
                self.assertEqual(got[:2], ["new", "ping 1"])
                self.assertEqual([l for l in t.seen if l.startswith("bestmove")], ["bestmove 0000", "bestmove g8f6"])
                self.assertEqual(t.log().count("The engine refused the position."), 1)
                self.assertEqual(t.quit(), 0)
                t.close()

    def test_result_claims_of_an_abandoned_search_are_not_passed_on(self):
        # What the engine says before the pong that follows the "new" of a
        # set-up belongs to its earlier search, its resignation or result
        # claim too: the search under way is not answered with it (nor with
        # a move of the adapter's), and the engine's own move answers it.
        for claim in ("resign", "0-1 {White resigns}", "1/2-1/2 {Draw claim}"):
            with self.subTest(claim):
                t = self.start({"protover": ["feature ping=1 done=1"], "rules": [
                    ["go", ["move e2e4"], "once"],
                    [r"ping (\d+)", [claim, "pong {1}"]],
                    ["go", ["move d2d4"]],
                ]})
                t.handshake()
                t.send("position startpos")
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove e2e4")
                # Another game: set up afresh, with a ping after "new".
                seen = len(t.seen)
                t.send("position startpos moves g1f3 g8f6")
                t.send("go wtime 60000 btime 60000")
                t.expect("bestmove .*", timeout=10)
                t.send("isready")
                t.expect("readyok")
                t.drain(0.5)
                self.assertEqual(t.seen[seen:], ["info depth 1 score cp 1", "bestmove d2d4", "readyok"])
                self.assertNotIn("result", " ".join(t.engine_lines()))
                self.assertIn("Result claim discarded, it answers an abandoned search.", t.log())
                self.assertEqual(t.quit(), 0)
                t.close()

    def test_game_longer_than_the_record_is_answered_with_the_null_move(self):
        # tolvex keeps 1024 half-moves of the GUI's game. A longer game is
        # answered with the null move and the reason, at go, at the ponder
        # hit and at "stop" of its ponder search, and nothing of it reaches
        # the engine (without its last moves the engine would move for the
        # wrong side). A game of 1024 half-moves is searched.
        shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"] * 256
        too_long = "info string No best move: the position's game is longer than 1024 half-moves"
        cases = (  # the moves, the commands that ask for the best move
            (shuffle + ["g1f3"], ("go wtime 60000 btime 60000",)),
            (shuffle + ["g1f3"], ("go ponder wtime 60000 btime 60000", "ponderhit")),
            (shuffle + ["g1f3", "g8f6"], ("go ponder", "stop")),
            (shuffle + ["g1f3", "zz99"], ("go infinite",)),
        )
        t = self.start({"rules": [["go", ["move g1f3"]]]})
        t.handshake()
        for moves, commands in cases:
            sent = t.log().count(": S< ")
            seen = len(t.seen)
            t.send("position startpos moves " + " ".join(moves))
            for command in commands:
                t.send(command)
            t.expect("bestmove .*", timeout=5)
            self.assertEqual([l for l in t.seen[seen:] if l != "info depth 1 score cp 1"], [too_long, "bestmove 0000"],
                             (len(moves), commands))
            self.assertEqual(t.log().count(": S< "), sent, (len(moves), commands))
        self.assertIn("The position's game is longer than 1024 half-moves: no search.", t.log())
        # The record's length itself is searched, with every move sent.
        t.send("position startpos moves " + " ".join(shuffle))
        t.send("go wtime 60000 btime 60000")
        self.assertEqual(t.expect("bestmove .*", timeout=10), "bestmove g1f3")
        got = t.engine_lines()
        self.assertEqual(got[got.index("force"):got.index("go")][1:], shuffle + ["time 6000", "otim 6000", "white"])
        self.assertEqual(t.quit(), 0)

    def test_finished_position_answers_at_once(self):
        # Mate and stalemate: "bestmove 0000" without asking the engine.
        t = self.start({"rules": [["go", []]]})
        t.handshake()
        for fen in ("7k/5QQ1/8/8/8/8/8/K7 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"):
            mark = len(t.engine_lines())
            t.send("position fen " + fen)
            t.send("go wtime 10000 btime 10000")
            self.assertEqual(t.expect("bestmove .*", timeout=2), "bestmove 0000")
            self.assertEqual(t.engine_lines()[mark:], [])
        # The ponder search on a finished position is answered by "ponderhit".
        t.send("go ponder wtime 10000 btime 10000")
        self.assertEqual(t.drain(0.3), ["info depth 1 score cp 1"])
        t.send("ponderhit")
        self.assertEqual(t.expect("bestmove .*", timeout=2), "bestmove 0000")
        self.assertEqual(t.quit(), 0)

    def test_clocks_below_zero_still_give_a_level(self):
        t = self.start({"rules": [["go", ["move e2e4"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go wtime -500 btime 1000")
        t.expect("bestmove e2e4")
        self.assertEqual(self.after_start(t), ["new", "post", "hard", "level 0 0:01 0", "time 0", "otim 100", "white",
                                               "go"])
        self.assertEqual(t.quit(), 0)

    def test_priorities_follow_the_gui_and_busy_threads_count(self):
        t = self.start({}, options={"SlowDown": "3"}, prefix=("nice", "-n", "19"))
        # At the lowest priority on a busy machine the start can take a while.
        t.send("uci")
        t.expect("uciok", timeout=60)
        before = thread_count(t.proc.pid)
        t.send("isready")
        t.expect("readyok", timeout=60)
        # Started at idle priority: the engine runs at idle priority, and the
        # adapter at normal priority where it is allowed to raise its own.
        self.assertEqual(nice_of(t.engine_pid()), 19)
        if os.geteuid() == 0:
            self.assertEqual(nice_of(t.proc.pid), 0)
        self.assertIn("S- Priority class set to idle", t.log())
        # Two busy threads and the engine-output reader came with the engine.
        self.assertEqual(thread_count(t.proc.pid), before + 3)
        t.send("setoption name SlowDown value 2")
        t.send("isready")
        t.expect("readyok")
        self.assertEqual(thread_count(t.proc.pid), before + 2)
        self.assertEqual(t.quit(), 0)

    def test_missing_program(self):
        t = Tolvex(TOLVEX, program="/nonexistent/engine -x")
        self.addCleanup(t.close)
        t.send("uci")
        t.expect("uciok")
        t.send("isready")
        t.expect("info string Error starting engine.")
        # The adapter ends, and its exit status reports the failure.
        self.assertEqual(t.wait(10), 1)
        self.assertIn("S- Error starting server program.", t.log())

    def test_engine_that_dies_ends_the_adapter(self):
        t = self.start({"rules": [["go", ["@exit"]]]})
        t.handshake()
        t.send("position startpos")
        t.send("go")
        # The GUI is told how the engine ended, and the exit status reports
        # the failure.
        t.expect("info string The engine ended by itself: exit code 0")
        self.assertEqual(t.wait(10), 1)
        self.assertIn("-- Server closed connection. Code: 109", t.log())

    def test_closed_input_tells_the_engine_quit(self):
        t = self.start({})
        t.handshake()
        pid = t.engine_pid()
        t.proc.stdin.close()
        self.assertEqual(t.wait(10), 0)
        self.assertEqual(t.engine_lines()[-1], "quit")
        self.assertIsNone(process_state(pid))



class SlowEngineTest(EngineCase):
    """Cases that wait seconds on purpose; they run on their own."""

    def test_movetime_engine_that_never_moves_is_answered_for(self):
        # "?" at the movetime goes unanswered: the adapter answers once, as for "stop".
        t = self.start({"protover": ["feature ping=1 done=1"], "rules": [["go", []], [r"\?", []]]})
        t.handshake()
        t.send("position startpos moves e2e4")
        t.send("go movetime 200")
        line = t.expect("bestmove .*", timeout=15)
        self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8]$")
        waited = log_stamp(t, "C< " + line) - log_stamp(t, "C> go movetime 200")
        self.assertGreaterEqual(waited, 200 + 41 * 250 - 50)
        self.assertEqual(t.drain(0.5), [])
        self.assertIn("ping 1", t.engine_lines())
        self.assertEqual(t.quit(), 0)

    def test_stop_after_a_refused_position_gives_no_second_best_move(self):
        # The engine refuses the position and answers the "?" it is then sent
        # only after 11 s. The refusal has answered the "go": the GUI's
        # "stop" is answered at once and with nothing, and the engine's late
        # move answers nothing either.
        t = self.start({"rules": [["setboard .*", ["tellusererror Illegal position"]], ["go", [], "once"],
                                  [r"\?", ["@sleep 11", "move b1a3"], "once"], ["go", ["move g8f6"]]]})
        t.handshake()
        t.send("position fen 8/8/8/8/8/8/8/Kk6 w - - 0 1")
        t.send("go wtime 60000 btime 60000")
        self.assertEqual(t.expect("bestmove .*", timeout=5), "bestmove 0000")
        self.assertEqual(t.seen[-2], "info string No best move: the engine refuses the position: Illegal position")
        began = time.time()
        t.send("stop")
        t.send("isready")
        t.expect("readyok", timeout=15)
        self.assertEqual([l for l in t.seen if l.startswith("bestmove")], ["bestmove 0000"])
        self.assertLess(time.time() - began, 5.0, "stop waited for the engine")
        # The engine's late move comes and goes.
        deadline = time.time() + 30
        while ": S> move b1a3\r\n" not in t.log() and time.time() < deadline:
            time.sleep(0.05)
        t.send("isready")
        t.expect("readyok")
        self.assertEqual([l for l in t.seen if l.startswith("bestmove")], ["bestmove 0000"])
        self.assertIn("Move discarded, stop-move flag set.", t.log())
        t.send("position startpos moves d2d4")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove g8f6", timeout=10)
        self.assertEqual([l for l in t.seen if l.startswith("bestmove")], ["bestmove 0000", "bestmove g8f6"])
        self.assertEqual(t.quit(), 0)

    def test_late_move_of_an_abandoned_search_is_not_taken(self):
        # The engine answers "?" only after the set-up stopped waiting for it.
        t = self.start({"protover": ["feature ping=1 done=1"], "rules": [
            ["go", [], "once"],
            [r"\?", ["@sleep 6", "move e2e4"], "once"],
            ["go", ["move d7d5"]],
        ]})
        t.handshake()
        t.send("position startpos")
        t.send("go wtime 60000 btime 60000")
        t.wait_engine("go")
        t.send("position startpos moves e2e4")
        t.send("go wtime 60000 btime 60000")
        t.expect("bestmove d7d5", timeout=12)
        self.assertNotIn("bestmove e2e4", t.seen)
        got = t.engine_lines()
        self.assertIn("ping 1", got)
        self.assertLess(got.index("?"), got.index("ping 1"))
        self.assertIn("Move discarded, it answers an abandoned search.", t.log())
        self.assertEqual(t.quit(), 0)

    def test_engine_that_ignores_quit_is_ended_politely(self):
        # An engine that ignores "quit" and the end of its input ends with
        # SIGTERM; one that ignores SIGTERM too is forced only by TerminateHard.
        cases = (({}, False, None), ({"ignore_sigterm": True}, False, "S- Server did not end; left running."),
                 ({"ignore_sigterm": True}, True, None))
        for extra, hard, logged in cases:
            script = {"rules": [["quit", []]], "ignore_eof": True}
            script.update(extra)
            t = self.start(script, options={"TerminateHard": "true"} if hard else {})
            t.handshake()
            pid = t.engine_pid()
            self.addCleanup(lambda p=pid: process_state(p) and os.kill(p, signal.SIGKILL))
            self.assertEqual(t.quit(timeout=20), 0)
            for _ in range(100):
                if process_state(pid) is None:
                    break
                time.sleep(0.02)
            left = process_state(pid) is not None
            self.assertEqual(left, logged is not None, (extra, hard))
            if logged:
                self.assertIn(logged, t.log())

    def test_throttle_holds_the_engine_to_its_share(self):
        t = self.start({"rules": [["go", ["@burn"]], [r"\?", ["move e2e4"]]]}, options={"CpuPower": "50"})
        t.handshake()
        pid = t.engine_pid()
        t.send("position startpos")
        t.send("go")
        t.wait_engine("go")
        hz = os.sysconf("SC_CLK_TCK")

        def measure(seconds):
            """The engine's processor share (ticks of /proc/PID/stat), the
            share of the time it was allowed to run (on a processor or
            waiting for one, from /proc/PID/schedstat; when that is missing,
            from samples of its state) and the part of samples it was stopped."""
            ticks, began, stopped, samples = cpu_ticks(pid), time.time(), 0, 0
            sched = runnable_ns(pid)
            while time.time() - began < seconds:
                samples += 1
                stopped += process_state(pid) == "T"
                time.sleep(0.02)
            wall = time.time() - began
            used = (cpu_ticks(pid) - ticks) / hz / wall
            allowed = (runnable_ns(pid) - sched) / 1e9 / wall if sched is not None else 1 - stopped / samples
            return used, allowed, stopped / samples

        # Throttled from the start, by the configuration.
        self.assertLess(measure(1.0)[1], 0.8)
        t.send("setoption name CpuPower value 100")
        time.sleep(0.1)
        used, allowed, stopped = measure(1.0)
        self.assertEqual(stopped, 0)
        self.assertGreater(allowed, 0.9)
        t.send("setoption name CpuPower value 50")
        time.sleep(0.1)
        used, allowed, stopped = measure(4.0)
        # On a busy machine the engine gets less than it may; never more.
        self.assertGreater(allowed, 0.40)
        self.assertLess(allowed, 0.60)
        self.assertGreater(used, 0.0)
        self.assertLess(used, 0.60)
        self.assertGreater(stopped, 0.40)
        self.assertLess(stopped, 0.60)
        # Full power: the throttle ends and leaves the engine running.
        t.send("setoption name CpuPower value 100")
        time.sleep(0.3)
        self.assertEqual(measure(0.5)[2], 0)
        # Throttled again, then quit: the engine is continued and ends.
        t.send("setoption name CpuPower value 30")
        time.sleep(0.3)
        self.assertEqual(t.quit(), 0)
        self.assertIsNone(process_state(pid))

if __name__ == "__main__":
    TOLVEX = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
