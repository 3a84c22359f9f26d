#!/usr/bin/env python3
"""Screenshots for the eye of every dialog (run with --keep and look at
each one): the file choosers and the forms of the File menu on a small PGN
file and EPD file, the forms of the Settings and Help menus, Adjudicate
Game while the engine plays a side, and the promotion piece. Each form is
left with Escape (Cancel; Player Name, which has no Cancel button, too), the
promotion with Return (its Queen); the script checks only that each one
opened and closed so."""

import re
import time

from formsgui import Form, check, choose_file, main, open_form, prepare, run, shoot

GAMES = """[Event "Club match"]
[Site "Here"]
[Date "2024.05.01"]
[Round "1"]
[White "Anna"]
[Black "Bert"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0

[Event "Club match"]
[Site "Here"]
[Date "2024.05.01"]
[Round "2"]
[White "Bert"]
[Black "Anna"]
[Result "1/2-1/2"]

1. d4 d5 2. c4 e6 1/2-1/2
"""
SUITE = '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id "back rank";\n'
# A white pawn on b7 with b8 empty (as in the promotion test).
TO_PROMOTION = ["a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"]


def chooser(app, menu_path, title, name, shot):
    """Chooses the menu item, shoots its file chooser, names the file; the
    form that opens is returned."""
    m = app.mark()
    app.menu(*menu_path)
    deadline = time.time() + 30
    while True:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]).stdout.split()
        ids = [w for w in ids if w != app.win]
        if ids:
            break
        check(time.time() < deadline, "no chooser %r" % title)
        time.sleep(0.05)
    time.sleep(0.5)  # its folder read
    shoot(app, app.geometry(ids[-1]), shot)
    choose_file(app, title, name)
    return m


def cancel(f, name):
    f.screenshot(name)
    f.key("Escape")
    check(f.wait_closed() == 0, "Escape did not cancel %s" % name)


def test(env):
    prepare(env, {"Preferences": {"pgn_path": env.folder, "epd_path": env.folder}})
    with open(env.path("games.pgn"), "w") as f:
        f.write(GAMES)
    with open(env.path("suite.epd"), "w") as f:
        f.write(SUITE)
    app = env.start()
    app.wait("> get_position")

    m = chooser(app, ("File", "Load Game..."), "Load Game", "games.pgn", "chooser-load-game")
    cancel(Form(app, 108, m), "load-game")
    m = chooser(app, ("File", "Save Game..."), "Save Game", "saved", "chooser-save-game")
    cancel(Form(app, 111, m), "save-game")
    m = chooser(app, ("File", "Load Position..."), "Load Position", "suite.epd", "chooser-load-position")
    cancel(Form(app, 110, m), "load-position")
    m = chooser(app, ("File", "Save Position..."), "Save Position", "new", "chooser-save-position")
    cancel(Form(app, 112, m), "save-position")

    for dialog, path, name in ((104, ("Settings", "Set Time Control..."), "time-control"),
                               (141, ("Settings", "Adjust Clocks..."), "adjust-clocks"),
                               (120, ("Settings", "Set Engine Parameters..."), "engine-parameters"),
                               (125, ("Settings", "Set Player Name..."), "player-name"),
                               (101, ("Help", "About Velmor..."), "about")):
        cancel(open_form(app, dialog, *path), name)

    # Adjudicate Game while the engine plays Black (White to move: no search).
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    cancel(open_form(app, 124, "Play", "Adjudicate Game..."), "adjudicate")
    app.menu("Play", "Set Players...", "Human Plays Both")

    app.type_moves(TO_PROMOTION)
    m = app.mark()
    app.drag("b7", "b8")
    f = Form(app, 126, m)
    f.screenshot("promotion")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not take the promotion piece")
    app.wait("> make_move b7b8=Q", m)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("look_dialogs", test)
