#!/usr/bin/env python3
"""The clock shown is the clock charged, in a game of 2 minutes: while the
engine analyses for White (the human plays both, then the engine takes
Black), White's clock counts down on the screen and White's move is charged
what it showed; while the engine ponders on White's time after its answer
and the players are changed (the human plays both again, and the analysis
for White follows), White's clock goes on counting down. No clock shown
ever goes up."""

import time

from velmorgui import check, main, run

LEVEL = {"Preferences": {"show_search": 1}, "TimeControl": {"moves": 0, "seconds": 120}}
# Seconds each phase is watched: whole seconds must pass on the clock.
WATCH_S = 3.2


def seconds(label):
    """Seconds of a clock label ("* 00:09:58" or "00:09:58 *")."""
    h, m, s = (int(v) for v in label.strip(" *").split(":"))
    return h * 3600 + m * 60 + s


def shown_clocks(app, start=0, end=None):
    """The clocks as the game pane showed them, in turn: (white, black),
    from trace line start on (up to line end when given)."""
    out = []
    for line in app.lines(start)[:None if end is None else end - start]:
        if line.startswith("= clocks "):
            white, black = line[len("= clocks "):].split("|")
            out.append((seconds(white), seconds(black)))
    return out


def clock_crops(app, name):
    """A screenshot, and White's and Black's clock cut from it (the top line
    of the game pane, its left and right half)."""
    shot = app.screenshot(name)
    wx, wy, _, _ = app.geometry()
    gx, gy, gw, _ = app.parts["game"]
    half = (gw - 10) // 2
    white = app.crop(shot, (wx + gx + 5, wy + gy + 2, half, 14), name + "-white")
    black = app.crop(shot, (wx + gx + 5 + half, wy + gy + 2, gw - 10 - half, 14), name + "-black")
    return white, black


def differ(a, b):
    r = run(["compare", "-metric", "AE", "-fuzz", "2%", a, b, "null:"])
    return int(float(r.stderr.split()[0]))


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    game = app.wait("> get_position")
    check(app.sent("set_options autoclock 1"), "a timed level without the clock running from the position")
    app.type_moves(["e2e4", "e7e5"])

    # The human plays both: the engine analyses for White, whose clock runs.
    i = app.wait("< searching", app.wait("> begin_search", app.mark()))
    time.sleep(0.5)
    white1, black1 = clock_crops(app, "analysis-1")
    time.sleep(WATCH_S)
    white2, black2 = clock_crops(app, "analysis-2")
    check(differ(white1, white2) > 0, "White's clock stood still on the screen while the engine analysed for White")
    check(differ(black1, black2) == 0, "Black's clock moved while White was to move")

    # The engine takes Black: the analysis for White goes on, and so does
    # White's clock.
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader", m)
    time.sleep(WATCH_S)
    m = app.mark()
    app.type("g1f3")
    app.key("Return")
    sent = app.wait("> make_move g1f3", m)
    app.wait("< position ", sent)
    # White's move was charged what White's clock showed when it was sent
    # (typing it takes a while on a busy machine).
    before_move = shown_clocks(app, 0, sent)[-1][0]
    app.wait("= clocks ", app.wait("> get_clock", app.wait("< ply 3", m)))
    after_move = [w for w, _ in shown_clocks(app, m)][-1]
    check(before_move - 1 <= after_move <= before_move,
          "White's clock showed %d s and was charged down to %d s" % (before_move, after_move))

    # The engine answers and ponders on White's time; the human then plays
    # both, and the analysis for White follows: White's clock goes on from
    # where it was (it does not start again from what it holds).
    app.wait("< pondering ", app.wait("< move 2... ", m, timeout=60))
    time.sleep(1.5)
    m = app.mark()
    app.menu("Play", "Set Players...", "Human Plays Both")
    app.wait("< searching", app.wait("> begin_search", app.wait("> abort_search", m)))
    time.sleep(WATCH_S)
    app.screenshot("analysis-white")
    clocks = shown_clocks(app, game)
    check(len(clocks) >= 8, "the clocks were shown %d times" % len(clocks))
    for side, name in ((0, "White"), (1, "Black")):
        values = [c[side] for c in clocks]
        for a, b in zip(values, values[1:]):
            check(b <= a, "%s's clock went up from %d s to %d s: %r" % (name, a, b, values))
    check(clocks[-1][0] <= after_move - 4, "White's clock did not count while the engine pondered and analysed")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("clocks", test)
