#!/usr/bin/env python3
"""Save Position to a new file named without its extension, in a folder
with blanks (the save chooser takes a new name and adds ".epd"), then Load
Position from it: the list shows the record, a double click sets the
position up and makes its operations its comment, once. The choosers
leave the current folder alone: the quick-save game goes to the folder the
program started in."""

import os

from formsgui import check, main, open_with_file, prepare

def test(env):
    folder = env.path("my positions")
    os.mkdir(folder)
    prepare(env, {"Preferences": {"epd_path": folder}})
    app = env.start()
    app.wait("> get_position")
    m = app.mark()
    app.type("e2e4")
    app.key("Return")
    i = app.wait("< position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b", m)
    epd = app.all_lines()[i][len("< position "):]

    f = open_with_file(app, 112, ("File", "Save Position..."), "new positions")
    line = [l for l in app.lines(m) if l.startswith("= chooser Save Position|")]
    check(line == ["= chooser Save Position|EPD Files |*.epd|All Files |*|%s|save" % folder],
          "the chooser got %r" % line)
    f.type_into(1003, "after e4")
    f.type_into(1004, "e5")
    f.screenshot("save-position")
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not save the position")
    saved = os.path.join(folder, "new positions.epd")
    with open(saved) as s:
        lines = s.read().splitlines()
    check(lines == ['%s id "after e4"; bm e5;' % epd], "the file holds %r" % lines)

    f = open_with_file(app, 110, ("File", "Load Position..."), "new positions.epd")
    check(f.lists[0][0] == 1, "the list holds %d records, not 1" % f.lists[0][0])
    f.screenshot("load-position")
    f.list_row(1012, 0, double=True)
    check(f.wait_closed() == 1, "the double click did not load the position")
    app.wait("> set_position " + epd, f.start)
    comments = app.sent("set_comment", f.start)
    check(comments == ['> set_comment id "after e4"; bm e5;'], "the comments sent: %r" % comments)
    # A move and back: the position's comment, as the shell keeps it.
    m = app.mark()
    app.type("e7e5")
    app.key("Return")
    app.wait("< position ", m)
    m = app.mark()
    app.type("[")
    i = app.wait("< comment ", app.wait("> back", m))
    check(app.all_lines()[i] == '< comment id "after e4"; bm e5;', "the comment is " + app.all_lines()[i])

    check(app.exit() == 0, "File/Exit did not end the program with code 0")
    check(os.path.exists(env.path("chess.000")), "no quick-save game in the starting folder")
    check(not os.path.exists(os.path.join(folder, "chess.000")), "the quick-save game went to the chosen folder")


if __name__ == "__main__":
    main("forms_positions", test)
