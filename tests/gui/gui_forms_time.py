#!/usr/bin/env python3
"""Set Time Control: a kind, its numbers, OK sends the time control; a
kind clicked and then cancelled (Escape) sends nothing but stays, as the
dialog shows when it opens again. A number that is none is refused with the
form kept open. Adjust Clocks with its spin boxes; a clock typed that is no
whole number of seconds is refused as typed."""

from formsgui import answer_box, check, main, open_form, prepare

TC = ("Settings", "Set Time Control...")


def test(env):
    prepare(env)
    app = env.start()
    app.wait("> get_position")

    # Tournament, 40 moves in 7200 seconds, by mouse and keys.
    f = open_form(app, 104, *TC)
    f.click(1000)
    f.type_into(1003, "40")
    f.type_into(1004, "7200")
    f.screenshot("time-tournament")
    f.click(1)
    check(f.wait_closed() == 1, "OK did not close the form with OK")
    app.wait_all(["> set_level tournament 40 7200", "> set_options operator_time 0"], f.start)

    # Sudden Death clicked, then Escape: nothing is sent ...
    f = open_form(app, 104, *TC)
    f.click(1001)
    m = app.mark()
    f.key("Escape")
    check(f.wait_closed() == 0, "Escape did not cancel")
    check(app.sent("set_level", m) == [], "a cancelled dialog sent the time control")
    # ... and the dialog opens on Sudden Death, with 0 moves: Return is OK.
    f = open_form(app, 104, *TC)
    f.screenshot("time-reopened")
    f.type_into(1039, "5")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not press OK")
    app.wait("> set_level game 7200 5", f.start)

    # Seconds that are no number: refused, the form stays and takes keys.
    f = open_form(app, 104, *TC)
    f.type_into(1004, "")
    f.click(1)
    answer_box(app, f.start, "Velmor: Moves, Seconds and Increment must be whole numbers")
    f.type_into(1004, "60")
    f.key("Return")
    check(f.wait_closed() == 1, "the form did not close after the number was mended")
    app.wait("> set_level game 60 5", f.start)

    # Adjust Clocks: what is typed stays as typed, and what is no clock is
    # refused with the range, the form kept open: no negative number turned
    # into 0, no fraction into its digits.
    f = open_form(app, 141, "Settings", "Adjust Clocks...")
    for typed in ("-5", "1.5"):
        m = app.mark()
        # xdotool takes a leading "-" for an option: the minus goes in by key.
        f.type_into(1003, typed.lstrip("-"))
        if typed.startswith("-"):
            f.key("Home", "minus")
        f.key("Return")
        answer_box(app, m, "Velmor: The clocks must be whole numbers of seconds from 0 to 359999")
        check(f.still_open(), "Adjust Clocks closed on %r" % typed)
    check(app.sent("set_clock", f.start) == [], "a refused clock was sent")
    f.screenshot("clocks-refused")
    f.key("Escape")
    check(f.wait_closed() == 0, "Escape did not cancel Adjust Clocks")

    # Adjust Clocks: the spin box's arrows and typed seconds.
    f = open_form(app, 141, "Settings", "Adjust Clocks...")
    f.type_into(1003, "100")
    x, y, w, h = f.controls[1004]
    f.type_into(1004, "200")
    f.click(1004, dx=w - 4, dy=3)  # the up arrow
    f.screenshot("clocks")
    f.key("Return")
    check(f.wait_closed() == 1, "Adjust Clocks did not close with OK")
    app.wait("> set_clock 100.000000 201.000000", f.start)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_time", test)
