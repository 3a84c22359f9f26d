#!/usr/bin/env python3
"""No clock runs once the game has ended, nor while nobody is to move, in a
game of 2 minutes: after a checkmate (the human plays both), after the
engine's side got the move back by a take-back of two plies while it
thought (it is asked for nothing, and plays nothing), and after a draw in
Velmor Plays Both (a position pasted where White's king must take the last
man). Each time both clocks on the screen stay as they are while a few
seconds pass (screenshots of the clocks), the clocks the game pane shows
stay the same, and none shows less than 0."""

import time

from formsgui import answer_box, check, main, prepare, xclip_in
from gui_clocks import clock_crops, differ, shown_clocks

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 0, "seconds": 120, "increment": 0}}
FOOLS_MATE = ["f2f3", "e7e5", "g2g4", "d8h4"]
BARE_KINGS = "k7/8/8/8/8/8/1r6/K7 w - -"
# Seconds the clocks are watched: whole seconds must pass on them.
WATCH_S = 3.2


def clocks_stand(app, name, since):
    """Both clocks stay on the screen while WATCH_S seconds pass, and the
    labels traced from index since on are all the same."""
    time.sleep(0.5)
    white1, black1 = clock_crops(app, name + "-1")
    time.sleep(WATCH_S)
    white2, black2 = clock_crops(app, name + "-2")
    check(differ(white1, white2) == 0, "%s: White's clock moved on the screen" % name)
    check(differ(black1, black2) == 0, "%s: Black's clock moved on the screen" % name)
    shown = shown_clocks(app, since)
    check(len(set(shown)) <= 1, "%s: the clocks shown changed: %r" % (name, shown))


def test(env):
    prepare(env, LEVEL)
    app = env.start()
    app.wait("> get_position")
    check(app.sent("set_options autoclock 1"), "a timed level without the clock running from the position")

    # A checkmate between two humans: the mated side's clock stands.
    app.type_moves(FOOLS_MATE)
    answer_box(app, app.wait("< checkmate"), "Velmor: checkmate")
    clocks_stand(app, "checkmate", app.mark())

    # The engine takes Black; after its answer White plays d4, and while the
    # engine thinks two plies are taken back: Black is to move, and the
    # engine, asked for nothing, waits with its clock standing.
    m = app.mark()
    app.menu("Play", "Start New Game")
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader", app.wait("> new_game", m))
    m = app.mark()
    app.type("e2e4")
    app.key("Return")
    app.wait("< position ", app.wait("< move 1... ", app.wait("> make_move e2e4", m), timeout=60))
    m = app.mark()
    app.type("d2d4")
    app.key("Return")
    app.wait("< searching", app.wait("> make_move d2d4", m))
    m = app.mark()
    app.key("bracketleft")
    app.wait("< ply 2", app.wait("> back", m))
    app.key("bracketleft")
    i = app.wait("< ply 1", app.wait("> back", app.wait("< ply 2", m) + 1))
    clocks_stand(app, "take-back", i)
    check(not [l for l in app.lines(m) if l.startswith(("< move ", "> begin_search"))],
          "the engine moved or was asked to after the take-back: %r" % app.lines(m))

    # Velmor Plays Both from a position where White's king takes the last
    # man: a draw, and the engine stops.
    xclip_in(BARE_KINGS)
    m = app.mark()
    app.menu("Clipboard", "Paste Position")
    app.wait("< position " + BARE_KINGS, app.wait("> set_position", m))
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Both")
    i = app.wait("< draw", app.wait("< move 1. Kxb2", app.wait("> self_play", m)))
    answer_box(app, i, "Velmor: draw")
    clocks_stand(app, "draw", app.mark())
    app.screenshot("draw-end")
    clocks = shown_clocks(app)
    check(clocks and min(min(c) for c in clocks) >= 0, "a clock below 0: %r" % clocks)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("clocks_stand", test)
