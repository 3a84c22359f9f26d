#!/usr/bin/env python3
"""A man held by the pointer when the engine's move arrives: the drag ends
with the new position (the man is not left floating over the board), and
the release afterwards sends nothing."""

import os
import time

from velmorgui import check, main, move_pointer, xdo


def test(env):
    env.write_ini({"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 3}})
    app = env.start()
    app.wait("> get_position")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays White")
    searching = app.wait("< searching", m)

    # White is to move while the engine thinks: the pointer takes a white
    # man (the rook on a1, which has no move) and holds it over e4.
    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))
    x0, y0 = app.square_point("a1", g)
    x1, y1 = app.square_point("e4", g)
    app.drag_points(x0, y0, x1, y1, release=False)
    held = app.mark()
    time.sleep(0.3)
    app.screenshot("held")
    moved = app.wait("< move ", searching)
    check(moved >= held, "the engine moved before the man was taken")
    i = app.wait("< position ", moved)
    fen = app.last_position(i)
    last = [l.split()[2] for l in app.lines(i) if l.startswith("< prev_move ")][-1]
    check(app.wait_board("after-engine", fen, last=last) == 0, "the held man stayed on the board")

    # The release, somewhere else, sends nothing.
    m = app.mark()
    move_pointer(x1, y1 - g["sqheight"])
    time.sleep(0.1)
    xdo("mouseup", 1)
    # The program takes events in order: once it has traced the state of a
    # menu opened after the release, it has handled the release too.
    app.menu_state_now("File")
    check(not app.sent("make_move", m), "the release after the new position sent a move")
    check(app.wait_board("released", fen, last=last) == 0, "the board changed at the release")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("drag_cancel", test)
