"""Harness of the GUI's tests: velmor runs in a virtual X server of its own
(no window manager), is driven with xdotool, and is watched through its
trace file (VELMOR_TRACE) and through screenshots compared with the board
images of the developer tool boardimage.

A test script builds an Env from its command line (--bin: the folder of
velmor and boardimage; --src: the source tree), writes the settings file it
needs and starts the program; every run lives in its own temporary folder,
which is removed unless the test fails (or --keep is given).
"""

import argparse
import contextlib
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN = "1280x1024x24"
# Waits for the program: generous, as the machine is shared.
WAIT_S = 30.0
# Pause between the steps of a drag, and of typed keys.
STEP_S = 0.04
TYPE_DELAY_MS = 60
MAIN_TITLE = r"^(VELMOR|Velmor  --  .*)$"
SQUARES = "abcdefgh"

# A settings file that keeps the engine quiet: no analysis for the human and
# about a second a move, so that the trace follows the test's own steps.
QUIET = {"Preferences": {"show_search": 0}, "TimeControl": {"moves": 1, "seconds": 1}}


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(args, **kw):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kw)


def xdo(*args):
    r = run(["xdotool", *args])
    if r.returncode != 0:
        raise TestFailure("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
    return r.stdout


def menu_state(line):
    """The greyed and checked command ids of a "= menu" trace line (the
    state worked out when a menu opens or a shortcut key is tested)."""
    greyed, checked = line[len("= menu greyed"):].split("; checked")
    return set(map(int, greyed.split())), set(map(int, checked.split()))


def move_pointer(x, y):
    """Moves the pointer and waits until it is there. xdotool's own wait
    (--sync) waits for a motion, which never comes when the pointer is
    there already."""
    out = xdo("getmouselocation", "--shell")
    here = dict(line.split("=", 1) for line in out.split())
    if (int(here["X"]), int(here["Y"])) != (int(x), int(y)):
        xdo("mousemove", "--sync", x, y)


def square_index(name):
    return SQUARES.index(name[0]) + 8 * (int(name[1]) - 1)


# ---- The virtual display ----

def start_display():
    """Starts Xvfb on a free display (it picks the number itself, so tests may
    run side by side) and returns the process and the display name."""
    rfd, wfd = os.pipe()
    # -noreset: without it the server starts afresh whenever its last client
    # leaves (an xdotool call just before the program connects), and refuses
    # connections while it does.
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    data = b""
    deadline = time.time() + WAIT_S
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([rfd], [], [], max(0.0, deadline - time.time()))
        chunk = os.read(rfd, 64) if ready else b""
        if not chunk:
            proc.kill()
            raise TestFailure("Xvfb did not start")
        data += chunk
    os.close(rfd)
    return proc, ":" + data.decode().strip()


@contextlib.contextmanager
def twm():
    """twm on the display for the length of the block: a window manager
    that frames the windows."""
    wm = subprocess.Popen(["twm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        yield wm
    finally:
        wm.terminate()
        wm.wait()


# ---- The menu model ----

MENU_MODEL = "= menu model "


def parse_menu_model(line):
    """The menu bar of a "= menu model NAME ENTRY|ENTRY|..." trace line, as
    the program traces it whenever it builds its bar: its name and its tree,
    a list of (text, children) with children None for a command."""
    name, entries = line[len(MENU_MODEL):].split(" ", 1)
    stack = [[]]
    for entry in entries.split("|"):
        kind, _, rest = entry.partition(" ")
        if kind == "end":
            if len(stack) > 1:
                done = stack.pop()
                stack[-1][-1] = (stack[-1][-1][0], done)
        elif kind == "popup":
            stack[-1].append((rest, []))
            stack.append([])
        else:
            stack[-1].append((rest.split(" ", 1)[1], None))
    return name, stack[0]


# ---- One test ----

class Env:
    """A test's display, folder and tools."""

    def __init__(self, name):
        p = argparse.ArgumentParser()
        p.add_argument("--bin", required=True)
        p.add_argument("--src", required=True)
        p.add_argument("--keep", action="store_true")
        a = p.parse_args()
        self.name = name
        self.bin = os.path.abspath(a.bin)
        self.src = os.path.abspath(a.src)
        self.keep = a.keep
        self.xvfb, display = start_display()
        os.environ["DISPLAY"] = display
        self.folder = tempfile.mkdtemp(prefix="velmor-%s-" % name)
        self.shots = os.path.join(self.folder, "shots")
        os.mkdir(self.shots)
        self.app = None
        self.install()

    def install(self):
        """The program and its default data, as the build puts them beside it
        (no opening book: the engine searches every move)."""
        shutil.copy2(os.path.join(self.bin, "velmor"), self.folder)
        for f in ("velmor.ini", "openings.epd"):
            shutil.copy2(os.path.join(self.bin, f), self.folder)
        shutil.copytree(os.path.join(self.bin, "pieces"), os.path.join(self.folder, "pieces"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_ini(self, sections):
        """Writes velmor.ini with these sections and keys only; the program
        takes its defaults for the rest."""
        with open(self.path("velmor.ini"), "w") as f:
            for section, keys in sections.items():
                f.write("[%s]\n" % section)
                for k, v in keys.items():
                    f.write("%s=%s\n" % (k, v))

    def read_ini(self):
        values, section = {}, ""
        with open(self.path("velmor.ini")) as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    section = line.strip("[]")
                elif "=" in line and not line.startswith(";"):
                    k, v = line.split("=", 1)
                    values[(section, k)] = v
        return values

    def start(self, *args, wrapper=()):
        """Starts velmor with these arguments (through a wrapper command such
        as prlimit, when given) and waits for its window."""
        self.app = Velmor(self, args, wrapper)
        return self.app

    def board_image(self, out, fen="startpos", size="small", rotated=False, last=None, marks=None):
        """The tool's board window for a position; returns its geometry."""
        cmd = [os.path.join(self.bin, "boardimage"), "--folder", self.folder, "--size", size]
        if rotated:
            cmd.append("--rotated")
        if last:
            cmd += ["--last", last]
        if marks:
            cmd += ["--marks", ",".join(marks)]
        r = run(cmd + [fen, out])
        check(r.returncode == 0, "boardimage: " + r.stderr)
        words = r.stdout.split()
        g = dict(zip(words[0::2], words[1::2]))
        return {"width": int(words[1]), "height": int(words[2]), "sqwidth": int(words[4]),
                "sqheight": int(words[5]), "bdx": int(g["bdx"]), "bdy": int(g["bdy"]),
                "bdextra": int(g["bdextra"])}

    def legal_moves(self, fen):
        """The legal moves of a position in coordinates ("e2e4", "a7a8q"),
        as the tool engtool lists them."""
        r = run([os.path.join(self.bin, "engtool"), "divide", fen, 1])
        check(r.returncode == 0, "engtool divide: " + r.stderr)
        return [line.split(":")[0] for line in r.stdout.splitlines() if ":" in line]

    def finish(self, test):
        """Runs the test; on failure tells where the folder with the trace
        and the screenshots is. Returns the exit code of the script."""
        failed = False
        try:
            test(self)
        except Exception:
            failed = True
            traceback.print_exc()
            if self.app:
                print("---- trace (last lines) ----")
                print("\n".join(self.app.all_lines()[-40:]))
                with open(self.app.output, errors="replace") as f:
                    print("---- output of the program ----")
                    print(f.read()[-2000:])
        finally:
            if self.app:
                self.app.kill()
            self.xvfb.terminate()
            self.xvfb.wait()
        if failed or self.keep:
            print("folder kept: " + self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)
        print("FAILED" if failed else "passed")
        return 1 if failed else 0


class Velmor:
    """One run of the program in the test's folder."""

    def __init__(self, env, args, wrapper=()):
        self.env = env
        self.trace = env.path("trace")
        self.first = len(self._read())  # the trace is appended to
        environ = dict(os.environ, VELMOR_TRACE=self.trace)
        # In the sanitizer build: the font and X libraries keep memory for the
        # life of the process, which the leak checker would count as ours.
        environ.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                          "lsan.supp"))
        # What the program (or FLTK, or the X library) prints goes to a file
        # that a failed test shows.
        self.output = env.path("output")
        with open(self.output, "ab") as out:
            self.proc = subprocess.Popen([*wrapper, env.path("velmor"), *args], cwd=env.folder, env=environ,
                                         stdout=out, stderr=subprocess.STDOUT)
        self.win = self.find_window()
        self.read_layout()
        self.size = "small"
        self.rotated = False

    # ---- the trace ----

    def _read(self):
        try:
            with open(self.trace, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def all_lines(self):
        return self._read()[self.first:]

    def mark(self):
        """The number of trace lines so far: wait() and lines() from there."""
        return len(self.all_lines())

    def lines(self, start=0):
        return self.all_lines()[start:]

    def wait(self, pattern, start=0, timeout=WAIT_S):
        """Waits for a trace line from index start on that begins with
        pattern (a string) or matches it (a compiled regex); returns its
        index."""
        deadline = time.time() + timeout
        while True:
            lines = self.all_lines()
            for i in range(start, len(lines)):
                line = lines[i]
                if (line.startswith(pattern) if isinstance(pattern, str) else pattern.search(line)):
                    return i
            if time.time() > deadline:
                raise TestFailure("no trace line %r after line %d within %.0f s" % (
                    pattern if isinstance(pattern, str) else pattern.pattern, start, timeout))
            if self.proc.poll() is not None:
                raise TestFailure("velmor ended (code %s) while waiting for %r" % (self.proc.returncode, pattern))
            time.sleep(0.05)

    def wait_all(self, patterns, start=0, timeout=WAIT_S):
        """Waits for the lines in this order; returns the index of the last."""
        i = start - 1
        for p in patterns:
            i = self.wait(p, i + 1, timeout)
        return i

    def sent(self, prefix, start=0):
        return [l for l in self.lines(start) if l.startswith("> " + prefix)]

    def last_position(self, start=0):
        """The FEN of the last "position" reply."""
        pos = [l for l in self.lines(start) if l.startswith("< position ")]
        check(pos, "no position in the trace")
        return pos[-1][len("< position "):]

    def prev_move(self, start=0):
        """The move of the first "prev_move" reply from index start on."""
        i = self.wait("< prev_move ", start)
        return self.all_lines()[i].split()[2]

    # ---- the window ----

    def find_window(self):
        deadline = time.time() + WAIT_S
        while time.time() < deadline:
            r = run(["xdotool", "search", "--onlyvisible", "--name", MAIN_TITLE])
            ids = r.stdout.split()
            if ids:
                return ids[0]
            if self.proc.poll() is not None:
                raise TestFailure("velmor ended (code %s) before its window showed" % self.proc.returncode)
            time.sleep(0.1)
        raise TestFailure("no main window")

    def geometry(self, win=None):
        """Screen place and size of a window's client area (xwininfo: under
        a window manager xdotool's answer counts the frame twice)."""
        out = run(["xwininfo", "-id", win or self.win]).stdout
        g = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(r"^\s*%s:\s+(-?\d+)" % key, out, re.M)
            check(m, "xwininfo: no %s for window %s" % (key, win or self.win))
            g[key] = int(m.group(1))
        return g["Absolute upper-left X"], g["Absolute upper-left Y"], g["Width"], g["Height"]

    def xdo_resize(self, width, height):
        """Gives the main window's client area a new size, as a user who
        drags the frame does."""
        xdo("windowsize", "--sync", self.win, width, height)

    def title(self):
        return xdo("getwindowname", self.win).strip()

    def window_named(self, title, timeout=WAIT_S):
        """A shown window (other than the main window) with this title, or
        None when none shows within the timeout."""
        deadline = time.time() + timeout
        while True:
            ids = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]).stdout.split()
            ids = [w for w in ids if w != self.win]
            if ids or time.time() >= deadline:
                return ids[0] if ids else None
            time.sleep(0.05)

    def close_box(self, title="Velmor"):
        """Presses Return in the message box with this title."""
        box = self.window_named(title)
        check(box, "no message box %r" % title)
        xdo("windowfocus", "--sync", box)
        xdo("key", "Return")

    def wait_answering(self, pattern, start, before):
        """Waits for a trace line like wait(); a window that opens meanwhile
        (one not in the set before, such as a modal dialog) is answered with
        Return, its default button. Returns the line's index and the number
        of windows answered."""
        answered = 0
        deadline = time.time() + WAIT_S
        while True:
            try:
                return self.wait(pattern, start, timeout=0.2), answered
            except TestFailure:
                if time.time() > deadline:
                    raise
            for w in self.visible_windows() - before - {self.win}:
                xdo("windowfocus", "--sync", w)
                xdo("key", "Return")
                before = before | {w}
                answered += 1

    def read_layout(self, start=0):
        """The places of the window's parts and of the menu titles, from the
        last layout lines the program traced from index start on (the menu
        bar is laid out anew when the setup menu comes or goes)."""
        self.refresh_layout(0)
        self.wait("= layout menubar ", start)
        line = [l for l in self.lines(start) if l.startswith("= layout menubar ")][-1]
        line = line[len("= layout menubar "):]
        height, titles = line.split(" ", 1)
        self.menu_height = int(height)
        self.titles = {}
        for t in titles.split("|"):
            label, x, w = t.rsplit(" ", 2)
            self.titles[label] = (int(x), int(w))

    def refresh_layout(self, start):
        """The last places of the parts from index start on (after a change
        of the board's size): {"board": (x, y, w, h), "game": ..., "window":
        (w, h)}."""
        self.wait("= layout board ", start)
        line = [l for l in self.lines(start) if l.startswith("= layout board ")][-1]
        self.parts = {}
        for part in line[len("= layout "):].split("; "):
            words = part.split()
            self.parts[words[0]] = tuple(int(v) for v in words[1:])
        self.board_rect = self.parts["board"]
        return self.parts

    # ---- mouse and keys ----

    def click_at(self, x, y, button=1):
        move_pointer(x, y)
        xdo("click", button)

    def square_point(self, square, geometry=None):
        """Screen point of the centre of a square such as "e2"."""
        g = geometry or self.env.board_image(os.path.join(self.env.shots, "geometry.ppm"), size=self.size)
        s = square_index(square)
        file, rank = s % 8, s // 8
        col, row = (7 - file, rank) if self.rotated else (file, 7 - rank)
        wx, wy, _, _ = self.geometry()
        bx, by = self.board_rect[0], self.board_rect[1]
        return (wx + bx + g["bdx"] + col * g["sqwidth"] + g["sqwidth"] // 2,
                wy + by + g["bdy"] + g["bdextra"] + row * g["sqheight"] + g["sqheight"] // 2)

    def click_square(self, square, button=1):
        self.click_at(*self.square_point(square), button=button)

    def drag_points(self, x0, y0, x1, y1, steps=8, release=True):
        """A drag in steps: the steps after the press are one chain of
        xdotool commands (one process: an xdotool started for each step
        costs a fifth of a second on a busy machine)."""
        move_pointer(x0, y0)
        chain = ["mousedown", 1]
        for i in range(1, steps + 1):
            chain += ["sleep", STEP_S, "mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps]
        chain += ["sleep", STEP_S]
        if release:
            chain += ["mouseup", 1]
        xdo(*chain)

    def drag(self, frm, to, steps=8):
        g = self.env.board_image(os.path.join(self.env.shots, "geometry.ppm"), size=self.size)
        self.drag_points(*self.square_point(frm, g), *self.square_point(to, g), steps=steps)

    def focus(self):
        xdo("windowfocus", "--sync", self.win)

    def type(self, text):
        self.focus()
        xdo("type", "--delay", TYPE_DELAY_MS, text)

    def key(self, *keys):
        self.focus()
        xdo("key", "--delay", TYPE_DELAY_MS, *keys)

    # ---- menus ----

    def visible_windows(self):
        return set(run(["xdotool", "search", "--onlyvisible", "--name", ""]).stdout.split())

    def _new_popup(self, before, left, top_min, top_max):
        """The menu window that opened with its left edge near left and its
        top between top_min and top_max."""
        deadline = time.time() + WAIT_S
        while time.time() < deadline:
            for w in self.visible_windows() - before:
                x, y, width, height = self.geometry(w)
                if abs(x - left) <= 8 and top_min <= y <= top_max:
                    return w, x, y, width, height
            time.sleep(0.05)
        raise TestFailure("no menu opened near %d,%d" % (left, top_min))

    def _pick(self, popup, x, y):
        """Clicks an item of the menu window popup, which the pick closes. A
        click the menu did not take (seldom, on a loaded machine) leaves the
        window open: it is made again once, after a wait long enough that a
        taken click would have closed the window."""
        for attempt in range(2):
            self.click_at(x, y)
            deadline = time.time() + (5 if attempt == 0 else WAIT_S)
            while popup in self.visible_windows():
                if time.time() > deadline:
                    break
                time.sleep(0.05)
            else:
                return
        raise TestFailure("the menu stays open after a click on its item")

    def menu_model(self, name, timeout=WAIT_S):
        """The entries of the menu bar in use, from the program's last trace
        of its model; waits until that bar is the one named (VELMOR_MENU or
        SETUP_MENU)."""
        deadline = time.time() + timeout
        while True:
            models = [l for l in self.lines() if l.startswith(MENU_MODEL)]
            if models:
                shown, entries = parse_menu_model(models[-1])
                if shown == name:
                    return entries
            if time.time() > deadline:
                raise TestFailure("the menu bar is %s, not %s" % (shown if models else "not traced", name))
            time.sleep(0.05)

    def menu(self, *path, menu="VELMOR_MENU"):
        """Chooses a menu item by its texts, such as ("Play", "Set Players...",
        "Velmor Plays Black"): clicks the title, then goes to each item at the
        place the model gives it in its menu window (the items share the
        window's height evenly, give or take its border)."""
        wx, wy, _, _ = self.geometry()
        entries = self.menu_model(menu)
        labels = [e[0] for e in entries]
        check(path[0] in labels, "no menu %r" % path[0])
        tx, tw = self.titles[path[0]]
        before = self.visible_windows()
        self.click_at(wx + tx + tw // 2, wy + self.menu_height // 2)
        children = entries[labels.index(path[0])][1]
        # A popup opens under its title; a submenu beside its item.
        left, top_min, top_max = wx + tx - 3, wy + self.menu_height - 3, wy + self.menu_height + 10
        opened = []
        for depth, label in enumerate(path[1:]):
            popup, x, y, width, height = self._new_popup(before, left, top_min, top_max)
            opened.append(popup)
            labels = [e[0] for e in children]
            check(label in labels, "no item %r in %r" % (label, path[:depth + 1]))
            i = labels.index(label)
            before = self.visible_windows()
            item_y = y + height * (2 * i + 1) // (2 * len(children))
            children = children[i][1]
            # A submenu opens under the pointer (a click there would close
            # the menus); an item is clicked.
            if children is None:
                self._pick(popup, x + width // 2, item_y)
            else:
                move_pointer(x + width // 2, item_y)
            left, top_min, top_max = x + width, item_y - 40, item_y
        # The pick closes every menu window of the path; a screenshot taken
        # while one still shows would see it over the main window.
        deadline = time.time() + WAIT_S
        while set(opened) & self.visible_windows():
            check(time.time() < deadline, "the menus of %r stay open after the pick" % (path,))
            time.sleep(0.05)

    def menu_state_now(self, title):
        """The greyed and checked command ids worked out when the menu of
        that title opens from the bar; the menu is closed again."""
        m = self.mark()
        tx, tw = self.titles[title]
        wx, wy, _, _ = self.geometry()
        self.click_at(wx + tx + tw // 2, wy + self.menu_height // 2)
        i = self.wait("= menu greyed", m)
        self.key("Escape")
        return menu_state(self.lines()[i])

    def type_moves(self, moves):
        """Types each move (such as "e2e4") with Return and waits until it is
        sent and the position after it has come back."""
        for move in moves:
            m = self.mark()
            self.type(move)
            self.key("Return")
            self.wait("< position ", self.wait("> make_move " + move, m))

    # ---- pictures ----

    def screenshot(self, name):
        path = os.path.join(self.env.shots, name + ".png")
        r = run(["import", "-window", "root", path])
        check(r.returncode == 0, "import: " + r.stderr)
        return path

    def crop(self, shot, rect, name):
        x, y, w, h = rect
        out = os.path.join(self.env.shots, name + ".png")
        r = run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", out])
        check(r.returncode == 0, "convert: " + r.stderr)
        return out

    def board_screen_rect(self):
        wx, wy, _, _ = self.geometry()
        bx, by, bw, bh = self.board_rect
        return wx + bx, wy + by, bw, bh

    def board_differs(self, name, fen, last=None, marks=None):
        """Pixels of the board on the screen that differ from the tool's
        drawing of the position (0 when they are the same)."""
        ref = os.path.join(self.env.shots, name + "-ref.ppm")
        self.env.board_image(ref, fen, size=self.size, rotated=self.rotated, last=last, marks=marks)
        board = self.crop(self.screenshot(name), self.board_screen_rect(), name + "-board")
        r = run(["compare", "-metric", "AE", "-fuzz", "2%", board, ref,
                 os.path.join(self.env.shots, name + "-diff.png")])
        try:
            return int(float(r.stderr.split()[0]))
        except (ValueError, IndexError):
            raise TestFailure("compare: " + r.stderr)

    def wait_board(self, name, fen, last=None, marks=None, timeout=WAIT_S):
        """Waits until the board on the screen is the tool's drawing."""
        deadline = time.time() + timeout
        while True:
            n = self.board_differs(name, fen, last, marks)
            if n == 0 or time.time() > deadline:
                return n
            time.sleep(0.2)

    # ---- the end ----

    def exit(self):
        """File/Exit; returns the exit code."""
        self.menu("File", "Exit")
        return self.wait_end()

    def wait_end(self, timeout=WAIT_S):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("velmor did not end")

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def main(name, test):
    env = Env(name)
    sys.exit(env.finish(test))
