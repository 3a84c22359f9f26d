#!/usr/bin/env python3
"""An engine run that ends in an error: the engine cannot have its
transposition table (the process may not map that much memory), the error
is shown in a box over the main window, and once it is closed the program
ends with code 1 without writing the settings file."""

from velmorgui import check, main

TABLE_KB = 2000000           # about 2 GB
ADDRESS_SPACE = 1500000000   # the limit the process runs under


def test(env):
    env.write_ini({"Preferences": {"show_search": 0}, "Engine": {"ttable_size": TABLE_KB}})
    with open(env.path("velmor.ini")) as f:
        settings = f.read()
    app = env.start(wrapper=["prlimit", "--as=%d" % ADDRESS_SPACE])
    app.wait("= message Velmor: Not enough memory for transposition table")
    app.screenshot("error-box")
    app.close_box("Velmor")
    check(app.wait_end() == 1, "the program did not end with code 1")
    with open(env.path("velmor.ini")) as f:
        check(f.read() == settings, "the settings file was written after the failed run")


if __name__ == "__main__":
    main("xerror", test)
