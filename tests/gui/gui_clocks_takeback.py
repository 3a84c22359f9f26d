#!/usr/bin/env python3
"""After a take-back the player's clock runs and the idle engine's waits, in
a game of 2 minutes with the human playing White (Velmor Plays Black).
After 1. e4 and 2. d4 and the engine's answers, two plies are taken back:
White, the player, is to move, and White's clock counts down on the screen
while Black's stands; the player's next move (Nf3) is charged what White's
clock showed. Once the engine has answered, its move is taken back: Black,
the engine, is to move and is asked for nothing, and both clocks stand until
it is asked to move (Start Thinking), some seconds later; the held seconds
are nobody's time: the search time the status bar shows starts near 0, and
the engine's move is charged the search time of its last report."""

import time

from gui_clocks import clock_crops, differ, shown_clocks
from gui_clocks_stand import clocks_stand
from velmorgui import check, main

LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 0, "seconds": 120, "increment": 0}}
# Seconds the clocks are watched: whole seconds must pass on them.
WATCH_S = 3.2
# Seconds at least that the engine's clock is held before it is asked to
# move: many more than the search time its status bar may show at first.
HOLD_S = 6.0
# Seconds the search time first shown may reach, and the most the charge of
# the engine's move may differ from its last report's search time.
FIRST_TIME_S = 2.0
CHARGE_SLACK_S = 1.0


def shell_clocks(app, start=0):
    """The shell's clocks as its "clock" replies gave them: (white, black) in
    seconds."""
    out = []
    for line in app.lines(start):
        if line.startswith("< clock "):
            white, black = line.split()[2:4]
            out.append((float(white), float(black)))
    return out


def status_seconds(line):
    """Seconds of the status bar's search time ("= status 1 Time: 00:00:07")."""
    h, m, sec = (int(v) for v in line.split()[-1].split(":"))
    return h * 3600 + m * 60 + sec


def report_seconds(line):
    """The search time ("acs") of a shell "report" line."""
    for field in line[len("< report "):].split(";"):
        words = field.split()
        if words and words[0] == "acs":
            return float(words[1])
    check(False, "a report without its search time: " + line)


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
    held_since = time.time()
    clocks_stand(app, "engine-held", i)
    time.sleep(max(0.0, HOLD_S - (time.time() - held_since)))
    check(not [l for l in app.lines(i) if l.startswith(("< move ", "> begin_search"))],
          "the engine moved or was asked to after the take-back: %r" % app.lines(i))
    held = shell_clocks(app, i)[-1]

    # Asked to move, the engine's clock runs, and its move is charged (the
    # clocks the shell gives at once in the position after it). The search
    # starts from 0: the status bar's time and the reports' start near it,
    # not at the seconds held.
    m = app.mark()
    held_s = time.time() - held_since
    app.menu("Play", "Start Thinking...")
    searching = app.wait("< searching", app.wait("> begin_search", app.wait("> pause_clock 0", m)))
    moved = app.wait("< move 2... ", searching, timeout=60)
    i = app.wait("< clock ", app.wait("< position ", moved))
    charged = shell_clocks(app, i)[0]
    check(charged[1] < held[1], "the engine's move was not charged: Black %.3f s, then %.3f s" % (held[1], charged[1]))
    check(abs(charged[0] - held[0]) < 0.1, "White's clock ran while the engine thought: %r, then %r" % (held, charged))
    search = app.lines(searching)[:moved - searching]
    shown = [status_seconds(l) for l in search if l.startswith("= status 1 Time: ")]
    reports = [report_seconds(l) for l in search if l.startswith("< report ")]
    check(shown and reports, "the engine's search showed no search time: %r" % search)
    check(shown[0] < FIRST_TIME_S and reports[0] < FIRST_TIME_S,
          "after the clock was held %.1f s, the search time started at %d s on the status bar (%.1f s in the"
          " first report)" % (held_s, shown[0], reports[0]))
    charge = held[1] - charged[1]
    check(abs(charge - reports[-1]) <= CHARGE_SLACK_S,
          "the engine searched %.1f s and was charged %.3f s" % (reports[-1], charge))
    app.screenshot("engine-moved")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("clocks_takeback", test)
