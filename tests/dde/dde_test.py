"""velmor-dde end to end: frames from a raw client and from velmor-ddec, the
traffic log, a game over the channel, a whole game against fairymax, an
analysis driven through velmor-ddec, several clients, a client that never
reads, the end of the run, a second server and a stale socket.
Usage: dde_test.py VELMOR_DDE VELMOR_DDEC GROUP (GROUP: one of GROUPS below)"""

import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import threading
import time

from ddepeers import Client, Closed, Dde, Failure, LinePeer, WAIT_S, check, runtime_dir, unnumbered

DDE, DDEC = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
VERSION = "version Velmor 1.0 shell protocol, Linux build"
# A search that runs far longer than any test waits.
ENDLESS = "set_level fixed_depth 60"


def with_server(args, body, **kw):
    server = Dde(DDE, args, **kw)
    try:
        body(server)
    finally:
        server.cleanup()


def ddec(server, args, timeout=WAIT_S * 2):
    env = dict(os.environ, XDG_RUNTIME_DIR=server.runtime)
    r = subprocess.run([DDEC] + list(args), env=env, cwd=server.cwd, capture_output=True, timeout=timeout)
    return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1")


def start_game(client, level):
    """A new game at the level given, 1. e4 and a search for Black; returns
    the lines advised meanwhile."""
    start = len(client.advised)
    for line in ("init x", "set_options ponder 0", level, "make_move e2e4", "begin_search"):
        client.poke(line)
    return client.advised[start:]


def wait_gone(server):
    code = server.wait()
    check(not os.path.exists(server.socket_path), "the socket file is left behind")
    return code


# ---- protocol ----

def test_log_serial_and_order():
    def body(server):
        c = Client(server).open()
        c.send("POKE get_version")
        frames = [c.read(), c.read()]
        check(frames == ["ADVISE ITEM_000 %s {0}" % VERSION, "ACK POKE"], "frames %r" % frames)
        check(server.log() == ["<-- get_version", "--> %s {0}" % VERSION], "log %r" % server.log())
        c.close()
        code, out, err = ddec(server, ["-c", "get_version"])
        check(code == 0 and out == "%s {1}\n" % VERSION, "velmor-ddec: %d %r %r" % (code, out, err))
    with_server(["log", "serial"], body)


def test_switches():
    # Words anywhere in the arguments joined by blanks; the log of an earlier
    # run is deleted at start whether logging is on or not.
    cases = [
        (["catalog"], True, False),
        (["-x", "serials"], False, True),
        (["lo", "g", "seri", "al"], False, False),
        (["a", "log", "serial"], True, True),
        ([], False, False),
    ]
    for args, log_on, serial_on in cases:
        def body(server):
            lines = Client(server).open().poke("get_version")
            want = VERSION + (" {0}" if serial_on else "")
            check(lines == [want], "%r: advised %r" % (args, lines))
            log = server.log()
            if log_on:
                check(log == ["<-- get_version", "--> " + want], "%r: log %r" % (args, log))
            else:
                check(log is None, "%r: a log was written or the old one kept: %r" % (args, log))
        cwd = runtime_dir()
        with open(os.path.join(cwd, "ddelog.txt"), "w") as f:
            f.write("an earlier run\n")
        with_server(args, body, cwd=cwd)


def test_transactions():
    # Each case on a fresh connection: the frames sent, then the answers wanted.
    # After a refused CONNECT the server closes the connection.
    cases = [
        (["POKE get_version"], ["NAK POKE no conversation"]),
        (["ADVSTART CHESS ITEM_000"], ["NAK ADVSTART no conversation"]),
        (["CONNECT VELMOR System"], ["NAK CONNECT no such service or topic", None]),
        (["CONNECT OTHER CHESS"], ["NAK CONNECT no such service or topic", None]),
        (["CONNECT VELMOR CHESS", "ADVSTART CHESS ITEM_001"], ["ACK CONNECT", "NAK ADVSTART no such topic or item"]),
        (["CONNECT VELMOR CHESS", "ADVSTART System Topics"], ["ACK CONNECT", "NAK ADVSTART no such topic or item"]),
        (["CONNECT VELMOR CHESS", "REQUEST ITEM_000"], ["ACK CONNECT", "NAK REQUEST not supported"]),
        (["CONNECT VELMOR CHESS", "EXECUTE get_version"], ["ACK CONNECT", "NAK EXECUTE not supported"]),
        (["CONNECT VELMOR CHESS", "LIST"], ["ACK CONNECT", "NAK LIST unknown transaction"]),
        (["CONNECT VELMOR CHESS", "ADVSTOP CHESS ITEM_000"], ["ACK CONNECT", "ACK ADVSTOP"]),
        # Without an advise loop a poke gets its ACK alone.
        (["CONNECT VELMOR CHESS", "POKE get_version"], ["ACK CONNECT", "ACK POKE"]),
        (["CONNECT VELMOR CHESS", "DISCONNECT"], ["ACK CONNECT", "ACK DISCONNECT", None]),
    ]

    def body(server):
        for sent, wanted in cases:
            c = Client(server)
            for frame in sent:
                c.send(frame)
            got = []
            for want in wanted:
                try:
                    got.append(c.read())
                except Closed:
                    got.append(None)
            check(got == wanted, "%r: got %r" % (sent, got))
            c.close()
        # The server still serves.
        check(Client(server).open().poke("get_version") == [VERSION], "served no more")
    with_server([], body)


