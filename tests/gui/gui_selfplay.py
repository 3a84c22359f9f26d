#!/usr/bin/env python3
"""Velmor Plays Both: the engine plays both sides (one "self_play") until
PLIES half-moves are on the board; then Human Plays Both stops it ("abort
search": the search under way may still play its move, as a game search
stopped so does, and no move comes after that). Rewind shows the start
position and Fast Forward the last one again: each time the board on the
screen is the tool's drawing of the position the shell announced."""

import re

from velmorgui import check, main

PLIES = 6
LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 0, "seconds": 20, "increment": 0}}
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    app.wait("> get_position")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Both")
    i = app.wait_all(['> set_pgnheader Event "?"; Site "?"; Date "??.??.??"; Round "?"; White "Velmor"; Black "Velmor";',
                      "> set_options analysis_mode 0", "> self_play"], m)
    for _ in range(PLIES):
        i = app.wait("< position ", app.wait("< move ", i + 1))
    app.screenshot("self-play")

    m = app.mark()
    app.menu("Play", "Set Players...", "Human Plays Both")
    stop = app.wait("> abort_search", m)
    check(app.wait('> set_pgnheader Event "?"; Site "?"; Date "??.??.??"; Round "?"; White "Human"; Black "Human";',
                   stop) > stop, "no header for the human after the abort")
    # The abort lets the search under way end with its finish call, which
    # plays its move (a second "idle", right behind it the move); then the
    # engine rests.
    states = [l for l in app.lines()[:stop] if l in ("< searching", "< idle")]
    if states and states[-1] == "< searching":
        finish = app.wait("< idle", app.wait("< idle", stop) + 1)
        app.wait(re.compile(""), finish + 1)
        if app.lines()[finish + 1].startswith("< move "):
            app.wait("> pause_clock 0", app.wait("< position ", finish))
    played = [l for l in app.lines() if l.startswith("< move ")]
    check(len(played) >= PLIES, "%d moves played" % len(played))
    lines = app.lines()
    at = max(k for k, l in enumerate(lines) if l.startswith("< position "))
    last = lines[at][len("< position "):]
    last_move = app.prev_move(at)

    m = app.mark()
    app.menu("Play", "Rewind")
    i = app.wait("> set_ply 0", m)
    app.wait("< position " + START, i)
    check(app.wait_board("rewound", START) == 0, "after Rewind the board is not the start position")

    m = app.mark()
    app.menu("Play", "Fast Forward")
    i = app.wait("> set_ply ", m)
    app.wait("< position " + last, i)
    check(app.wait_board("forward", last, last=last_move) == 0,
          "after Fast Forward the board is not the last position " + last)
    check(len([l for l in app.lines() if l.startswith("< move ")]) == len(played),
          "the engine moved after Human Plays Both")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("selfplay", test)
