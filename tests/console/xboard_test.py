#!/usr/bin/env python3
"""The xboard protocol of velmorx -x over pipes: feature line, ping, a game
against a scripted opponent checked move by move with an independent chess
model, force/undo/remove, analyze/exit, setboard, clocks, "st", stops that
must not play a move, replies to bad input, and the end of input.

usage: xboard_test.py BINARY"""

import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import minichess  # noqa: E402
from enginepipe import Engine, check, main  # noqa: E402

MOVE = re.compile(r"^move (\S+)$")
# A thinking line: ply, score, centiseconds and nodes, then the variation.
THINKING = re.compile(r"^\s*(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)(?:\s+(\S.*)?)?$")
# Seconds added to every time bound: a sanitizer build searches many times
# slower, so the engine's polls (and its stops) come later.
SLACK = float(os.environ.get("VELMORX_TIME_SLACK", "0"))


def start(binary, *extra):
    e = Engine(binary, ("-x",) + extra)
    e.send("xboard")
    e.send("protover 2")
    line, _ = e.expect_prefix("feature ")
    e.features = line
    return e


def is_move(line):
    return MOVE.match(line) is not None


def is_thinking(line):
    return THINKING.match(line) is not None


def thinking_fields(lines):
    """The words of the thinking lines among lines."""
    return [l.split() for l in lines if is_thinking(l)]


def timed_go(e, *setup, timeout=10):
    """Sends the set-up lines, then "go"; returns the seconds to the move
    and the lines before it."""
    for line in setup:
        e.send(line)
    e.sync()
    t = time.monotonic()
    e.send("go")
    _, before = e.expect(is_move, timeout, "move")
    return time.monotonic() - t, before


def depths(lines):
    """The plies of the thinking lines among lines."""
    return [int(f[0]) for f in thinking_fields(lines)]


def no_stray_lines(lines):
    """Lines a GUI could take for a move or a result claim."""
    bad = re.compile(r"^(move |resign|1-0|0-1|1/2-1/2|White|Black|Illegal|Error|tellusererror|offer)")
    return [l for l in lines if bad.match(l)]


def test_feature_line_and_ping(binary):
    e = start(binary)
    try:
        f = e.features.split()
        for need in ("ping=1", "setboard=1", "time=1", "analyze=1", "done=1", "usermove=0",
                     "sigint=0", "sigterm=0", "reuse=1"):
            check(need in f, "feature line lacks %s: %s" % (need, e.features))
        # Start-up text must hold nothing a GUI takes as a move or a result.
        check(not no_stray_lines(e.seen), "stray start-up lines: %r" % no_stray_lines(e.seen))
        for n in (7, 123456):
            e.send("ping %d" % n)
            e.expect(lambda l, n=n: l == "pong %d" % n)
        # Commands a GUI sends that velmorx takes without a word.
        for cmd in ("accepted ping", "rejected colors", "name Fairy-Max 5.0", "rating 2100 1800",
                    "variant normal", "computer", "otim 30000", "random", "post", "nopost",
                    "ics -", "hard", "easy", "white", "black", "draw"):
            e.send(cmd)
        before = e.sync()
        check(before == [], "quiet commands answered: %r" % before)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def play_game(binary, seed, engine_white, ponder, moves_each=40, depth=5):
    """The engine against a random mover; every engine move is checked with
    the model and every position against the engine's own board."""
    rnd = random.Random(seed)
    e = start(binary)
    try:
        e.send("new")
        e.send("st 1")
        e.send("sd %d" % depth)
        e.send("hard" if ponder else "easy")
        e.send("post")
        pos = minichess.Position()
        engine_moves = 0
        if engine_white:
            e.send("time 3000")
            e.send("otim 3000")
            e.send("go")
        for _ in range(moves_each * 2):
            if pos.game_over():
                break
            engine_to_move = pos.white == engine_white
            if engine_to_move:
                line, before = e.expect(is_move, 15, "engine move")
                check(not no_stray_lines(before), "stray lines %r" % no_stray_lines(before))
                mv = minichess.normalise_move(MOVE.match(line).group(1))
                check(mv in pos.legal(), "illegal engine move %s in %s" % (mv, pos.fen()))
                pos = pos.play(mv)
                engine_moves += 1
                got = e.board_fen()
                check(got == pos.fen(), "desync after %s: engine %s, model %s" % (mv, got, pos.fen()))
            else:
                mv = rnd.choice(pos.legal())
                e.send("time 3000")
                e.send("otim 3000")
                e.send(mv)
                pos = pos.play(mv)
        check(engine_moves >= moves_each or pos.game_over(),
              "only %d engine moves and no end of game" % engine_moves)
        # After the last move nothing is left pending: the engine answers pings.
        before = e.sync()
        check(not [l for l in before if l.startswith(("Illegal", "Error"))], "errors: %r" % before)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_game_engine_black_pondering(binary):
    play_game(binary, 11, False, True)