def test_poke_texts():
    # A poke loses its line end and is cut at a NUL; one longer than the
    # shell's 2047 characters is refused whole (never run cut), and the log
    # keeps its first 2047 bytes; a frame longer than the channel's largest
    # arrives cut; none may overflow.
    long_version = "get_version" + " " * 2989
    refused = "error command line longer than 2047 characters: refused: %s..." % long_version[:40]
    cases = [
        (b"POKE get_version\r\n", "get_version", [VERSION]),
        (b"POKE get_version\n\r\n", "get_version", [VERSION]),
        (b"POKE get_version\x00\r\nexit", "get_version", [VERSION]),
        (b"POKE " + long_version.encode(), long_version[:2047], [refused]),
        (b"POKE " + b"get_version " * 500, None, None),
        (b"POKE " + b"x" * 3000, "x" * 2047, None),
        (b"POKE " + b"y" * 9000, "y" * 2047, None),
    ]

    def body(server):
        c = Client(server).open()
        for frame, logged, advised in cases:
            answer, lines = c.transact(frame)
            check(answer == "ACK POKE", "%r: %r" % (frame[:30], answer))
            if advised is not None:
                check(lines == advised, "%r: advised %r" % (frame[:30], lines))
            else:
                check(len(lines) <= 1 and all(len(t) <= 2047 for t in lines), "advised %r" % lines)
            log = server.log()
            if logged is not None:
                check(log[-1 - len(lines)] == "<-- " + logged, "%r: logged %r" % (frame[:30], log[-3:]))
            check(all(len(line) <= 2051 for line in log), "a logged line is too long")
        check(c.poke("get_version") == [VERSION], "served no more")
    with_server(["log"], body)


def test_log_unwritable():
    # A log that cannot be opened loses its lines and nothing else: a
    # folder named ddelog.txt, which the start cannot delete either.
    def body(server):
        c = Client(server).open()
        check(c.poke("get_version") == [VERSION], "not served")
        check(os.path.isdir(server.path("ddelog.txt")), "the folder went")
        check(server.stderr() == "", "stderr %r" % server.stderr())
    cwd = runtime_dir()
    os.makedirs(os.path.join(cwd, "ddelog.txt", "inside"))
    with_server(["log"], body, cwd=cwd)


# ---- a game ----

def test_game():
    def body(server):
        c = Client(server).open()
        lines = start_game(c, "set_level fixed_depth 4")
        check([t for t in lines if t.startswith("position ")] and "ply 1" in lines, "before the search: %r" % lines)
        c.until("searching")
        lines = c.until("move")
        check(any(t.startswith("report ") for t in lines), "no report line: %r" % lines)
        check(lines[-1].startswith("move 1... "), "not a move for Black: %r" % lines[-1])

        # end_search stops a search that would not end for hours.
        c.poke(ENDLESS)
        c.poke("make_move d2d4")
        c.poke("begin_search")
        c.until("report")
        start = time.monotonic()
        c.poke("end_search")
        lines = c.until("move")
        took = time.monotonic() - start
        check(lines[-1].startswith("move 2... "), "no move for Black: %r" % lines[-1])
        check(took < 20, "end_search took %.1f s" % took)
        check(c.poke("get_version")[-1] == VERSION, "not served after the search")
    with_server([], body)


# ---- a whole game, and an analysis driven through velmor-ddec ----

FAIRYMAX = "/usr/games/fairymax"
# The words with which the shell announces the end of a game, and what
# fairymax claims for the first two.
GAME_ENDS = ("checkmate", "stalemate", "draw")
FAIRYMAX_CLAIMS = {"checkmate": "mates}", "stalemate": "stalemate}"}
FAIRYMAX_RESULTS = ("1-0", "0-1", "1/2-1/2")
# A position to analyse: 1. e4 e5 2. Nf3 Nc6.
ITALIAN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"
# The game record holds 599 half-moves.
GAME_PLY_MAX = 590


def texts(lines):
    return [unnumbered(t)[0] for t in lines]


