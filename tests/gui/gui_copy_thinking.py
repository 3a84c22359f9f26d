#!/usr/bin/env python3
"""Copy Position while the engine thinks on its move: the copy asks the
shell for the position and puts it on the clipboard, and the search goes
on to its own end. Between "searching" and the engine's move the trace
holds no command that stops, restarts or hurries the search, and the move
comes after the search has used most of its time (the final report's
seconds)."""

import re

from formsgui import check, main, wait_clipboard

THINK_S = 5
LEVEL = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": THINK_S}}
STOPS = ("> end_search", "> abort_search", "> begin_search", "> self_play", "> set_options analysis_mode")


def test(env):
    env.write_ini(LEVEL)
    app = env.start()
    app.wait("> get_position")

    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays White")
    searching = app.wait("< searching", app.wait("> begin_search", m))
    app.wait("< report ", searching)
    m = app.mark()
    app.menu("Clipboard", "Copy Position")
    copied = app.wait("> get_position", m)
    fen = app.last_position(app.wait("< position ", copied))
    text = wait_clipboard(lambda t: t == fen)
    check(text == fen, "the clipboard holds %r, not %r" % (text, fen))
    moved = app.wait("< move ", searching, timeout=THINK_S * 6)
    check(copied < moved, "the engine moved before the copy")
    stops = [l for l in app.lines(searching)[:moved - searching] if l.startswith(STOPS)]
    check(not stops, "the copy touched the search: %r" % stops)
    reports = [l for l in app.lines(searching)[:moved - searching] if l.startswith("< report ")]
    seconds = float(re.search(r"\bacs ([0-9.]+);", reports[-1]).group(1))
    check(seconds >= THINK_S / 2, "the search ended after %.1f s of %d" % (seconds, THINK_S))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("copy_thinking", test)
