#!/usr/bin/env python3
"""Adjudicate Game: White wins a rated game (the human plays White against
the engine): rating.dat gains the line of the result and the box shows the
rating it gives. Unrated, a result records nothing. A result that cannot be
stored (a folder named rating.dat) is told in place of the rating."""

import os

from formsgui import answer_box, check, main, open_form, prepare

ADJUDICATE = ("Play", "Adjudicate Game...")


def test(env):
    prepare(env, {"Engine": {"computer_rating": 2000}, "Preferences": {"human": "Ann"}})
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait("> set_pgnheader ", m)

    f = open_form(app, 124, *ADJUDICATE)
    f.screenshot("adjudicate")
    f.click(1000)  # White Wins
    f.click(1052)  # Rated Game
    f.click(1)
    # Ann(1000) beat Velmor(2000): (2000 + 400) / 1.
    answer_box(app, f.start, "Velmor: After 1 games, your rating is 2400")
    check(f.wait_closed() == 1, "OK did not close the form")
    with open(env.path("rating.dat")) as r:
        lines = r.read().splitlines()
    check(lines == ["Ann(1000) - Velmor(2000) 1-0"], "rating.dat holds %r" % lines)

    f = open_form(app, 124, *ADJUDICATE)
    f.click(1001)
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not close the form")
    with open(env.path("rating.dat")) as r:
        check(len(r.read().splitlines()) == 1, "an unrated game was recorded")

    os.remove(env.path("rating.dat"))
    os.mkdir(env.path("rating.dat"))
    f = open_form(app, 124, *ADJUDICATE)
    f.click(1002)  # Draw
    f.click(1052)
    f.click(1)
    answer_box(app, f.start, "Velmor: The result was not stored in %s: it is a folder" % env.path("rating.dat"))
    check(f.wait_closed() == 1, "OK did not close the form")
    check(os.listdir(env.path("rating.dat")) == [], "something was written into the folder")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_adjudicate", test)