def game_end(lines):
    ends = [t for t in lines if t in GAME_ENDS]
    return ends[0] if ends else None


def fairymax_move(fairymax):
    """fairymax's next move, or its result claim."""
    line = fairymax.until(lambda t: t.startswith(("move ", "Illegal", "Error")) or t.startswith(FAIRYMAX_RESULTS))[-1]
    check(not line.startswith(("Illegal", "Error")), "fairymax refused a move of Velmor's: %r" % line)
    return line


def test_whole_game():
    # Velmor plays Black over the channel against fairymax, a real xboard
    # engine that checks every move it is sent, until the shell announces
    # the end of the game; a second client only watches. Every line is
    # numbered, so a lost line would leave a gap.
    def body(server):
        player = Client(server).open()
        watcher = Client(server).open()
        sent = []

        def poke(line):
            sent.append(line)
            return texts(player.poke(line))

        fairymax = LinePeer([FAIRYMAX], server.cwd)
        try:
            for line in ("xboard", "protover 2", "new", "sd 3", "go"):
                fairymax.send(line)
            for line in ("init x", "set_options ponder 0", "set_options notation 2", "set_level fixed_depth 3"):
                poke(line)
            moves, end, start = [], None, time.monotonic()
            while end is None:
                check(len(moves) < GAME_PLY_MAX, "no end after %d half-moves" % len(moves))
                answer = fairymax_move(fairymax)
                check(answer.startswith("move "), "fairymax ended the game unannounced: %r" % answer)
                move = answer.split()[1]
                lines = poke("make_move " + move)
                check("move %d. %s" % (len(moves) // 2 + 1, move) in lines, "make_move %s: %r" % (move, lines))
                moves.append(move)
                end = game_end(lines)
                if end:
                    break
                poke("begin_search")
                lines = texts(player.until("move"))
                head, reply = lines[-1].rsplit(" ", 1)
                check(head == "move %d..." % ((len(moves) + 1) // 2), "not Black's move: %r" % lines[-1])
                check(any(t.startswith("report ") for t in lines), "no report before %r" % lines[-1])
                # The position, the ply and an end word follow the move.
                lines += poke("get_ply")
                moves.append(reply)
                end = game_end(lines)
                fairymax.send(reply)
            took = time.monotonic() - start
            if end in FAIRYMAX_CLAIMS:
                claim = fairymax.until(lambda t: t.startswith(FAIRYMAX_RESULTS))[-1]
                check(claim.endswith(FAIRYMAX_CLAIMS[end]), "the shell said %s, fairymax %r" % (end, claim))
        finally:
            fairymax.send("quit")
            fairymax.close()

        poke("get_version")
        watcher.until("version")
        check(watcher.advised == player.advised, "the watcher saw other lines than the player")
        numbers = [unnumbered(t)[1] for t in player.advised]
        check(numbers == list(range(len(numbers))), "lines lost: numbers %r" % numbers)
        log = server.log()
        check([t[4:] for t in log if t.startswith("--> ")] == player.advised, "the log and the lines differ")
        check([t[4:] for t in log if t.startswith("<-- ")] == sent, "the log and the pokes differ")

        player.poke("exit")
        check(server.wait() == 0, "exit code: %s" % server.stderr())
        with open(server.path("chess.000")) as f:
            saved = [w.lower() for t in f.read().split("\n") if not t.startswith(("$", "[")) for w in t.split()]
        check(saved == moves, "the saved game %r, played %r" % (saved, moves))
        print("a game of %d half-moves, ended by %s, in %.1f s; %d lines" % (len(moves), end, took, len(numbers)))
    with_server(["log", "serial"], body)


def test_analysis_through_ddec():
    # A script drives velmor-ddec line by line over its standard input and
    # output: an open-ended analysis stopped by end_search, the hint it
    # leaves, and a timed analysis that ends by itself; no move is played.
    # What velmor-ddec printed is what the server logged as sent.
    fen = ITALIAN

    def body(server):
        # velmor-ddec does not wait for a server to come up.
        Client(server).close()
        env = dict(os.environ, XDG_RUNTIME_DIR=server.runtime)
        script = LinePeer([DDEC, "--timeout", str(WAIT_S)], server.cwd, env)
        sent = []

        def send(*lines):
            for line in lines:
                script.send(line)
                sent.append(line)

        def depth(line):
            return int(line.split("acd ")[1].split(";")[0]) if line.startswith("report ") else 0

        send("init x", "set_options ponder 0", "set_position " + fen)
        script.until(lambda t: t == "position " + fen)
        send("set_options analysis_time 999999", "set_options analysis_moves 1", "set_options analysis_mode 2",
             "begin_search")
        lines = script.until(lambda t: depth(t) >= 6)
        check("searching" in lines, "no searching line: %r" % lines[:5])
        send("end_search")
        lines = script.until(lambda t: t == "idle")
        check(lines[-2].startswith("report ") and depth(lines[-2]) >= 6, "the final lines %r" % lines)
        best = lines[-2].split("pv ")[1].split()[0]
        send("get_hint")
        hint = script.until(lambda t: t.startswith("hint "))[-1]
        check(hint.split()[1] == best, "hint %r after the analysis %r" % (hint, lines[-2]))

        send("set_options analysis_time 1", "begin_search")
        lines = script.until(lambda t: t == "idle", timeout=WAIT_S)
        check(lines[0] == "searching" and lines[-2].startswith("report "), "the timed analysis %r" % lines)
        send("get_position")
        lines = script.until(lambda t: t.startswith("ply "))
        check(lines[-2:] == ["position " + fen, "ply 0"], "the position changed: %r" % lines)
        check(not [t for t in script.lines if t.startswith("move ")], "a move was played")

        send("exit")
        code = script.close()
        check(code == 0, "velmor-ddec exit code %d" % code)
        check(server.wait() == 0, "the server: %s" % server.stderr())
        log = server.log()
        check([t[4:] for t in log if t.startswith("<-- ")] == sent, "pokes logged %r" % log)
        check([t[4:] for t in log if t.startswith("--> ")] == script.lines, "printed %r, logged %r" % (script.lines, log))
    with_server(["log"], body)


def final_reports(lines):
    return [t for t in lines if t.startswith("report ") and " it -1;" in t]


def test_batch_jobs():
    # The shell's batch jobs over the channel: each says its end with
    # "batch_end", and the server goes on.
    def body(server):
        c = Client(server).open()
        for line in ("init x", "set_options ponder 0", "set_options notation 2", "set_level fixed_depth 2",
                     "make_move e2e4", "make_move e7e5", "make_move g1f3"):
            c.poke(line)
        # Game analysis: one search per position of the game, replayed move
        # by move, and the game is as it was.
        c.poke("analyze_game")
        lines = c.until("batch_end")
        check(lines[-1] == "batch_end game", "the game analysis ended with %r" % lines[-1])
        check(lines.count("searching") == 4 and len(final_reports(lines)) == 4, "searches: %r" % lines)
        check([t for t in lines if t.startswith("move ")] == ["move 1. e2e4", "move 1... e7e5", "move 2. g1f3"],
              "replayed %r" % lines)
        check(c.poke("get_ply") == ["ply 3"], "the game changed")

        # Multi-move analysis: three searches, three different first moves.
        c.poke("set_position " + ITALIAN)
        c.poke("set_options analysis_mode 2")
        c.poke("set_options analysis_moves 3")
        c.poke("begin_search")
        lines = c.until("batch_end")
        firsts = [t.split("pv ")[1].split()[0] for t in final_reports(lines)]
        check(lines[-1] == "batch_end moves" and lines.count("idle") == 3 and len(set(firsts)) == 3,
              "multi-move analysis: %r" % lines)

    with_server([], body)

    # An EPD suite started from velmor-ddec: the suite's end ends its job,
    # not the run (only a console client's run ends with its suite): the
    # server, idle, serves the next client with the suite's last position,
    # and ends when a client pokes "exit".
    def suite(server):
        with open(server.path("suite.epd"), "w") as f:
            f.write('6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "mate1";\n'
                    '4k3/8/8/8/8/8/8/R3K3 w - - bm Ra8+; id "last";\n')
        Client(server).close()
        code, out, err = ddec(server, ["-c", "init x", "-c", "set_options ponder 0", "-c", "set_level fixed_depth 2",
                                       "-c", "analyze_epd suite.epd", "--until", "batch_end"])
        check(code == 0 and out.split("\n")[-2] == "batch_end epd", "velmor-ddec: %d %r %r" % (code, out[-200:], err))
        code, out, err = ddec(server, ["-c", "get_position"])
        check(code == 0 and out == "position 4k3/8/8/8/8/8/8/R3K3 w - -\nply 0\n",
              "after the suite: %d %r %r" % (code, out, err))
        check(server.proc.poll() is None, "the server ended with the suite: %s" % server.stderr())
        code, out, err = ddec(server, ["-c", "exit"])
        check(code == 0, "exit: %d %r %r" % (code, out, err))
        check(wait_gone(server) == 0, "the server: %s" % server.stderr())
        with open(server.path("analysis.epd")) as f:
            results = f.read().split("\n")[:-1]
        check([t.split('id "')[1].split('"')[0] for t in results] == ["mate1", "last"], "results %r" % results)

    with_server([], suite)

    # A suite whose file cannot be opened is refused with its reason and
    # changes nothing (no job starts or ends), and the run goes on: the next
    # poke is served, and the server goes on.
    def missing_suite(server):
        Client(server).close()
        code, out, err = ddec(server, ["-c", "init x", "-c", "make_move e2e4", "-c", "analyze_epd nosuch.epd",
                                       "-c", "get_ply"])
        lines = out.split("\n")[:-1]
        refusal = "error analyze_epd: cannot open nosuch.epd: No such file or directory"
        check(code == 0 and lines[-3:] == ["ply 1", refusal, "ply 1"],
              "velmor-ddec: %d %r %r" % (code, lines[-4:], err))
        check(server.proc.poll() is None, "the server ended: %s" % server.stderr())
        code, out, _ = ddec(server, ["-c", "get_ply"])
        check(code == 0 and out == "ply 1\n", "a later client: %d %r" % (code, out))

    with_server([], missing_suite)


# ---- several clients ----

def test_clients():
    def body(server):
        a = Client(server).open()
        b = Client(server).open()
        a.poke("get_version")
        b.until("version")
        check(a.advised == b.advised == [VERSION + " {0}"], "a %r b %r" % (a.advised, b.advised))
        check(server.log() == ["<-- get_version", "--> %s {0}" % VERSION], "log %r" % server.log())
        # The lines of a search reach both, numbered alike.
        start_game(a, "set_level fixed_depth 5")
        a.until("move 1...")
        b.until("move 1...")
        check(a.advised == b.advised, "the two clients saw different lines")
        numbers = [unnumbered(t)[1] for t in a.advised]
        check(numbers == list(range(len(numbers))), "numbers %r" % numbers)

        # b leaves without a word and comes back: it goes on receiving, the
        # numbers go on.
        b.close()
        n = unnumbered(a.poke("get_version")[-1])[1]
        b = Client(server).open()
        lines = a.poke("get_version")
        b.until("version")
        check(lines == ["%s {%d}" % (VERSION, n + 1)] and b.advised == lines, "after the reconnect: %r %r"
              % (lines, b.advised))

        # No advise loop at all: nothing is advised and nothing logged, but
        # the line still takes its number.
        a.transact("ADVSTOP CHESS ITEM_000")
        b.transact("ADVSTOP CHESS ITEM_000")
        before = server.log()
        check(a.poke("get_version") == [], "advised without a loop")
        check(server.log() == before + ["<-- get_version"], "log %r" % server.log()[len(before):])
        b.transact("ADVSTART CHESS ITEM_000")
        check(a.poke("get_version") == [], "advised to a after its ADVSTOP")
        b.until("version")
        check(b.advised[-1] == "%s {%d}" % (VERSION, n + 3), "b got %r" % b.advised[-1])
        check(server.log()[-1] == "--> %s {%d}" % (VERSION, n + 3), "log %r" % server.log()[-2:])

        # A client that vanishes in the middle of a search's lines is no
        # fault of the server's (no SIGPIPE). The server sees it gone at the
        # latest while it serves a's next poke, whose lines ("idle") may
        # still be sent to it; the poke's ACK comes after them.
        b.poke(ENDLESS)
        b.poke("begin_search")
        b.until("report")
        b.close()
        check(a.poke("end_search") == [], "a has no loop")
        a.transact("ADVSTART CHESS ITEM_000")
        check(a.poke("get_version")[-1].startswith(VERSION), "not served after the vanished client")
        check(server.proc.poll() is None, "the server ended")
    with_server(["log", "serial"], body)


def poke_within(client, text, seconds):
    """Pokes one line and reads up to its ACK, failing after seconds: while
    a search runs, its reports keep coming whether or not the poke is
    served, so no single read times out. Returns the lines advised."""
    start = len(client.advised)
    client.send("POKE " + text)
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        check(left > 0, "POKE %s: no answer within %d s" % (text, seconds))
        try:
            frame = client.read(left)
        except socket.timeout:
            continue
        if frame.split(" ")[:2] in (["ACK", "POKE"], ["NAK", "POKE"]):
            check(frame == "ACK POKE", "POKE %s: %r" % (text, frame))
            return client.advised[start:]


def test_reinit_behind_an_endless_search():
    # A re-initialisation asked for while the engine ponders or analyses
    # without end waits for that search; meanwhile every client is served,
    # new clients too, and SIGTERM ends the run.
    setups = (
        ("endless analysis", ["set_options ponder 0", ENDLESS, "set_options analysis_mode 2",
                              "set_options analysis_time 1000000", "begin_search"], "report",
         "set_options ttable_size 512"),
        ("pondering", ["set_options ponder 1", "set_level fixed_time 1", "make_move e2e4", "begin_search"],
         "pondering", "set_options learn 1"),
    )
    for name, pokes, running, option in setups:
        def body(server):
            a = Client(server).open()
            a.poke("init x")
            for line in pokes:
                a.poke(line)
            a.until(running)
            a.poke(option)
            # A report after the option's ACK: the turn that took the option
            # is over (it could still take a poke sent right behind it).
            a.until("report")
            # Short waits: a server that stopped listening never answers.
            check(poke_within(a, "get_ply", 10)[-1].startswith("ply "), "%s: get_ply not answered" % name)
            b = Client(server, timeout=10).open()
            check(VERSION in poke_within(b, "get_version", 10), "%s: a new client was not served" % name)
            check(poke_within(a, "get_ply", 10)[-1].startswith("ply "), "%s: the first client not served again" % name)
            server.signal(signal.SIGTERM)
            code = wait_gone(server)
            check(code == 0, "%s: exit code %d: %s" % (name, code, server.stderr()))
            check(os.path.exists(server.path("chess.000")), "%s: no quick-save" % name)
        with_server([], body)


def test_client_beyond_the_limit_reads_its_refusal():
    # Every connection is taken: velmor-ddec reads the server's refusal
    # (exit code 1), not a reset connection. Several tries: the reset came
    # from frames the server left unread when it closed the socket.
    def body(server):
        clients = [Client(server).open(advise=False) for _ in range(16)]
        for _ in range(5):
            code, out, err = ddec(server, ["-c", "get_version"])
            check(code == 1 and out == "" and err == "velmor-ddec: CONNECT refused: too many connections\n",
                  "the 17th client: %d %r %r" % (code, out, err))
        # The server takes a poke of another client after the one that left
        # has closed: by then it has seen that one gone and freed its place.
        clients[0].close()
        clients[1].poke("get_version")
        code, out, _ = ddec(server, ["-c", "get_version"])
        check(code == 0 and out == VERSION + "\n", "a client after one left: %d %r" % (code, out))
        check(server.stderr().count("refused a client: too many connections") == 5, server.stderr())
    with_server([], body)


# ---- a client that never reads ----

def pipelined_pokes(client, count, text="get_version", chunk=100):
    """Pokes count lines, chunk at a time without waiting between them, and
    reads their ACKs (the client has no advise loop)."""
    for done in range(0, count, chunk):
        n = min(chunk, count - done)
        for _ in range(n):
            client.send("POKE " + text)
        for _ in range(n):
            answer = client.read()
            check(answer == "ACK POKE", "answer %r" % answer)


def test_slow_client_dropped():
    # 3000 lines overflow what the socket holds and the queue's cap; the
    # server drops the sleeper and goes on serving the others.
    def body(server):
        slow = Client(server).open()
        fast = Client(server).open(advise=False)
        start = time.monotonic()
        pipelined_pokes(fast, 3000)
        took = time.monotonic() - start
        got = 0
        while True:
            try:
                frame = slow.read(10)
            except Closed:
                break
            check(frame == "ADVISE ITEM_000 " + VERSION, "slow got %r" % frame)
            got += 1
        check(0 < got < 3000, "the sleeper took %d lines" % got)
        fast.transact("ADVSTART CHESS ITEM_000")
        check(fast.poke("get_version") == [VERSION], "not served after the drop")
        print("3000 pokes in %.2f s; the sleeper had %d lines when it was dropped" % (took, got))
    with_server([], body)


def cpu_seconds(server):
    """Processor time the server has used so far."""
    with open("/proc/%d/stat" % server.proc.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Lines the sleeper holds when the search starts: more than its socket
# takes, less than the queue's cap.
PREFILL = 900


def timed_search(sleeper, barrier, result):
    """One fixed-depth search on a fresh server (cold tables), with or
    without a sleeper holding PREFILL unread lines; the search starts when
    both sides have reached the barrier. Appends (seconds, processor
    seconds, nodes) or the exception to result."""
    def body(server):
        # Both servers serve the same pokes before the search, so that both
        # come to it equally busy; only the lines for the sleeper differ.
        if sleeper:
            slow = Client(server).open()
        pipelined_pokes(Client(server).open(advise=False), PREFILL)
        c = Client(server).open()
        for line in ("init x", "set_options ponder 0", "set_level fixed_depth 9", "make_move e2e4"):
            c.poke(line)
        barrier.wait(WAIT_S)
        c.poke("begin_search")
        c.until("searching")
        start, cpu = time.monotonic(), cpu_seconds(server)
        lines = c.until("move")
        took, cpu = time.monotonic() - start, cpu_seconds(server) - cpu
        reports = [t for t in lines if t.startswith("report ")]
        nodes = reports[-1].split("acn ")[1].split(";")[0]
        if sleeper:
            # The sleeper is still there and has lost nothing.
            c.poke("get_version")
            frames = [slow.read(10) for _ in range(PREFILL + len(c.advised))]
            wanted = ["ADVISE ITEM_000 " + t for t in [VERSION] * PREFILL + c.advised]
            check(frames == wanted, "the sleeper lost lines")
        result.append((took, cpu, int(nodes)))

    try:
        with_server([], body)
    except Exception as e:  # reported by the caller's thread
        barrier.abort()
        result.append(e)


def median(values):
    return sorted(values)[len(values) // 2]


def test_slow_client_timing():
    # Pairs of searches run at the same time on two fresh servers, one of
    # them with a sleeper, so that the machine's load falls on both alike.
    # On a busy shared machine the wall time of one search varies by a third
    # from run to run, and even the medians of 9 of the server's processor
    # time differ by a fifth now and then. The bounds here are what a server
    # that waits for the sleeper, or keeps trying to send to it, would break:
    # processor time within half, wall time not doubled. The finer figure
    # (the same time within a fifth) is bench_dde's, on a quiet machine.
    # Every search must have visited the same nodes.
    plain, slowed = [], []
    for _ in range(9):
        barrier = threading.Barrier(2)
        threads = [threading.Thread(target=timed_search, args=(False, barrier, plain)),
                   threading.Thread(target=timed_search, args=(True, barrier, slowed))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for r in plain + slowed:
            if isinstance(r, Exception):
                raise r
    nodes = set(r[2] for r in plain + slowed)
    check(len(nodes) == 1, "the searches differ: %r" % (plain + slowed))
    wall_a, wall_b = median([r[0] for r in plain]), median([r[0] for r in slowed])
    cpu_a, cpu_b = median([r[1] for r in plain]), median([r[1] for r in slowed])
    print("median search of %d nodes: alone %.3f s (processor %.3f s), with the sleeper %.3f s (processor %.3f s)"
          % (nodes.pop(), wall_a, cpu_a, wall_b, cpu_b))
    check(0.5 * cpu_a <= cpu_b <= 1.5 * cpu_a and wall_b <= 2 * wall_a,
          "alone %r, with the sleeper %r" % (plain, slowed))


# ---- the end of the run, and other servers ----

def test_exit_and_signals():
    # A poked "exit": exit code 0, the socket file gone, later connects fail.
    def by_exit(server):
        c = Client(server).open()
        c.poke("exit")
        # A poke right behind "exit" may still be served by the same turn
        # of the shell; once the run has ended it is refused, or finds the
        # connection closed (already when it is sent, on a slow machine).
        # Nothing else comes.
        after = []
        try:
            c.send("POKE get_version")
        except (BrokenPipeError, ConnectionResetError):
            closed = True
        else:
            closed = False
        code = wait_gone(server)
        check(code == 0, "exit code %d: %s" % (code, server.stderr()))
        try:
            while not closed:
                after.append(c.read(WAIT_S))
        except (Closed, ConnectionResetError):
            pass
        check(after in ([], ["NAK POKE the engine run has ended"], ["ADVISE ITEM_000 " + VERSION, "ACK POKE"]),
              "after exit: %r" % after)
        code, _, err = ddec(server, ["-c", "get_version"])
        check(code == 1 and "no server" in err, "a later connect: %d %r" % (code, err))
        check(os.path.exists(server.path("chess.000")), "no quick-save: the run did not end normally")
    with_server([], by_exit)

    # A signal during a search, or when idle, ends the run the same way.
    for sig, searching in ((signal.SIGTERM, True), (signal.SIGINT, False), (signal.SIGHUP, True)):
        def by_signal(server):
            c = Client(server).open()
            if searching:
                start_game(c, ENDLESS)
                c.until("report")
            else:
                c.poke("get_version")
            server.signal(sig)
            code = wait_gone(server)
            check(code == 0, "%s: exit code %d: %s" % (sig.name, code, server.stderr()))
            check(os.path.exists(server.path("chess.000")), "%s: no quick-save" % sig.name)
        with_server([], by_signal)


def test_second_server_and_stale_socket():
    first = Dde(DDE, ["log"])
    runtime, cwd = first.runtime, first.cwd
    try:
        c = Client(first).open()
        c.poke("get_version")
        log = first.log()
        # Same service, same folder: refused before it touches the log.
        second = Dde(DDE, ["log"], runtime=runtime, cwd=cwd)
        code = second.wait()
        err = second.stderr()
        check(code == 1 and err.count("\n") == 1 and "another server runs" in err,
              "second server: %d %r" % (code, err))
        os.remove(second.stderr_path)
        check(first.log() == log, "the first server's log changed: %r" % first.log())
        check(c.poke("get_version") == [VERSION], "the first server stopped serving")

        # After kill -9 the socket file stays; a new server reclaims it.
        first.signal(signal.SIGKILL)
        first.wait()
        check(stat.S_ISSOCK(os.lstat(first.socket_path).st_mode), "no stale socket to reclaim")
        third = Dde(DDE, [], runtime=runtime, cwd=cwd)
        try:
            check(Client(third).open().poke("get_version") == [VERSION], "the new server does not serve")
        finally:
            third.stop()
            os.remove(third.stderr_path)
    finally:
        first.cleanup()


def test_unsafe_folder():
    # A folder open to others, a link, or (when root can make one) a folder
    # of another user is refused before the log is touched.
    for make in ("open", "link", "owner") if os.geteuid() == 0 else ("open", "link"):
        runtime, cwd = runtime_dir(), runtime_dir()
        folder = os.path.join(runtime, "velmor")
        if make == "open":
            os.mkdir(folder)
            os.chmod(folder, 0o755)
        elif make == "owner":
            os.mkdir(folder, 0o700)
            os.chown(folder, 65534, 65534)
        else:
            os.mkdir(folder + "-real", 0o700)
            os.symlink(folder + "-real", folder)
        with open(os.path.join(cwd, "ddelog.txt"), "w") as f:
            f.write("kept\n")
        server = Dde(DDE, ["log"], runtime=runtime, cwd=cwd)
        try:
            code = server.wait()
            err = server.stderr()
            check(code == 1 and err.count("\n") == 1 and "refused" in err, "%s: %d %r" % (make, code, err))
            check(server.log() == ["kept"], "%s: the log was touched" % make)
            check(not os.path.exists(os.path.join(folder, "VELMOR")), "%s: a socket was made" % make)
        finally:
            server.cleanup()


def test_peer_uid():
    # The server runs as uid 65534 in folders of its own; root gets through
    # the folder's permissions, so only the server's own check can refuse it.
    nobody = 65534
    as_nobody = ["setpriv", "--reuid", str(nobody), "--regid", str(nobody), "--clear-groups"]
    base = runtime_dir()
    os.chmod(base, 0o711)
    binaries = []
    for program in (DDE, DDEC):
        binaries.append(os.path.join(base, os.path.basename(program)))
        shutil.copy(program, binaries[-1])
        os.chmod(binaries[-1], 0o755)
    run, cwd = os.path.join(base, "run"), os.path.join(base, "cwd")
    for folder in (run, cwd):
        os.mkdir(folder, 0o700)
        os.chown(folder, nobody, nobody)
    server = Dde(binaries[0], ["log"], runtime=run, cwd=cwd, prefix=as_nobody)
    try:
        # The refusal comes unasked (a frame the server never read could turn
        # the close into a reset that hides it).
        c = Client(server)
        answer = c.read()
        check(answer == "NAK CONNECT peer uid 0 is not the server's uid 65534", "root got %r" % answer)
        try:
            c.read()
            check(False, "the refused connection stays open")
        except Closed:
            pass
        # The server's own user is served.
        r = subprocess.run(as_nobody + [binaries[1], "-c", "get_version"], env=dict(os.environ, XDG_RUNTIME_DIR=run),
                           cwd=cwd, capture_output=True, timeout=WAIT_S * 2)
        check(r.returncode == 0 and r.stdout.decode() == VERSION + "\n", "uid %d: %r" % (nobody, r))
        check(server.stop() == 0, "the server did not end cleanly")
        err = server.stderr()
        check(err == "velmor-dde: refused a client: peer uid 0 is not the server's uid 65534\n", "stderr %r" % err)
        check(server.log() == ["<-- get_version", "--> " + VERSION], "log %r" % server.log())
    finally:
        server.cleanup()
        shutil.rmtree(base, ignore_errors=True)


GROUPS = {
    "protocol": [test_log_serial_and_order, test_switches, test_log_unwritable, test_transactions, test_poke_texts],
    "game": [test_game, test_whole_game, test_analysis_through_ddec],
    "batch": [test_batch_jobs],
    "clients": [test_clients, test_slow_client_dropped, test_reinit_behind_an_endless_search,
                test_client_beyond_the_limit_reads_its_refusal],
    "timing": [test_slow_client_timing],
    "lifecycle": [test_exit_and_signals, test_second_server_and_stale_socket, test_unsafe_folder],
    "peer": [test_peer_uid],
}
# Exit code of a group that cannot run here.
SKIPPED = 77


def main():
    if sys.argv[3] == "peer" and (os.geteuid() != 0 or not shutil.which("setpriv")):
        print("skipped: needs root and setpriv")
        return SKIPPED
    failed = 0
    for test in GROUPS[sys.argv[3]]:
        try:
            test()
            print("ok   %s" % test.__name__)
        except (Failure, OSError, subprocess.SubprocessError) as e:
            print("FAIL %s: %s" % (test.__name__, e))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
