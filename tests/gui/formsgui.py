"""Helpers of the dialog tests on top of velmorgui: the modal forms, found
through the lines the program traces when it opens one ("= form N Title",
"= control ID x y w h" in form coordinates, "= list N entries H" with the
height H of a row, "= form N at
x y w h"; "= form N closed R" when it has closed), FLTK's own file chooser
(the GTK one cannot be driven: the test's FLTK settings turn it off), and
the message boxes.
"""

import os
import re
import shutil
import subprocess
import time

import velmorgui
from velmorgui import QUIET, TestFailure, WAIT_S, check, run, xdo

# FLTK's settings file of the test's home folder: the file choosers are
# FLTK's own, not GTK's.
FLTK_PREFS = ("; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n"
              "[.]\n\n[./options]\n\nFNFCUsesGTK:0\n")
# The data files of the dialogs, beside the program.
DATA = ("move.wav", "velmor.html")
KEY_DELAY_MS = 60


def prepare(env, ini=None, extra=None):
    """The test's home folder with FLTK's settings, the data files the
    dialogs use, and velmor.ini: the quiet settings with these changes
    ({section: {key: value}})."""
    os.makedirs(env.path(".fltk/fltk.org"), exist_ok=True)
    with open(env.path(".fltk/fltk.org/fltk.prefs"), "w") as f:
        f.write(FLTK_PREFS)
    os.environ["HOME"] = env.folder
    for name in DATA:
        shutil.copy2(os.path.join(env.bin, name), env.folder)
    settings = {section: dict(keys) for section, keys in QUIET.items()}
    for section, keys in (ini or {}).items():
        settings.setdefault(section, {}).update(keys)
    env.write_ini(settings)


