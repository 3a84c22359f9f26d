#!/usr/bin/env python3
"""The xboard protocol of velmor-shell -x over pipes. The protocol checks of
velmorx that hold for any xboard engine run against velmor-shell (games
against a random mover checked with an independent chess model, special
moves, force/undo/remove, stopped searches, move now, clocks, bad input, end
of input); then the checks of velmor-shell's own: analyze mode with "." and
"exit", setboard of impossible positions, "st" and "sd", "quit" while
thinking and while pondering, and the command sequence of a common client
library (python-chess's XBoard driver) with no error line anywhere.

usage: textclient_xboard_test.py BINARY [TEST NAMES...]"""

import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared test modules are imported without leaving compiled files in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "console"))
import minichess  # noqa: E402
import xboard_test  # noqa: E402
from enginepipe import Engine, check, main  # noqa: E402
from xboard_test import MOVE, THINKING, depths, is_move, timed_go  # noqa: E402

SLACK = float(os.environ.get("VELMORX_TIME_SLACK", "0"))
# Lines that make a client library raise (python-chess's XBoard driver).
ERROR_LINE = re.compile(r"^\s*(Error|Illegal move)(\s*\([^()]+\))?\s*:")

# Settings of the test runs: the log holds the boards that the checks read,
# and a small table starts the engine quickly.
SETTINGS = os.path.join(tempfile.mkdtemp(prefix="velmor-shell-ini-"), "test.ini")
with open(SETTINGS, "w") as f:
    f.write("log=1\nttable_size=16384\n")


def start(binary, *extra):
    e = Engine(binary, ("-x", "-i", SETTINGS) + extra)
    e.send("xboard")
    e.send("protover 2")
    line, _ = e.expect(lambda l: l.startswith("feature ") and "done=1" in l, 10, "feature ... done=1")
    e.features = line
    return e


# velmorx's protocol checks drive velmor-shell through this start.
xboard_test.start = start


def error_lines(lines):
    return [l for l in lines if ERROR_LINE.match(l)]


