#!/usr/bin/env python3
"""A larger main window shows more of the game: after a game of 16 plies,
the window made 1100x850 gives its extra height to the game pane, whose
move list then shows every line from the first tag down to the move to
come (seen on the screen: the selected line stands where the list's row
count puts it, with no line scrolled away above it), at each board size,
with nothing cut or overlapping; the annotation pane moves down with the
game pane's lower edge. At the default size the layout is as it was."""

import subprocess
import time

from velmorgui import QUIET, check, main

MOVES = ("e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6",
         "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8")
PARTS = ("board", "game", "annotation", "search", "status")
TALL = (1100, 850)
# The game pane's place at the default settings (small board): its saved
# place under the menu bar, 200 high; the annotation pane's below it.
DEFAULT_GAME = (361, 29, 200, 200)
DEFAULT_NOTE = (361, 375, 200, 100)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def pixels(app, shot, rect):
    """The RGB rows of a part of a screenshot."""
    x, y, w, h = rect
    r = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"],
                       capture_output=True)
    check(r.returncode == 0, "convert: %s" % r.stderr)
    data = r.stdout
    # P6 header: magic, width, height, maxval, each ended by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return [[tuple(data[pos + 3 * (row * w + col):pos + 3 * (row * w + col) + 3]) for col in range(w)]
            for row in range(h)]


def list_on_screen(app, name):
    """What the game pane's list shows: the top of its white area, the top
    and height of the selected (dark blue) line, relative to the pane."""
    shot = app.screenshot(name)
    wx, wy, _, _ = app.geometry()
    gx, gy, gw, gh = app.parts["game"]
    rows = pixels(app, shot, (wx + gx, wy + gy, gw, gh))
    # The list's white area, looked for along a column a third into the pane.
    col = gw // 3
    white = [y for y in range(gh) if rows[y][col] == (255, 255, 255)]
    check(white, "%s: no list in the game pane" % name)
    blue = [y for y in range(gh) if rows[y][col][2] > 100 and rows[y][col][0] < 60 and rows[y][col][1] < 60]
    check(blue, "%s: the selected line is not shown" % name)
    return white[0], blue[0], blue[-1] - blue[0] + 1, max(white[-1], blue[-1])


def selected_line(app, start=0):
    """The number (from 1) of the selected line of the game list and the
    number of lines, from the last "= game list" trace line."""
    line = [l for l in app.lines(start) if l.startswith("= game list ")][-1]
    head, entries = line[len("= game list "):].split(": ", 1)
    return int(head), len(entries.split("|"))


def check_layout(app, start, what, width, height):
    parts = app.refresh_layout(start)
    check(parts["window"] == (width, height), "%s: the layout is for %dx%d" % (what, *parts["window"]))
    for i, p in enumerate(PARTS):
        x, y, w, h = parts[p]
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height, "%s: %s sticks out of the window" % (what, p))
        for q in PARTS[i + 1:]:
            check(not overlap(parts[p], parts[q]), "%s: %s overlaps %s" % (what, p, q))
    return parts


def wait_size(app, width, height):
    deadline = time.time() + 10
    while app.geometry()[2:] != (width, height):
        check(time.time() < deadline, "the window is %dx%d, not %dx%d" % (*app.geometry()[2:], width, height))
        time.sleep(0.1)


def test(env):
    env.write_ini(QUIET)
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.type_moves(MOVES)
    # Seven tags, a line a move, and the line of the move to come, selected.
    lines = 7 + len(MOVES) + 1
    app.wait("= game list %d: " % lines, m)
    selected, count = selected_line(app)
    check(selected == count == lines, "the game list holds %d lines, line %d selected" % (count, selected))

    # The default size: the layout as it always was; the list shows the
    # last lines of the game.
    parts = check_layout(app, 0, "default", *app.parts["window"])
    check(parts["game"] == DEFAULT_GAME and parts["annotation"] == DEFAULT_NOTE,
          "default size: game pane %s, annotation %s" % (parts["game"], parts["annotation"]))
    default_w, default_h = parts["window"]
    top, bar, row, bottom = list_on_screen(app, "default")
    rows_default = (bottom - top + 1) // row
    check(bar - top == (rows_default - 1) * row and rows_default < selected,
          "default size: the selected line is %d px below the top of a list of %d rows" % (bar - top, rows_default))

    m = app.mark()
    app.xdo_resize(*TALL)
    app.wait("= layout board ", m)
    wait_size(app, *TALL)
    for size in ("Small", "Medium", "Large"):
        if size != "Small":
            m = app.mark()
            app.menu("View", "Board Size", size)
            app.wait("> get_prev_move", m)
            app.size = size.lower()
        parts = check_layout(app, m, size, *TALL)
        check(app.wait_board("tall-" + app.size, app.last_position(), last=MOVES[-1]) == 0,
              "%s: the board differs from the drawing" % size)
        gx, gy, gw, gh = parts["game"]
        ax, ay, aw, ah = parts["annotation"]
        sx, sy, _, _ = parts["search"]
        check(gh > DEFAULT_GAME[3] + 200, "%s: the game pane is %d high in the taller window" % (size, gh))
        check(ay + ah + 5 <= sy and ay - (gy + gh) == DEFAULT_NOTE[1] - DEFAULT_GAME[1] - DEFAULT_GAME[3],
              "%s: the annotation pane at %s, the game pane %s, the search pane at %d" % (size, parts["annotation"],
                                                                                        parts["game"], sy))
        # On the screen: more rows than at the default size, filled from the
        # top down to the selected line (the last) when all lines fit, else
        # down to the last row with the selected line there.
        top, bar, row, bottom = list_on_screen(app, "tall-" + size.lower())
        rows = (bottom - top + 1) // row
        check(rows >= rows_default + 10,
              "%s: the list shows %d rows, %d at the default size" % (size, rows, rows_default))
        check(bar - top == (min(rows, selected) - 1) * row,
              "%s: the selected line %d is %d px below the top of a list of %d rows of %d px"
              % (size, selected, bar - top, rows, row))
    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    ini = env.read_ini()
    check(int(ini[("Preferences", "GameWindowHeight")]) == DEFAULT_GAME[3],
          "the game pane's saved height became %s" % ini[("Preferences", "GameWindowHeight")])


if __name__ == "__main__":
    main("tall_window", test)
