#!/usr/bin/env python3
"""A pawn dragged to the last rank asks for the promotion piece (the Pawn
Promotion dialog, Queen preset, answered with Return) and sends the move
with it."""

from velmorgui import QUIET, check, main

# 1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6: White's pawn on b7, b8 empty.
MOVES = ["a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"]
AFTER = "rQ1qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR"


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    app.type_moves(MOVES)
    fen = app.last_position()
    check(fen.startswith("r2qkbnr/1Ppppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR w"), "unexpected position " + fen)

    m = app.mark()
    before = app.visible_windows()
    app.drag("b7", "b8")
    i, answered = app.wait_answering("> make_move b7b8=Q", m, before)
    # The dialog was a window, or the stand-in that keeps the preset.
    check(answered == 1 or app.wait("= dialog 126", m) < i, "no promotion dialog before the move")
    app.wait("< position " + AFTER + " ", i)
    check(app.wait_board("promoted", app.last_position(i), last="b7b8") == 0,
          "the board after b7b8=Q differs from the drawing")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("promotion", test)