class Form:
    """An open form: its window, its place on the screen and its controls."""

    def __init__(self, app, dialog, start):
        self.app = app
        self.dialog = dialog
        at = app.wait("= form %d at " % dialog, start)
        lines = app.all_lines()
        head = max(i for i in range(start, at) if lines[i].startswith("= form %d " % dialog))
        self.title = lines[head][len("= form %d " % dialog):]
        self.x, self.y, self.w, self.h = map(int, lines[at].split()[4:8])
        self.controls = {}
        self.lists = []
        for line in lines[head + 1:at]:
            words = line.split()
            if words[1] == "control":
                self.controls[int(words[2])] = tuple(int(v) for v in words[3:7])
            elif words[1] == "list":
                self.lists.append((int(words[2]), int(words[4])))
        self.start = at
        self.win = self._window()

    def _window(self):
        deadline = time.time() + WAIT_S
        while time.time() < deadline:
            ids = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(self.title)]).stdout.split()
            ids = [w for w in ids if w != self.app.win]
            if ids:
                return ids[-1]
            time.sleep(0.05)
        raise TestFailure("no window %r" % self.title)

    def point(self, control, dx=None, dy=None):
        x, y, w, h = self.controls[control]
        return self.x + x + (w // 2 if dx is None else dx), self.y + y + (h // 2 if dy is None else dy)

    def click(self, control, dx=None, dy=None, double=False):
        """Clicks a control (its middle, or dx, dy inside it)."""
        xdo("mousemove", "--sync", *self.point(control, dx, dy))
        xdo("click", *(["--repeat", 2, "--delay", 80] if double else []), 1)

    def focus(self):
        xdo("windowfocus", "--sync", self.win)

    def key(self, *keys):
        self.focus()
        xdo("key", "--delay", KEY_DELAY_MS, *keys)

    def type_into(self, control, text):
        """Replaces the text of a field: a click into it, its text erased,
        then the keys."""
        self.click(control)
        xdo("key", "--delay", KEY_DELAY_MS, "End", "shift+Home", "BackSpace")
        if text:
            xdo("type", "--delay", KEY_DELAY_MS, text)

    def list_row(self, control, row, double=False, which=0):
        """Clicks row (from 0) of a list (the form's first, or which)."""
        row_h = self.lists[which][1]
        self.click(control, dy=3 + row * row_h + row_h // 2, double=double)

    def wait_closed(self):
        """Waits until the form has closed; returns its result (1 OK, 0 Cancel)."""
        i = self.app.wait("= form %d closed " % self.dialog, self.start)
        return int(self.app.all_lines()[i].split()[-1])

    def screenshot(self, name):
        return shoot(self.app, (self.x, self.y, self.w, self.h), name)

    def still_open(self):
        return not any(l.startswith("= form %d closed " % self.dialog) for l in self.app.lines(self.start))


def shoot(app, rect, name):
    """A screenshot of one part of the screen (x, y, w, h), taken in one step
    (a whole screen written and then cut takes twice as long)."""
    x, y, w, h = rect
    out = os.path.join(app.env.shots, name + ".png")
    r = run(["import", "-silent", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", out])
    check(r.returncode == 0, "import: " + r.stderr)
    return out


def open_form(app, dialog, *menu_path):
    """Chooses the menu item and returns the form it opens."""
    m = app.mark()
    app.menu(*menu_path)
    return Form(app, dialog, m)


def open_with_file(app, dialog, menu_path, name):
    """Chooses the File menu item, names the file in its chooser (titled as
    the item, without its dots) and returns the form that opens."""
    m = app.mark()
    app.menu(*menu_path)
    choose_file(app, menu_path[-1].rstrip("."), name)
    return Form(app, dialog, m)


def load_only_game(app, name):
    """Start New Game, then Load Game on the file name whose list holds one
    game, taken with Return; returns the closed form."""
    m = app.mark()
    app.menu("Play", "Start New Game")
    app.wait("> new_game", m)
    f = open_with_file(app, 108, ("File", "Load Game..."), name)
    check(f.lists[0][0] == 1, "the list holds %d games, not 1" % f.lists[0][0])
    f.key("Return")
    check(f.wait_closed() == 1, "Return did not load the game")
    return f


def root_window():
    """The root window's id as xdotool prints ids (a search for an empty
    title finds it too)."""
    m = re.search(r"Window id: (0x[0-9a-fA-F]+)", run(["xwininfo", "-root"]).stdout)
    check(m, "xwininfo: no root window")
    return str(int(m.group(1), 16))


def answer_box(app, start, text_prefix, key="Return"):
    """Waits for the message box whose traced text begins with text_prefix
    (title: text) and presses key in it; returns the traced line."""
    i = app.wait("= message " + text_prefix, start)
    line = app.all_lines()[i]
    title = line[len("= message "):].split(":", 1)[0]
    deadline = time.time() + WAIT_S
    others = {app.win, root_window()}
    while time.time() < deadline:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]).stdout.split()
        ids = [w for w in ids if w not in others]
        if ids:
            # The box is the newest window of that title.
            time.sleep(0.2)
            xdo("windowfocus", "--sync", ids[-1])
            xdo("key", key)
            return line
        time.sleep(0.05)
    raise TestFailure("no message box for %r" % line)


def choose_file(app, title, name, erase=0):
    """Types a file name into FLTK's chooser titled title (it starts in the
    folder of the request, its name field holds that folder), after erasing
    that many characters of the field, and presses Return."""
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]).stdout.split()
        ids = [w for w in ids if w != app.win]
        if ids:
            break
        time.sleep(0.05)
    else:
        raise TestFailure("no file chooser %r" % title)
    # The chooser reads its folder before it takes keys.
    time.sleep(0.5)
    xdo("windowfocus", "--sync", ids[-1])
    if erase:
        xdo("key", "--delay", 20, *["BackSpace"] * erase)
    xdo("type", "--delay", KEY_DELAY_MS, name)
    time.sleep(0.3)
    xdo("key", "Return")
    return ids[-1]


def answer_window(app, before, key="Return"):
    """Waits for a window that was not among before (such as FLTK's own
    alert) and presses key in it."""
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        new = app.visible_windows() - before
        if new:
            time.sleep(0.2)
            xdo("windowfocus", "--sync", sorted(new)[-1])
            xdo("key", key)
            return
        time.sleep(0.05)
    raise TestFailure("no new window")


def wait_gone(app, win):
    """Waits until the window is no longer shown."""
    deadline = time.time() + WAIT_S
    while win in app.visible_windows():
        check(time.time() < deadline, "window %s still open" % win)
        time.sleep(0.05)


def xclip_out():
    r = run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
    return r.stdout


def wait_clipboard(ok):
    """The clipboard's text once ok(text) holds, or the last text read when
    it does not within the wait: the program takes the clipboard only after
    the reply it copies has reached the trace."""
    deadline = time.time() + WAIT_S
    text = xclip_out()
    while not ok(text) and time.time() < deadline:
        time.sleep(0.05)
        text = xclip_out()
    return text


def xclip_in(text):
    """Another program owns the clipboard with this text (xclip serves it
    until the selection is taken again)."""
    p = subprocess.Popen(["xclip", "-i", "-selection", "clipboard"], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.communicate(text.encode())
    check(wait_clipboard(lambda t: t == text) == text, "xclip did not take the clipboard")


def main(name, test):
    velmorgui.main(name, test)
