#!/usr/bin/env python3
"""Save Game to a new file (the chooser adds ".pgn"): with White empty the
box says so and the form stays; filled in, the tags and the game go out and
the file holds the game, as pgn-extract and the program's own Load Game read
it. Copy Game puts the game on the clipboard, and Paste Game (this program
owns the clipboard, so the text comes at once) loads the same moves."""

import os
import subprocess

from formsgui import answer_box, check, load_only_game, main, open_with_file, prepare, wait_clipboard

PGN_EXTRACT = "/usr/games/pgn-extract"
MOVES = ["e2e4", "e7e5", "g1f3"]
HISTORY = "< history e4 e5 Nf3 "


def test(env):
    folder = env.path("my games")
    os.mkdir(folder)
    prepare(env, {"Preferences": {"pgn_path": folder}})
    app = env.start()
    app.wait("> get_position")
    app.type_moves(MOVES)

    f = open_with_file(app, 111, ("File", "Save Game..."), "club games")
    f.type_into(1019, "Club")
    f.type_into(1016, "")
    f.type_into(1021, "1-0")
    f.screenshot("save-game-empty-white")
    f.click(1)
    answer_box(app, f.start, ": Must specify White and Black players")
    check(f.still_open(), "the form closed without White")
    check(app.sent("save_game", f.start) == [], "a game was saved without White")
    f.type_into(1016, "Bob")
    f.type_into(1017, "Ann")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not save the game")
    path = os.path.join(folder, "club games.pgn")
    i = app.wait('> set_pgnheader Event "Club"; Site "?"; ', f.start)
    header = app.all_lines()[i]
    check('White "Bob"; Black "Ann"; Result "1-0";' in header, "the tags sent: " + header)
    app.wait('> save_game "%s"' % path, i)

    # pgn-extract reads the file as one game with these moves and tags.
    r = subprocess.run([PGN_EXTRACT, "-s", "--nocomments", "-Wsan", path], capture_output=True, text=True)
    check(r.returncode == 0, "pgn-extract: " + r.stderr)
    check('[White "Bob"]' in r.stdout and '[Event "Club"]' in r.stdout, "pgn-extract read: " + r.stdout)
    check("1. e4 e5 2. Nf3 1-0" in " ".join(r.stdout.split()), "pgn-extract read: " + r.stdout)

    # The program reads it back.
    f = load_only_game(app, "club games.pgn")
    app.wait_all(['> load_game "%s" 1' % path, HISTORY], f.start)

    # Copy Game, a new game, Paste Game.
    m = app.mark()
    app.menu("Clipboard", "Copy Game")
    app.wait("> save_game ", m)
    text = wait_clipboard(lambda t: "1. e4 e5 2. Nf3" in " ".join(t.split()))
    check("1. e4 e5 2. Nf3" in " ".join(text.split()), "the clipboard holds %r" % text)
    m = app.mark()
    app.menu("Play", "Start New Game")
    app.wait("> new_game", m)
    m = app.mark()
    app.menu("Clipboard", "Paste  Game")
    app.wait_all(['> load_game "', "> set_ply 0", HISTORY], m)
    check(not [n for n in os.listdir(env.folder) if n.startswith("tmp")], "a work file was left behind")
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


if __name__ == "__main__":
    main("forms_games", test)
