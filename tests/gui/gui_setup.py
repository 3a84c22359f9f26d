#!/usr/bin/env python3
"""Setup mode: Setup Position swaps the menu bar for Edit; Clear Board
empties the board; men typed with the pointer over a square land there in
the colour being placed (also when the pointer's motion and the key come
together) (a blank empties the square); drags move men on the
board, and a drop beside it takes the man away. A board with a pawn on the
last rank is refused with a message, and setup mode stays; then Exit, white
to move sends the position with its castling rights, and the main menu is
back. Nothing is sent to the shell while the men are placed."""

import os

from velmorgui import QUIET, check, main, xdo

EMPTY = "8/8/8/8/8/8/8/8 w - -"
# White: king e1, rooks a1 and h1; Black: king e8, rook b8 (dragged from a8),
# pawn d7; the queen put on d8 was dragged off the board.
EXPECTED = "1r2k3/3p4/8/8/8/8/8/R3K2R w KQ -"


def place(app, g, square, letter):
    """The pointer goes to the square and the letter is typed at once: the
    motion and the key reach the program together."""
    x, y = app.square_point(square, g)
    app.focus()
    xdo("mousemove", x, y, "type", letter)


def setup_menu(app, *path):
    app.menu(*path, menu="SETUP_MENU")


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))

    m = app.mark()
    app.menu("Play", "Setup Position...")
    app.wait("> abort_search", m)
    app.read_layout(m)
    check(list(app.titles) == ["Edit"], "the setup menu bar is %r" % list(app.titles))
    setup_menu(app, "Edit", "Clear Board")
    check(app.wait_board("cleared", EMPTY) == 0, "Clear Board left men on the board")

    placing = app.mark()
    for square, letter in (("e1", "k"), ("a1", "r"), ("h1", "R"), ("e2", "p"), ("c8", "p")):
        place(app, g, square, letter)
    setup_menu(app, "Edit", "Add black pieces")
    for square, letter in (("e8", "K"), ("a8", "r"), ("d8", "q"), ("d7", "p")):
        place(app, g, square, letter)
    place(app, g, "e2", " ")
    app.drag("a8", "b8")
    # The queen goes beyond the board's right edge.
    x, y = app.square_point("d8", g)
    app.drag_points(x, y, x + 6 * g["sqwidth"], y)
    board = "1rP1k3/3p4/8/8/8/8/8/R3K2R b - -"
    check(app.wait_board("placed", board) == 0, "the men are not where they were typed and dragged")
    check(not [l for l in app.lines(placing) if l.startswith("> ") and l != "> get_clock"],
          "placing men sent commands to the shell")

    # A white pawn on the last rank: refused, and setup mode goes on.
    m = app.mark()
    setup_menu(app, "Edit", "Exit, white to move")
    app.wait("= message Velmor: This position cannot be played", m)
    app.close_box()
    check(not app.sent("set_position", m), "the position with a pawn on c8 went to the shell")
    setup_menu(app, "Edit", "Add white pieces")
    place(app, g, "c8", " ")

    m = app.mark()
    setup_menu(app, "Edit", "Exit, white to move")
    i = app.wait("> set_position " + EXPECTED, m)
    app.wait("< position " + EXPECTED, i)
    app.read_layout(m)
    check("Play" in app.titles, "the main menu is not back after setup")
    check(app.wait_board("set-up", EXPECTED) == 0, "the board is not the position set up")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("setup", test)
