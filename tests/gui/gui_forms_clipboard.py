#!/usr/bin/env python3
"""The clipboard: an empty one pastes nothing; Copy Position puts the EPD
text where xclip reads it; a FEN that xclip owns (so the text arrives after
the request) is set up by Paste Position and shown on the board; a bad FEN
is refused with a box and sends nothing. From a pasted position a pawn dragged from e7 to e8 asks for
its piece: Knight, and OK."""

from formsgui import Form, answer_box, check, main, prepare, wait_clipboard, xclip_in

PROMOTION = "8/4P2p/8/8/8/2k5/8/4K3 w - - 0 1"
BAD = "8/8/8/8/8/8/8/8 w - - 0 1"


def test(env):
    prepare(env)
    app = env.start()
    i = app.wait("< position ")
    start_epd = app.all_lines()[i][len("< position "):]

    # Nobody owns the clipboard yet: both pastes get an empty text and do
    # nothing, without a box.
    for item, kind in (("Paste Position", 2), ("Paste  Game", 1)):
        m = app.mark()
        app.menu("Clipboard", item)
        app.wait("= paste %d 0" % kind, m)
    m = app.mark()
    app.menu("Clipboard", "Copy Position")  # a command behind them: they are done
    app.wait("> get_position", m)
    check(not [l for l in app.lines(i) if l.startswith(("> set_position", "> load_game", "= message"))],
          "an empty clipboard was pasted: %r" % app.lines(i))

    text = wait_clipboard(lambda t: t == start_epd)
    check(text == start_epd, "the clipboard holds %r, not %r" % (text, start_epd))

    # Refused: no king on the board.
    xclip_in(BAD)
    m = app.mark()
    app.menu("Clipboard", "Paste Position")
    answer_box(app, m, "Velmor: The clipboard holds no position that can be set up")
    check(app.sent("set_position", m) == [], "a bad position was sent")

    xclip_in(PROMOTION)
    m = app.mark()
    app.menu("Clipboard", "Paste Position")
    i = app.wait_all(["> set_position " + PROMOTION, "< position 8/4P2p/8/8/8/2k5/8/4K3 w"], m)
    check(app.wait_board("pasted", app.last_position(i)) == 0, "the board does not show the pasted position")

    m = app.mark()
    app.drag("e7", "e8")
    f = Form(app, 126, m)
    f.screenshot("promotion")
    check(app.sent("make_move", m) == [], "the move went before the piece was chosen")
    f.click(1000)  # Knight
    f.click(1)
    check(f.wait_closed() == 1, "OK did not close the promotion dialog")
    app.wait_all(["> make_move e7e8=N", "< position 4N3/7p/8/8/8/2k5/8/4K3 b"], f.start)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_clipboard", test)