def test_game_engine_white(binary):
    play_game(binary, 23, True, False)


def test_long_games_at_depth_one(binary):
    # A weak engine makes long games, with castling, en passant and
    # promotions on both sides.
    for seed in (5, 6):
        play_game(binary, seed, seed % 2 == 0, True, moves_each=100, depth=1)


def test_special_moves(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        cases = [
            # en passant, then both castlings
            ("r3k2r/pppp1ppp/8/4P3/8/8/PPPP1PPP/R3K2R b KQkq - 0 1", ["d7d5", "e5d6", "e8c8", "e1g1"]),
            # promotions to each piece, given in coordinates and in SAN
            ("1n6/P1P4k/8/8/8/8/5p1p/K5N1 w - - 0 1", ["a7b8n", "f2g1b", "c7c8q", "h2h1r"]),
            ("4k3/P7/8/8/8/8/7p/4K3 w - - 0 1", ["a8=Q+", "Kd7", "Qb7+", "Kd6", "Kd2", "h1=N"]),
        ]
        for fen, moves in cases:
            e.send("setboard " + fen)
            pos = minichess.Position(fen)
            for mv in moves:
                e.send(mv)
                coord = [m for m in pos.legal() if m == minichess.normalise_move(mv)]
                if not coord:
                    # SAN: find the move by its destination and promotion piece.
                    san = mv.replace("+", "").replace("=", "")
                    coord = [m for m in pos.legal()
                             if m[2:4] == san[-2:] or (len(m) == 5 and m[2:4] == san[-3:-1] and m[4] == san[-1].lower())]
                    coord = [m for m in coord if (san[0] in "KQRBN" and pos.board[minichess.sq(m[:2])].upper() == san[0])
                             or (san[0] not in "KQRBN" and len(m) == 5)]
                check(len(coord) == 1, "test bug: %s in %s -> %r" % (mv, pos.fen(), coord))
                pos = pos.play(coord[0])
            check(e.board_fen() == pos.fen(), "after %r: engine %s, model %s" % (moves, e.board_fen(), pos.fen()))
        # The engine announces its own promotion in lower-case coordinates.
        e.send("setboard 8/4P3/8/8/8/k7/8/K7 w - - 0 1")
        e.send("st 1")
        e.send("go")
        line, _ = e.expect(is_move, 5, "promotion move")
        check(line == "move e7e8q", "promotion announced as %r" % line)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_force_undo_remove(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        pos = minichess.Position()
        history = [pos]
        for mv in ("e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6"):
            e.send(mv)
            pos = pos.play(mv)
            history.append(pos)
        check(e.board_fen() == pos.fen(), "after the moves: %s" % e.board_fen())
        e.send("undo")
        history.pop()
        check(e.board_fen() == history[-1].fen(), "after undo: %s" % e.board_fen())
        e.send("remove")
        history.pop()
        history.pop()
        check(e.board_fen() == history[-1].fen(), "after remove: %s" % e.board_fen())
        # Moves after a take-back replace the taken-back ones.
        pos = history[-1]
        for mv in ("b8c6", "b1c3"):
            e.send(mv)
            pos = pos.play(mv)
        check(e.board_fen() == pos.fen(), "after new moves: %s" % e.board_fen())
        # The engine searches for the side to move on "go", and "remove"
        # takes its move and the user's back; it then waits for the user.
        e.send("st 1")
        e.send("go")
        line, _ = e.expect(is_move, 10, "engine move")
        mv = minichess.normalise_move(line.split()[1])
        check(mv in pos.legal(), "illegal move %s" % mv)
        reply = [m for m in pos.play(mv).legal()][0]
        e.send(reply)
        line, _ = e.expect(is_move, 10, "engine move")
        e.send("remove")
        before = e.sync()
        check(not [l for l in before if is_move(l)], "a move after remove: %r" % before)
        check(e.board_fen() == pos.play(mv).fen(), "after remove in play: %s" % e.board_fen())
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_game_longer_than_the_record(binary):
    """The record keeps 599 moves; a move past them ends the game with an
    error line that names the move as it was received (the form "Error
    (ErrorType): COMMAND" by which a GUI or an adapter knows what was
    refused) and a resignation, never a silent drop that leaves the GUI on
    another position, nor a move for the wrong side."""
    shuffle = ("g1f3", "g8f6", "f3g1", "f6g8")
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        for i in range(599):
            e.send(shuffle[i % 4])
        after = minichess.Position().play("g1f3").play("g8f6").play("f3g1")
        check(e.board_fen() == after.fen(), "after 599 moves: %s" % e.board_fen())
        # Black's 300th move does not fit, in SAN as in coordinates.
        for refused in ("f6g8", "Ng8"):
            e.send(refused)
            line, _ = e.expect(lambda l: l.startswith("Error (game too long)"), 10, "error line")
            check(line == "Error (game too long): " + refused, "error line: %r" % line)
            e.expect(lambda l: l == "resign", 10, "resignation")
        # Asked to move there, the engine resigns instead of moving; no
        # command was refused, so no error line names one.
        e.send("st 1")
        e.send("go")
        e.expect(lambda l: l == "resign" or is_move(l), 10, "resignation")
        e.sync()
        check(not [l for l in e.seen if is_move(l)], "a move from a full record: %r" % e.seen)
        errors = [l for l in e.seen if l.startswith("Error")]
        check(errors == ["Error (game too long): f6g8", "Error (game too long): Ng8"], "error lines: %r" % errors)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_stopped_searches_play_no_move(binary):
    e = start(binary)
    try:
        for stopper in ("force", "undo", "remove", "new", "result 1-0 {White wins}", "analyze", "quit-later"):
            e.send("new")
            e.send("force")
            e.send("e2e4")
            e.send("st 30")
            e.send("go")
            e.expect(is_thinking, 10, "thinking")
            if stopper == "quit-later":
                break
            e.send(stopper)
            if stopper == "analyze":
                e.send("exit")
            if stopper == "remove":
                # The engine keeps its side and is to move again: its new
                # search owes a move, which a ping would wait for.
                e.send("force")
            before = e.sync()
            time.sleep(0.3)
            before += e.sync()
            check(not [l for l in before if is_move(l)], "%s: the stopped search moved: %r" % (stopper, before))
        # "quit" during a search ends the program at once, without a move.
        e.send("quit")
        check(e.wait(10) == 0, "exit status not 0")
        rest = []
        while True:
            line = e.next_line(1)
            if line in (None, False):
                break
            rest.append(line)
        check(not [l for l in rest if is_move(l)], "quit: a move was played: %r" % rest)
    finally:
        e.cleanup()


def test_move_now(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("st 60")
        e.send("e2e4")
        e.expect(is_thinking, 10, "thinking")
        t = time.monotonic()
        e.send("?")
        line, _ = e.expect(is_move, 5, "move after ?")
        check(time.monotonic() - t < 2 + SLACK, "? took too long")
        pos = minichess.Position().play("e2e4")
        check(minichess.normalise_move(line.split()[1]) in pos.legal(), "illegal move %s" % line)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_analyze_and_exit(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("st 1")
        e.send("force")
        e.send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
        e.send("post")
        e.send("analyze")
        e.expect(lambda l: is_thinking(l) and len(l.split()) > 4, 10, "analysis line")
        e.send(".")
        e.expect_prefix("stat01: ", 5)
        # A move in analyze mode: the analysis goes on in the new position.
        e.send("f1b5")
        time.sleep(0.5)
        e.send("undo")
        time.sleep(0.3)
        e.send("exit")
        before = e.sync()
        check(not [l for l in before if is_move(l)], "analysis played a move: %r" % before)
        time.sleep(0.5)
        after = e.sync()
        check(not after, "output after exit: %r" % after)
        check(e.board_fen().startswith("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w"),
              "position after analysis: %s" % e.board_fen())
        # The time control is back: "go" moves within the "st 1" second.
        t = time.monotonic()
        e.send("go")
        e.expect(is_move, 5, "move after exit and go")
        check(time.monotonic() - t < 1.5 + SLACK, "go after exit took %.2f s" % (time.monotonic() - t))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_go_when_the_game_is_over(binary):
    """"go" in a mate or stalemate gets the protocol's result line (a GUI
    waits for a move or a result), after the board's own word."""
    cases = [("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "checkmate", "1-0 {White mates}"),
             ("K7/1q6/2k5/8/8/8/8/8 w - - 0 1", "checkmate", "0-1 {Black mates}"),
             ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "stalemate", "1/2-1/2 {Stalemate}")]
    e = start(binary)
    try:
        for fen, word, result in cases:
            e.send("new")
            e.send("force")
            e.send("setboard " + fen)
            check(word in e.sync(), "%s: no %s" % (fen, word))
            e.send("go")
            _, before = e.expect(lambda l: l.startswith(("move ", "1-0", "0-1", "1/2-1/2")), 10, result)
            check(e.seen[-1] == result, "%s: %r, not %r" % (fen, e.seen[-1], result))
            check(not e.sync(), "%s: more after the result" % fen)
        # Analysing a finished position claims nothing.
        e.send("analyze")
        time.sleep(0.3)
        e.send("exit")
        check(not no_stray_lines(e.sync()), "analyze claimed a result")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_ping_waits_for_the_owed_move(binary):
    """A ping that comes while the engine searches for its move is answered
    after the move (a GUI takes a late move for the next game's); while the
    engine ponders or analyses, it owes no move and answers at once."""
    middlegame = "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1"
    e = start(binary)
    try:
        # The move now ("?"), the move at the end of its time, and no move
        # at all: a search that "force" drops owes none, and the pong comes.
        for before_ping, after_ping, st in (("?", None, "30"), (None, None, "1"), (None, "force", "30")):
            e.send("new")
            e.send("force")
            e.send("setboard " + middlegame)
            e.send("post")
            e.send("st " + st)
            e.send("go")
            e.expect(is_thinking, 10, "thinking")
            if before_ping:
                e.send(before_ping)
            e.send("ping 13")
            if after_ping:
                time.sleep(0.3)
                e.send(after_ping)
            line, before = e.expect(lambda l: is_move(l) or l == "pong 13", 10, "move or pong")
            if after_ping == "force":
                check(line == "pong 13", "force: a move after the search was dropped")
                continue
            check(is_move(line), "st %s: pong before the move" % st)
            e.expect(lambda l: l == "pong 13", 5, "pong after the move")
            e.send("force")
        # Pondering: the engine plays black, moves, and ponders on.
        e.send("new")
        e.send("hard")
        e.send("st 5")
        e.send("e2e4")
        e.expect(is_move, 10, "engine move")
        time.sleep(0.5)
        e.send("ping 14")
        line, _ = e.expect(lambda l: is_move(l) or l == "pong 14", 3, "pong while pondering")
        check(line == "pong 14", "a move before the pong while pondering")
        e.send("force")
        # Analysing.
        e.send("analyze")
        time.sleep(0.5)
        e.send("ping 15")
        e.expect(lambda l: l == "pong 15", 3, "pong while analysing")
        e.send("exit")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_setboard_refuses_bad_positions(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        good = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
        e.send("setboard " + good)
        check(e.board_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - -", "good setboard: %s" % e.board_fen())
        bad = [
            "",
            "nonsense",
            "8/8/8/8/8/8/8/8 w - - 0 1",
            "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",
            "4k3/8/8/8/8/8/8/4K4 w - - 0 1",
            "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
            "4k3/8/8/8/8/8/8/4K2P w - - 0 1",
            "4k3/8/8/8/8/8/8/4K2R w - - 0 1 garbage",
            "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
            "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",
            "4k3/8/8/8/8/8/8/4K3 z - - 0 1",
            "4k3/8/8/8/8/8/8/4X3 w - - 0 1",
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 " + "x" * 150,
        ]
        for fen in bad:
            e.send("setboard " + fen)
            before = e.sync()
            refused = "tellusererror Illegal position" in before
            if fen == "4k3/8/8/8/8/8/8/4K2R w - - 0 1 garbage":
                check(not refused, "a sound position with trailing words refused")
                e.send("setboard " + good)
                e.sync()
                continue
            check(refused or len("setboard " + fen) > 200, "not refused: %r -> %r" % (fen, before))
            check(e.board_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - -", "position lost after %r" % fen)
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_clocks(binary):
    e = start(binary)
    try:
        # "time" before "go" is the clock of the side the engine then plays:
        # 2 seconds in a 40/5 control give a short search.
        e.send("new")
        e.send("level 40 5 0")
        e.send("time 200")
        e.send("otim 30000")
        t = time.monotonic()
        e.send("go")
        e.expect(is_move, 10, "move")
        used = time.monotonic() - t
        check(used < 1.0 + SLACK, "2 s on the clock but %.2f s used" % used)
        # A whole-game control with increment (level 0 2:30 10).
        e.send("new")
        e.send("level 0 0:30 0")
        e.send("time 3000")
        e.send("otim 3000")
        t = time.monotonic()
        e.send("go")
        e.expect(is_move, 10, "move")
        used = time.monotonic() - t
        check(used < 3.0 + SLACK, "30 s game but %.2f s for the first move" % used)
        # One move per period: the period's seconds are the target, but the
        # move must come before the clock the GUI reported runs out (xboard
        # -mps 1 flags it the moment it does).
        for level, clock in (("level 1 0:02 0", 200), ("level 1 0:05 0", 150)):
            e.send("new")
            e.send("force")
            e.send("setboard r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1")
            e.send(level)
            e.send("time %d" % clock)
            e.send("otim %d" % clock)
            e.sync()
            t = time.monotonic()
            e.send("go")
            e.expect(is_move, 10, "move")
            used = time.monotonic() - t
            check(used < clock / 100.0 + SLACK, "%s with %.1f s on the clock: moved after %.2f s"
                  % (level, clock / 100.0, used))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_st_one_second(binary):
    e = start(binary)
    try:
        for fen in ("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                    "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1"):
            used, _ = timed_go(e, "new", "force", "setboard " + fen, "st 1", timeout=5)
            check(used < 1.2 + SLACK, "st 1 answered after %.3f s" % used)
        # A GUI flags the engine the moment N seconds have passed: "st N"
        # moves before that.
        used, _ = timed_go(e, "new", "force",
                           "setboard r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1",
                           "st 2", timeout=5)
        check(used < 2.0 + SLACK, "st 2 answered after %.3f s" % used)
        # "sd" limits the depth on top of "st"; "new" removes the limit.
        _, before = timed_go(e, "new", "st 1", "sd 2", "post", timeout=5)
        check(depths(before) and max(depths(before)) <= 2, "sd 2 searched deeper: %r" % depths(before))
        _, before = timed_go(e, "new", "st 1", timeout=5)
        check(depths(before) and max(depths(before)) > 2, "the depth limit outlived new: %r" % depths(before))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()
    # The depth of the switch "-d" is no "sd" limit: "new" puts it back.
    e = start(binary, "-d", "2")
    try:
        for sd in (None, "sd 4"):
            _, before = timed_go(e, *([sd] if sd else []), "new", "st 1", "post", timeout=5)
            check(depths(before) and max(depths(before)) <= 2, "-d 2 after %s: %r" % (sd or "new", depths(before)))
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_st_fractions(binary):
    """"st" takes decimal seconds: "st 0.5" searches what the margin leaves
    of half a second, 0.4 s (read as 0 it moved at once, from depth 1), and
    stays within it."""
    e = start(binary)
    try:
        for st, least_cs in (("0.5", 20), ("1.5", 80)):
            e.send("new")
            e.send("force")
            e.send("setboard r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1")
            e.send("post")
            used, before = timed_go(e, "st " + st)
            lines = thinking_fields(before)
            check(lines and int(lines[-1][2]) >= least_cs,
                  "st %s: the search took %s centiseconds" % (st, lines[-1][2] if lines else "no"))
            check(used < float(st) + 0.5 + SLACK, "st %s answered after %.3f s" % (st, used))
            e.send("force")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_bad_input(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("force")
        e.send("e2e5")
        e.expect(lambda l: l == "Illegal move: e2e5", 5, "Illegal move: e2e5")
        e.send("Nf6")
        e.expect(lambda l: l == "Illegal move: Nf6", 5, "Illegal move: Nf6")
        e.send("frobnicate 1 2")
        e.expect(lambda l: l == "Error (unknown command): frobnicate 1 2", 5, "unknown command")
        e.send("x" * 100000)
        e.send(bytes(range(256)) * 40 + b"\n")
        e.send(b"\x00\x00\xff\xfe@@@\r\n")
        e.send("ping 9")
        e.expect(lambda l: l == "pong 9", 10, "pong after junk")
        # A NUL byte ends a command line as a line end does.
        e.send(b"ping 10\x00ping 11\n")
        e.expect(lambda l: l == "pong 10", 5, "pong 10")
        e.expect(lambda l: l == "pong 11", 5, "pong 11 after a NUL byte")
        # The game is still as it was: the start position.
        check(e.board_fen() == minichess.START, "position after junk: %s" % e.board_fen())
        # Binary junk made no move and no claim.
        check(not [l for l in e.seen if is_move(l) or l.startswith(("resign", "1-0", "0-1"))],
              "junk made a move or claim")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_post_and_nopost(binary):
    """"nopost" turns the thinking lines off (game searches, pondering,
    analysis) and "post" turns them on again."""
    fen = "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1"
    e = start(binary)
    try:
        e.send("nopost")
        e.send("hard")
        _, before = timed_go(e, "new", "force", "setboard " + fen, "st 1")
        # The engine ponders on the opponent's time meanwhile.
        time.sleep(0.5)
        before += e.sync()
        e.send("force")
        e.send("analyze")
        time.sleep(0.5)
        e.send("exit")
        before += e.sync()
        check(not [l for l in before if is_thinking(l)], "thinking lines after nopost: %r" % before[-6:])
        _, before = timed_go(e, "new", "force", "setboard " + fen, "post", "st 1")
        check([l for l in before if is_thinking(l)], "no thinking lines after post")
        check(e.quit() == 0, "exit status not 0")
    finally:
        e.cleanup()


def test_end_of_input_quits(binary):
    e = start(binary)
    try:
        e.send("new")
        e.send("st 30")
        e.send("e2e4")
        e.expect(is_thinking, 10, "thinking")
        e.proc.stdin.close()
        check(e.wait(5) == 0, "exit status not 0 at end of input")
        check(os.path.exists(os.path.join(e.dir, "chess.000")), "no quick-save at end of input")
    finally:
        e.cleanup()


TESTS = [
    test_feature_line_and_ping,
    test_game_engine_black_pondering,
    test_game_engine_white,
    test_long_games_at_depth_one,
    test_special_moves,
    test_force_undo_remove,
    test_game_longer_than_the_record,
    test_stopped_searches_play_no_move,
    test_move_now,
    test_analyze_and_exit,
    test_go_when_the_game_is_over,
    test_ping_waits_for_the_owed_move,
    test_setboard_refuses_bad_positions,
    test_clocks,
    test_st_one_second,
    test_st_fractions,
    test_bad_input,
    test_post_and_nopost,
    test_end_of_input_quits,
]

if __name__ == "__main__":
    main(TESTS, __doc__)
