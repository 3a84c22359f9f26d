#!/usr/bin/env python3
"""After a take-back the player's clock runs and the idle engine's waits, in
a game of 2 minutes with the human playing White (Velmor Plays Black).
After 1. e4 and 2. d4 and the engine's answers, two plies are taken back:
White, the player, is to move, and White's clock counts down on the screen
while Black's stands; the player's next move (Nf3) is charged what White's
clock showed. Once the engine has answered, its move is taken back: Black,
the engine, is to move and is asked for nothing, and both clocks stand until
it is asked to move (Start Thinking); its move is then charged its time."""

import time

from gui_clocks import clock_crops, differ, shown_clocks
from gui_clocks_stand import clocks_stand
from velmorgui import check, main

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 0, "seconds": 120, "increment": 0}}
# Seconds the clocks are watched: whole seconds must pass on them.
WATCH_S = 3.2


def shell_clocks(app, start=0):
    """The shell's clocks as its "clock" replies gave them: (white, black) in
    seconds."""
    out = []
    for line in app.lines(start):
        if line.startswith("< clock "):
            white, black = line.split()[2:4]
            out.append((float(white), float(black)))
    return out


def play(app, move, answer):
    """The player's move, and the engine's answer (its "move" line, such as
    "2... ") with the position after it. Returns the trace index of that
    position."""
    m = app.mark()
    app.type(move)
    app.key("Return")
    return app.wait("< position ", app.wait("< move " + answer, app.wait("> make_move " + move, m), timeout=60))


def take_back(app, plies, ply):
    """Takes back (the "[" key) one ply after the other down to ply; returns
    the trace index of the last "ply" reply."""
    i = app.mark()
    for n in range(plies):
        app.key("bracketleft")
        i = app.wait("< ply %d" % (ply + plies - n - 1), app.wait("> back", i)) + 1
    return i - 1


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    app.wait("> get_position")
    check(app.sent("set_options autoclock 1"), "a timed level without the clock running from the position")
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader", m)
    play(app, "e2e4", "1... ")
    play(app, "d2d4", "2... ")

    # Two plies taken back: the player, White, is to move and thinks; White's
    # clock runs on the screen and in the shell, Black's stands.
    i = take_back(app, 2, 2)
    time.sleep(0.5)
    white1, black1 = clock_crops(app, "player-1")
    time.sleep(WATCH_S)
    white2, black2 = clock_crops(app, "player-2")
    check(differ(white1, white2) > 0, "White's clock stood on the screen while the player thought after the take-back")
    check(differ(black1, black2) == 0, "Black's clock moved on the screen while White was to move")
    clocks = shell_clocks(app, i)
    check(len(clocks) >= 2, "the clocks were asked for %d times after the take-back" % len(clocks))
    check(clocks[-1][0] < clocks[0][0] - 2.5, "White's clock did not run after the take-back: %r" % clocks)
    check(len({b for _, b in clocks}) == 1, "Black's clock ran while White was to move: %r" % clocks)

    # The player's move is charged what White's clock showed when it was sent.
    m = app.mark()
    app.type("g1f3")
    app.key("Return")
    sent = app.wait("> make_move g1f3", m)
    before = shown_clocks(app, 0, sent)[-1][0]
    app.wait("= clocks ", app.wait("> get_clock", app.wait("< ply 3", sent)))
    after = [w for w, _ in shown_clocks(app, m)][-1]
    check(before - 1 <= after <= before,
          "White's clock showed %d s and was charged down to %d s" % (before, after))
    check(after <= 120 - 4, "White's move was not charged the time since the take-back")
    app.wait("< position ", app.wait("< move 2... ", m, timeout=60))

    # The engine's move taken back: Black, the engine, is to move and is
    # asked for nothing; its clock is held, and so both clocks stand.
    i = take_back(app, 1, 3)
    clocks_stand(app, "engine-held", i)
    check(not [l for l in app.lines(i) if l.startswith(("< move ", "> begin_search"))],
          "the engine moved or was asked to after the take-back: %r" % app.lines(i))
    held = shell_clocks(app, i)[-1]

    # Asked to move, the engine's clock runs, and its move is charged (the
    # clocks the shell gives at once in the position after it).
    m = app.mark()
    app.menu("Play", "Start Thinking...")
    i = app.wait("< searching", app.wait("> begin_search", app.wait("> pause_clock 0", m)))
    i = app.wait("< clock ", app.wait("< position ", app.wait("< move 2... ", i, timeout=60)))
    charged = shell_clocks(app, i)[0]
    check(charged[1] < held[1], "the engine's move was not charged: Black %.3f s, then %.3f s" % (held[1], charged[1]))
    check(abs(charged[0] - held[0]) < 0.1, "White's clock ran while the engine thought: %r, then %r" % (held, charged))
    app.screenshot("engine-moved")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("clocks_takeback", test)
