#!/usr/bin/env python3
"""Load Game from a file whose folder and name hold blanks: the chooser
starts in pgn_path, the list shows the three games, Search finds a game, a
double click loads the second (which starts from a set-up position) and the
board shows it; PgDn then loads the third, and at the last game PgDn loads
it again. A name that does not exist is refused by the chooser."""

import os

from formsgui import answer_window, check, choose_file, main, open_with_file, prepare, wait_gone, xdo

LOAD_GAME = ("File", "Load Game...")
SECOND_FEN = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
PGN = """[Event "First"]
[Site "Here"]
[Date "2024.01.01"]
[Round "1"]
[White "Alpha"]
[Black "Beta"]
[Result "1-0"]

1. e4 e5 2. Nf3 1-0

[Event "Second"]
[Site "There"]
[Date "2024.01.02"]
[Round "2"]
[White "Gamma"]
[Black "Delta"]
[Result "*"]
[SetUp "1"]
[FEN "%s"]

1. e4 Kd7 *

[Event "Third"]
[Site "Else"]
[Date "2024.01.03"]
[Round "3"]
[White "Epsilon"]
[Black "Zeta"]
[Result "*"]

1. c4 *
""" % SECOND_FEN


def test(env):
    folder = env.path("my games")
    os.mkdir(folder)
    path = os.path.join(folder, "three games.pgn")
    with open(path, "w") as f:
        f.write(PGN)
    prepare(env, {"Preferences": {"pgn_path": folder}})
    app = env.start()
    app.wait("> get_position")
    quoted = '"%s"' % path

    # A name that is not there: the chooser says so and stays; cancelled,
    # it loads nothing.
    m = app.mark()
    app.menu(*LOAD_GAME)
    before = app.visible_windows()
    # FLTK's chooser: PGN files first, then all files, in pgn_path, for a
    # file to open.
    i = app.wait("= chooser Load Game|", m)
    check(app.all_lines()[i] == "= chooser Load Game|PGN Files |*.pgn|All Files |*|%s|open" % folder,
          "the chooser got " + app.all_lines()[i])
    chooser = choose_file(app, "Load Game", "no such game.pgn")
    answer_window(app, before | {chooser})
    xdo("windowfocus", "--sync", chooser)
    xdo("key", "Escape")
    wait_gone(app, chooser)
    app.wait("= chooser Load Game cancelled", m)
    check(app.sent("load_game", m) == [], "a game was loaded")
    check(not any(l.startswith("= form 108") for l in app.lines(m)), "Load Game opened without a file")

    f = open_with_file(app, 108, LOAD_GAME, "three games.pgn")
    check(f.lists[0][0] == 3, "the list holds %d games, not 3" % f.lists[0][0])
    f.screenshot("load-game")
    f.type_into(1003, "Zeta")
    f.click(1023)
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not load the game found")
    app.wait_all(["> load_game %s 3" % quoted, "> set_ply 0"], f.start)

    # A double click on the second game.
    f = open_with_file(app, 108, LOAD_GAME, "three games.pgn")
    f.list_row(1012, 1, double=True)
    check(f.wait_closed() == 1, "the double click did not load the game")
    i = app.wait_all(["> load_game %s 2" % quoted, "> set_ply 0", "< position 4k3/8/8/8/8/8/4P3/4K3 w"], f.start)
    check(app.wait_board("second-game", app.last_position(i)) == 0, "the board does not show the second game")

    # PgDn: the third game, then the third again.
    for _ in range(2):
        m = app.mark()
        app.key("Next")
        app.wait_all(["> load_game %s 3" % quoted, "> set_ply 0"], m)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_load_game", test)
