#!/usr/bin/env python3
"""A whole game against the engine, chosen in the menu: Velmor plays Black at
a short level. Each of White's moves is picked (seeded) from the legal moves
that the tool engtool lists for the last position in the trace, and dragged
on the board; the engine answers. The game stops at a checkmate, a stalemate
or a draw (whose message box is closed), or after MAX_PLIES half-moves. Then Save Game writes it to a new file:
pgn-extract reads there exactly the moves of the trace, and so does the
program's own Load Game after a new game (the shell's history), and the game
pane lists them."""

import os
import random
import re
import shutil

from formsgui import check, load_only_game, main, open_with_file, prepare, run

SEED = 28
# Twenty moves a side keep the scenario within a minute.
MAX_PLIES = 40
GAME_ENDS = ("< checkmate", "< stalemate", "< draw")
# A short slide keeps the moves quick; the slide itself has a test of its own.
LEVEL = {"Preferences": {"show_search": 0, "animate_delay": 100},
         "TimeControl": {"moves": 0, "seconds": 10, "increment": 0}}


def after_position(app, i):
    """The shell's replies that follow the position reply at index i: its
    "ply" comes after the GUI's own commands (the last "pause_clock 0"), and
    the end of the game, when there is one, right behind it. Returns the
    index of the line behind "ply" and the game end or None."""
    i = app.wait("> pause_clock 0", i)
    i = app.wait("< ply ", i) + 1
    app.wait(re.compile(""), i)
    line = app.lines()[i]
    return i, next((e for e in GAME_ENDS if line.startswith(e)), None)


def test(env):
    prepare(env, dict(LEVEL, Preferences=dict(LEVEL["Preferences"], pgn_path=env.folder)))
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.menu("Play", "Set Players...", "Velmor Plays Black")
    app.wait('> set_pgnheader Event "?"; Site "?"; Date "??.??.??"; Round "?"; White "Human"; Black "Velmor";', m)

    # The window stays where it is: the squares' places are taken once.
    g = env.board_image(os.path.join(env.shots, "geometry.ppm"))
    places = {}

    def square(name):
        if name not in places:
            places[name] = app.square_point(name, g)
        return places[name]

    rng = random.Random(SEED)
    played = []  # the coordinate moves of the game, from the trace
    fen = app.last_position()
    ended = None
    while len(played) < MAX_PLIES and not ended:
        moves = sorted(mv for mv in env.legal_moves(fen) if len(mv) == 4 or mv[4] == "q")
        check(moves, "no legal move and no end of the game in " + fen)
        move = rng.choice(moves)
        m = app.mark()
        before = app.visible_windows()
        app.drag_points(*square(move[:2]), *square(move[2:4]), steps=4)
        text = move[:4] + ("=Q" if len(move) == 5 else "")
        i, _ = app.wait_answering("> make_move " + text, m, before)
        i = app.wait("< position ", i)
        played.append(app.prev_move(i))
        i, ended = after_position(app, i)
        if ended:
            break
        i = app.wait("< move ", app.wait("< searching", i))
        i = app.wait("< position ", i)
        played.append(app.prev_move(i))
        fen = app.last_position(i)
        i, ended = after_position(app, i)
    if ended:
        app.wait("= message Velmor: " + ended[2:], i)
        app.close_box()
    fen = app.last_position()
    check(app.wait_board("game-end", fen, last=played[-1][:4]) == 0, "the board at the end is not " + fen)
    print("%d half-moves, %s: %s" % (len(played), ended[2:] if ended else "no end", " ".join(played)))
    saved_and_loaded(env, app, played)
    check(app.exit() == 0, "File/Exit did not end the program with code 0")


def listed_moves(line):
    """The moves of a "= game list" trace line: its lines after the seven
    tags, without the move numbers and the "..." of Black's lines."""
    rows = line.split(": ", 1)[1].split("|")[7:]
    return [w for row in rows for w in row.split() if not re.match(r"^(\d+\.|\.\.\.)$", w)]


def coordinates(move):
    """A move of the trace ("e5d6ep" en passant, "g2h1=Q") as pgn-extract
    and engtool write it ("e5d6", "g2h1q")."""
    move = move.replace("=", "").lower()
    return move[:-2] if move.endswith("ep") else move


def saved_and_loaded(env, app, played):
    """Save Game to "game.pgn" with the players the menu set; pgn-extract
    reads the trace's moves there; after Start New Game, Load Game brings
    them back into the shell's history and the game pane's list."""
    f = open_with_file(app, 111, ("File", "Save Game..."), "game")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not save the game")
    path = env.path("game.pgn")
    i = app.wait('> save_game "%s"' % path, f.start)
    app.wait(re.compile(""), i + 1)  # the shell has done it
    r = run([shutil.which("pgn-extract") or "/usr/games/pgn-extract", "-s", "-Wuci", "--nocomments", path])
    check(r.returncode == 0, "pgn-extract: " + r.stderr)
    check('[White "Human"]' in r.stdout and '[Black "Velmor"]' in r.stdout, "pgn-extract reads:\n" + r.stdout)
    # pgn-extract writes a promotion as "g2h1Q".
    moves = [w.lower() for line in r.stdout.splitlines() if not line.startswith("[") for w in line.split()]
    coords = [coordinates(mv) for mv in played]
    check(moves[:-1] == coords, "pgn-extract reads the moves %r, not %r" % (moves, coords))

    r = run([os.path.join(env.bin, "engtool"), "san", "startpos", *coords])
    check(r.returncode == 0, "engtool san: " + r.stderr)
    sans = r.stdout.splitlines()[-1].split()
    f = load_only_game(app, "game.pgn")
    i = app.wait_all(['> load_game "%s" 1' % path, "< history "], f.start)
    history = app.all_lines()[i][len("< history "):].split()
    check(history == sans, "the loaded game is %r, not %r" % (history, sans))
    i = app.wait("= game list ", i)
    listed = [l for l in app.lines(i) if l.startswith("= game list ")][-1]
    check(listed_moves(listed) == sans, "the game pane lists %r, not %r" % (listed_moves(listed), sans))


if __name__ == "__main__":
    main("game", test)
