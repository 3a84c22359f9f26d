#!/usr/bin/env python3
"""A whole game against the engine, chosen in the menu: Velmor plays Black at
a short level. Each of White's moves is picked (seeded) from the legal moves
that the tool engtool lists for the last position in the trace, and dragged
on the board; the engine answers. The game stops at a checkmate, a stalemate
or a draw (whose message box is closed), or after MAX_PLIES half-moves."""

import os
import random
import re

from velmorgui import check, main

SEED = 28
# Twenty moves a side keep the scenario within a minute.
MAX_PLIES = 40
GAME_ENDS = ("< checkmate", "< stalemate", "< draw")
# A short slide keeps the moves quick; the slide itself has a test of its own.
LEVEL = {"Preferences": {"show_search": 0, "animate_delay": 100},
         "TimeControl": {"moves": 0, "seconds": 10, "increment": 0}}


def after_position(app, i):
    """The shell's replies that follow the position reply at index i: its
    "ply" comes after the GUI's own commands (the last "pause_clock 0"), and
    the end of the game, when there is one, right behind it. Returns the
    index of the line behind "ply" and the game end or None."""
    i = app.wait("> pause_clock 0", i)
    i = app.wait("< ply ", i) + 1
    app.wait(re.compile(""), i)
    line = app.lines()[i]
    return i, next((e for e in GAME_ENDS if line.startswith(e)), None)


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait('> set_pgnheader Event "?"; Site "?"; Date "??.??.??"; Round "?"; White "Human"; Black "Velmor";', m)

    # The window stays where it is: the squares' places are taken once.
    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))
    places = {}

    def square(name):
        if name not in places:
            places[name] = app.square_point(name, g)
        return places[name]

    rng = random.Random(SEED)
    played = []  # the coordinate moves of the game, from the trace
    fen = app.last_position()
    ended = None
    while len(played) < MAX_PLIES and not ended:
        moves = sorted(mv for mv in env.legal_moves(fen) if len(mv) == 4 or mv[4] == "q")
        check(moves, "no legal move and no end of the game in " + fen)
        move = rng.choice(moves)
        m = app.mark()
        before = app.visible_windows()
        app.drag_points(*square(move[:2]), *square(move[2:4]), steps=4)
        text = move[:4] + ("=Q" if len(move) == 5 else "")
        i, _ = app.wait_answering("> make_move " + text, m, before)
        i = app.wait("< position ", i)
        played.append(app.prev_move(i))
        i, ended = after_position(app, i)
        if ended:
            break
        i = app.wait("< move ", app.wait("< searching", i))
        i = app.wait("< position ", i)
        played.append(app.prev_move(i))
        fen = app.last_position(i)
        i, ended = after_position(app, i)
    if ended:
        app.wait("= message Velmor: " + ended[2:], i)
        app.close_box()
    fen = app.last_position()
    check(app.wait_board("game-end", fen, last=played[-1][:4]) == 0, "the board at the end is not " + fen)
    print("%d half-moves, %s: %s" % (len(played), ended[2:] if ended else "no end", " ".join(played)))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("game", test)
