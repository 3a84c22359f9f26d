#!/usr/bin/env python3
"""The slide of a typed move: the man travels from its square to the target
while no event is handled; a right click (on g8) made during the slide is handled
after it (its "get_legal_moves" follows the new position's refresh)."""

import time

from velmorgui import check, main


def test(env):
    # A slow slide: e2e4 (two squares) takes 240 steps of 10 ms.
    env.write_ini({"Preferences": {"show_search": 0, "animate_delay": 3000},
                   "TimeControl": {"moves": 1, "seconds": 1}})
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.type("e2e4")
    app.key("Return")
    slide = app.wait("< prev_move e2e4", m)
    app.click_square("g8", button=3)
    time.sleep(0.3)
    app.screenshot("sliding")
    marks = app.wait("> get_legal_moves", slide)
    refreshed = app.wait("> get_pgnheader", slide)
    check(refreshed < marks, "the right click was handled during the slide")
    fen = app.last_position(m)
    check(app.wait_board("slid", fen, last="e2e4", marks=["f6", "h6"]) == 0,
          "the board after the slide is not the position with g8's marks")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("slide", test)
