#!/usr/bin/env python3
"""What the player is told, and what the program leaves alone. A settings
file with a pane 100000 pixels high still gives a main window that fits the
screen, and a fitted height is written back. Set Engine Parameters offers
the program's own settings files only (velmorx.ini, velmorx's key=value
file, is not among them), and Cancel after choosing another file keeps the
file in use: at the end only velmor.ini is written. A game saved where no
file can be made (in /proc, whoever runs the test) is not a silent success:
the shell's error shows in a message box."""

import os
import shutil
import time

from formsgui import check, main, open_form, open_with_file, prepare, shoot
from velmorgui import SCREEN

OTHER_INI = "[TimeControl]\nmoves=40\nseconds=300\n[Engine]\nttable_size=2048\n"
SAVE_PATH = "/proc/velmor-save.pgn"


def test(env):
    prepare(env, {"Preferences": {"AnnotateWindowHeight": 100000, "pgn_path": "/proc"}})
    velmorx = os.path.join(env.src, "data", "velmorx.ini")
    shutil.copy2(velmorx, env.path("velmorx.ini"))
    with open(env.path("other.ini"), "w") as f:
        f.write(OTHER_INI)
    with open(velmorx) as f:
        velmorx_text = f.read()

    app = env.start()
    app.wait("> get_position")
    screen_w, screen_h = map(int, SCREEN.split("x")[:2])
    x, y, w, h = app.geometry()
    check(0 <= x and 0 <= y and x + w <= screen_w and y + h <= screen_h,
          "the main window %r is not inside the screen %dx%d" % ((x, y, w, h), screen_w, screen_h))
    _, ay, _, ah = app.parts["annotation"]
    check(ay + ah <= h, "the annotation pane %r reaches below the window" % (app.parts["annotation"],))
    app.screenshot("fitted-window")

    # The settings files: velmor.ini and other.ini, not velmorx.ini.
    f = open_form(app, 120, "Settings", "Set Engine Parameters...")
    check(f.lists[0][0] == 2, "the list holds %d files, not other.ini and velmor.ini" % f.lists[0][0])
    f.screenshot("engine-files")
    f.list_row(1021, 0)  # other.ini, read at once
    f.click(2)
    check(f.wait_closed() == 0, "Cancel did not close the form")

    # Save Game where no file can be made: the shell's error in a box.
    f = open_with_file(app, 111, ("File", "Save Game..."), "velmor-save")
    f.type_into(1016, "Ann")
    f.type_into(1017, "Bob")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not close Save Game")
    app.wait('> save_game "%s"' % SAVE_PATH, f.start)
    app.wait("= message Velmor: save_game: game not saved in " + SAVE_PATH, f.start)
    box = app.window_named("Velmor")
    check(box, "no message box for the failed save")
    time.sleep(0.3)  # drawn
    shoot(app, app.geometry(box), "save-failed-box")
    app.close_box("Velmor")

    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    with open(env.path("velmorx.ini")) as f:
        check(f.read() == velmorx_text, "velmorx.ini was written")
    with open(env.path("other.ini")) as f:
        check(f.read() == OTHER_INI, "other.ini was written")
    ini = env.read_ini()
    height = int(ini[("Preferences", "AnnotateWindowHeight")])
    check(0 < height < screen_h, "AnnotateWindowHeight=%d written back" % height)


if __name__ == "__main__":
    main("forms_refusals", test)