def test_analyze_dot_exit_ping(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        e.send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
        e.send("post")
        e.send("analyze")
        e.expect(lambda l: THINKING.match(l) is not None and l.split()[4:], 10, "analysis line")
        # "." asks for a status line that is not given; the analysis goes on.
        e.send(".")
        e.send("f1b5")
        e.expect(lambda l: THINKING.match(l) is not None, 10, "analysis of the new position")
        e.send("undo")
        e.send("exit")
        e.send("ping 5")
        line, before = e.expect(lambda l: l == "pong 5", 5, "pong 5")
        check(not [l for l in before if is_move(l)], "analysis played a move: %r" % before)
        check(not error_lines(e.seen), "error lines: %r" % error_lines(e.seen))
        # After "exit" the engine is still there and idle, in the position:
        # the pong says that "exit" is done, so no line of the analysis
        # (which had just begun again after "undo") follows it, up to the
        # pongs of two more round trips.
        after_pong = len(e.seen)
        e.sync()
        check(e.board_fen() == "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
              "position after analysis: %s" % e.board_fen())
        check(not [l for l in e.seen[after_pong:] if THINKING.match(l)],
              "thinking after exit: %r" % e.seen[after_pong:])
        e.send("st 1")
        e.send("go")
        e.expect(is_move, 5 + SLACK, "move after exit and go")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_setboard_refuses_impossible_positions(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        good = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
        e.send("setboard " + good)
        check(e.board_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - -", "good setboard: %s" % e.board_fen())
        for fen in ("",                                     # no position
                    "nonsense",
                    "4k3/8/8/8/8/8/8/4K3 z - - 0 1",         # no such side
                    "4k3/8/8/8/8/8/8/4K4 w - - 0 1",         # nine files
                    "8/8/8/8/8/8/8/8 w - - 0 1",            # no kings
                    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",        # two white kings
                    "4k3/8/8/8/8/8/8/4K2P w - - 0 1",        # a pawn on the first rank
                    "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",       # the side not to move in check
                    "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",        # no double step made e3
                    "4k3/8/8/8/8/8/8/4X3 w - - 0 1",         # no such piece
                    "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1"):      # nine ranks
            e.send("setboard " + fen)
            before = e.sync()
            check("tellusererror Illegal position" in before, "not refused: %r -> %r" % (fen, before))
            check(e.board_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - -", "position lost after %r" % fen)
        check(not error_lines(e.seen), "error lines: %r" % error_lines(e.seen))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_setboard_and_edit_stop_a_search_without_its_move(binary):
    """Besides the stoppers of velmorx's checks, a new position set while
    the engine thinks drops the search without its move: after "setboard"
    the engine waits; after the edit mode it keeps its side and plays in
    the new position only."""
    e = start(binary)
    try:
        for stopper in (["setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"],
                        ["edit", "#", "Ke1", "Pe2", "c", "Ke8", "."]):
            e.send("new")
            e.send("force")
            e.send("e2e4")
            e.send("st 30")
            e.send("go")
            e.expect(lambda l: THINKING.match(l) is not None, 10, "thinking")
            for line in stopper:
                e.send(line)
            if stopper[0] == "edit":
                # The engine plays Black, to move in the new position.
                e.send("?")
                line, _ = e.expect(is_move, 10, "move in the edited position")
                pos = minichess.Position("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1")
                mv = minichess.normalise_move(MOVE.match(line).group(1))
                check(mv in pos.legal(), "edit: move %s is not one of the new position" % mv)
                e.send("force")
                continue
            # The engine waits: its next move is the one "go" asks for, in
            # the new position; a move of the stopped search would come
            # before it.
            stopped = len(e.seen)
            e.sync()
            check(e.board_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - -", "%s: %s" % (stopper[0], e.board_fen()))
            e.send("st 1")
            e.send("go")
            line, _ = e.expect(is_move, 5 + SLACK, "move of go in the new position")
            before = e.seen[stopped:-1]
            check(not [l for l in before if is_move(l)], "%s: the stopped search moved: %r" % (stopper[0], before))
            pos = minichess.Position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1")
            mv = minichess.normalise_move(MOVE.match(line).group(1))
            check(mv in pos.legal(), "%s: move %s is not one of the new position" % (stopper[0], mv))
            e.send("force")
        check(not error_lines(e.seen), "error lines: %r" % error_lines(e.seen))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_go_in_a_finished_game(binary):
    """A GUI that says "go" in a finished game waits for a move or a result:
    it hears the result, which it also heard when the position was set."""
    e = start(binary)
    try:
        for fen, result in (("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"),
                            ("K7/1q6/2k5/8/8/8/8/8 w - - 0 1", "0-1 {Black mates}"),
                            ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}")):
            e.send("new")
            e.send("force")
            e.send("setboard " + fen)
            check(result in e.sync(), "%s: no %s" % (fen, result))
            e.send("go")
            check(e.sync() == [result], "%s: go answered %r" % (fen, e.seen[-3:]))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_st_and_sd(binary):
    e = start(binary)
    try:
        fen = "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1"
        used, _ = timed_go(e, "new", "force", "setboard " + fen, "st 1")
        check(used < 1.2 + SLACK, "st 1 answered after %.3f s" % used)
        # A fraction of a second, as client libraries send it.
        used, _ = timed_go(e, "new", "st 0.5")
        check(used < 1.0 + SLACK, "st 0.5 answered after %.3f s" % used)
        # "sd" limits the depth on top of the time control; "new" removes it.
        used, before = timed_go(e, "new", "st 10", "sd 3", "post")
        check(depths(before) and max(depths(before)) == 3, "sd 3 searched to %r" % depths(before))
        check(used < 5, "sd 3 took %.1f s" % used)
        used, before = timed_go(e, "new", "st 1")
        check(depths(before) and max(depths(before)) > 3, "the depth limit outlived new: %r" % depths(before))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_quit_while_thinking_and_pondering(binary):
    # "quit" while thinking, while pondering, and the end of input while
    # pondering: each ends the program.
    for ponder, end in ((False, "quit"), (True, "quit"), (True, "end of input")):
        e = start(binary)
        try:
            e.send("new")
            e.send("post")
            e.send("hard" if ponder else "easy")
            e.send("st 1" if ponder else "st 30")
            e.send("e2e4")
            if ponder:
                # The engine moves, then thinks on the opponent's time.
                e.expect(is_move, 5 + SLACK, "engine move")
                e.expect_prefix("Hint: ", 5)
            e.expect(lambda l: THINKING.match(l) is not None, 10, "thinking")
            if end == "quit":
                e.send("quit")
            else:
                e.proc.stdin.close()
            check(e.wait(5) == 0, "exit status not 0 after %s while %s" % (end, "pondering" if ponder else "thinking"))
        finally:
            e.cleanup()


def test_only_protocol_lines(binary):
    """Every thinking line carries its variation (the end of an iteration
    makes none), and the GUI's own moves come back only as "# " notes."""
    e = start(binary)
    try:
        e.send("new")
        e.send("post")
        e.send("easy")
        e.send("st 1")
        pos = minichess.Position()
        for mv in ("e2e4", "d2d4"):
            if not pos.white:
                break
            e.send(mv)
            pos = pos.play(mv)
            line, _ = e.expect(is_move, 5 + SLACK, "engine move")
            pos = pos.play(minichess.normalise_move(MOVE.match(line).group(1)))
        e.sync()
        thinking = [l for l in e.seen if THINKING.match(l)]
        check(thinking, "no thinking lines")
        empty = [l for l in thinking if not THINKING.match(l).group(5)]
        check(not empty, "thinking lines without a variation: %r" % empty[:4])
        check(not [l for l in e.seen if l.startswith("opponent_move")], "opponent_move lines to the GUI")
        check("# opponent_move e2e4" in e.seen, "no note of the GUI's move: %r" % e.seen[-12:])
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_client_library_sequence(binary):
    """The lines python-chess's XBoard driver sends, replayed: start-up
    with feature negotiation, a game from a set-up position, a timed move,
    an analysis, the result and "quit"."""
    e = Engine(binary, ("-x", "-i", SETTINGS))
    try:
        t = time.monotonic()
        e.send("xboard")
        e.send("protover 2")
        # A feature line within two seconds, else the library gives up; with
        # "done=0" the engine asks for time (while it builds its tables)
        # and the library waits for "done=1".
        line, _ = e.expect(lambda l: l.startswith("feature "), 2 + SLACK, "a feature line")
        check(time.monotonic() - t < 2 + SLACK, "features after %.2f s" % (time.monotonic() - t))
        if "done=1" not in line:
            check("done=0" in line, "neither done=0 nor done=1: %s" % line)
            line, _ = e.expect(lambda l: l.startswith("feature ") and "done=1" in l, 10, "feature ... done=1")
        features = dict(f.split("=", 1) for f in line.split()[1:] if "=" in f)
        check(features.get("ping") == "1" and features.get("setboard") == "1", "features: %s" % line)
        for reply in ("accepted ping", "accepted setboard", "rejected sigterm", "rejected san",
                      "accepted time", "accepted reuse", "accepted analyze", "rating 0 2000"):
            e.send(reply)
        check(e.sync() == [], "the negotiation was answered")

        # Play: a set-up position with a promotion to come.
        fen = "8/P5k1/8/8/8/8/6K1/8 w - - 0 1"
        e.send("new")
        e.send("force")
        e.send("setboard " + fen)
        pos = minichess.Position(fen)
        for mv in ("a7a8q", "g7g6", "a8b7", "g6g5"):
            e.send(mv)
            pos = pos.play(mv)
        e.send("level 0 1:00 0")
        e.send("time 6000")
        e.send("otim 6000")
        e.send("post")
        e.send("easy")
        e.send("go")
        line, _ = e.expect(is_move, 20, "move")
        mv = minichess.normalise_move(MOVE.match(line).group(1))
        check(mv in pos.legal(), "illegal move %s in %s" % (mv, pos.fen()))
        pos = pos.play(mv)
        e.send("ping 2")
        e.expect(lambda l: l == "pong 2", 5, "pong 2")

        # A move in fixed time per move.
        e.send("force")
        reply = sorted(pos.legal())[0]
        e.send(reply)
        pos = pos.play(reply)
        e.send("st 0.5")
        t = time.monotonic()
        e.send("go")
        line, _ = e.expect(is_move, 5, "move")
        check(time.monotonic() - t < 1.0 + SLACK, "st 0.5 answered after %.2f s" % (time.monotonic() - t))
        check(minichess.normalise_move(MOVE.match(line).group(1)) in pos.legal(), "illegal move %s" % line)

        # Analysis: thinking lines of four integers and a variation.
        e.send("force")
        e.send("new")
        e.send("force")
        e.send("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
        e.send("post")
        e.send("analyze")
        line, _ = e.expect(lambda l: THINKING.match(l) is not None and THINKING.match(l).group(5), 10,
                           "thinking line with a variation")
        e.send(".")
        e.send("exit")
        e.send("ping 3")
        e.expect(lambda l: l == "pong 3", 5, "pong 3")
        e.send("result 1-0 {White mates}")
        check(not [l for l in e.sync() if is_move(l)], "a move after the result")
        check(not error_lines(e.seen), "error lines: %r" % error_lines(e.seen))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


TESTS = [
    xboard_test.test_feature_line_and_ping,
    xboard_test.test_game_engine_black_pondering,
    xboard_test.test_game_engine_white,
    xboard_test.test_long_games_at_depth_one,
    xboard_test.test_special_moves,
    xboard_test.test_force_undo_remove,
    xboard_test.test_game_longer_than_the_record,
    xboard_test.test_stopped_searches_play_no_move,
    xboard_test.test_move_now,
    xboard_test.test_ping_waits_for_the_owed_move,
    xboard_test.test_clocks,
    xboard_test.test_bad_input,
    xboard_test.test_post_and_nopost,
    xboard_test.test_end_of_input_quits,
    test_analyze_dot_exit_ping,
    test_setboard_refuses_impossible_positions,
    test_setboard_and_edit_stop_a_search_without_its_move,
    test_go_in_a_finished_game,
    test_st_and_sd,
    test_quit_while_thinking_and_pondering,
    test_only_protocol_lines,
    test_client_library_sequence,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
