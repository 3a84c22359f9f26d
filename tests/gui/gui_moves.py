#!/usr/bin/env python3
"""Moves made on the board: a drag, a typed move, the legal-move marks of a
right click; each time the board on the screen is the tool's drawing of the
position the shell announced."""

from velmorgui import QUIET, check, main

AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"
AFTER_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR"


def position_after(app, start, board):
    """Waits for the position reply with this board; returns its FEN."""
    app.wait("< position " + board + " ", start)
    return app.last_position(start)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    check(app.wait_board("start", "startpos") == 0, "the board is not the start position")

    # A drag in steps: the move goes out and the board shows its position.
    m = app.mark()
    app.drag("e2", "e4")
    i = app.wait("> make_move e2e4", m)
    fen = position_after(app, i, AFTER_E4)
    check(fen.split()[1] == "b", "Black is not to move: " + fen)
    check(app.wait_board("e4", fen, last="e2e4") == 0, "the board after e2e4 differs from the drawing")

    # A typed move and Return.
    m = app.mark()
    app.type("e7e5")
    app.key("Return")
    i = app.wait("> make_move e7e5", m)
    fen = position_after(app, i, AFTER_E5)
    check(app.wait_board("e5", fen, last="e7e5") == 0, "the board after e7e5 differs from the drawing")

    # A right click on g1 frames the knight's targets, until the next redraw.
    m = app.mark()
    app.click_square("g1", button=3)
    app.wait("> get_legal_moves", m)
    check(app.wait_board("marks", fen, last="e7e5", marks=["e2", "f3", "h3"]) == 0,
          "the marks of g1 are not e2, f3 and h3")
    m = app.mark()
    app.click_square("d4", button=3)  # an empty square: no marks, a redraw
    app.wait("> get_legal_moves", m)
    check(app.wait_board("unmarked", fen, last="e7e5") == 0, "the marks stayed after the next redraw")
    check(not app.sent("make_move", m), "a right click sent a move")

    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("moves", test)
