"""velmor-ddec against the stand-in server: ACK ordering, --until, the exit
codes for timeout, server end and refusal, and the line ends of pokes.
Usage: ddec_test.py VELMOR_DDEC TEST_SERVER"""

import os
import shutil
import sys

from channelpeers import Failure, Server, check, ddec, runtime_dir

DDEC, SERVER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def with_server(args, body):
    run = runtime_dir()
    server = Server(SERVER, run, args)
    try:
        body(server, run)
    finally:
        server.stop()
        shutil.rmtree(run, ignore_errors=True)


def test_replies_come_before_the_next_poke():
    # Each ACK is held back for a while; a poke sent before it would be
    # traced as EARLY. Standard input ends its lines with CR LF and LF.
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, [], b"say one\r\nsay two\nsay three\r\n")
        check(code == 0, "exit %d: %s" % (code, err))
        check(out == "one\ntwo\nthree\n", "output %r" % out)
        trace = server.trace()
        check(not [t for t in trace if t[1] == "EARLY"], "a poke went out before an ACK: %r" % trace)
        check(server.frames() == ["CONNECT VELMOR CHESS", "ADVSTART CHESS ITEM_000", "POKE say one",
                                  "POKE say two", "POKE say three", "DISCONNECT"], "frames %r" % server.frames())
    with_server(["--ack-delay", "150"], body)


def test_pokes_from_arguments_lose_their_line_ends():
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["-c", "say a", "-c", "get_version\r\n", "-c", ""])
        check(code == 0, "exit %d: %s" % (code, err))
        check(out == "a\ngot get_version\ngot \n", "output %r" % out)
        check(server.frames()[2:5] == ["POKE say a", "POKE get_version", "POKE "], "frames %r" % server.frames())
    with_server([], body)


def test_until_stops_at_the_first_word():
    # "move" before the last poke does not count, nor a line starting "moves".
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["--until", "move", "-c", "say move too early",
                                             "-c", "later 100 moves not this", "-c", "later 400 move e7e5",
                                             "-c", "later 3000 after"])
        check(code == 0, "exit %d: %s" % (code, err))
        check(out == "move too early\nmoves not this\nmove e7e5\n", "output %r" % out)
        # A reply to the last poke itself may end the wait.
        code, out, err, _ = ddec(DDEC, run, ["--until", "bestmove", "-c", "say bestmove e2e4"])
        check(code == 0 and out == "bestmove e2e4\n", "exit %d, output %r" % (code, out))
    with_server([], body)


def test_timeouts_exit_with_2():
    def body(server, run):
        code, out, err, took = ddec(DDEC, run, ["--timeout", "0.5", "-c", "say x", "-c", "hang"])
        check(code == 2, "hang: exit %d: %s" % (code, err))
        check(out == "x\n", "output %r" % out)
        check(took < 20, "took %.1f s" % took)
        code, out, err, _ = ddec(DDEC, run, ["--timeout", "0.5", "--until", "never", "-c", "say x"])
        check(code == 2, "until: exit %d: %s" % (code, err))
    with_server([], body)


def test_server_end_exits_with_3_unless_exit_was_poked():
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["-c", "say a", "-c", "drop", "-c", "say b"])
        check(code == 3, "drop: exit %d: %s" % (code, err))
        check(out == "a\n", "output %r" % out)
        check("POKE say b" not in server.frames(), "a poke after the drop was sent")
        code, out, err, _ = ddec(DDEC, run, [], b"say hi\nexit\nsay never\n")
        check(code == 0, "exit: exit %d: %s" % (code, err))
        check(out == "hi\n", "output %r" % out)
        check(server.wait() == 0, "the server did not end")
        check(not os.path.exists(server.socket_path), "the socket is left behind")
        code, _, err, _ = ddec(DDEC, run, ["-c", "say a"])
        check(code == 1 and "no server" in err, "after the end: exit %d: %s" % (code, err))
    with_server([], body)


def test_refusals_exit_with_1():
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["-c", "say a"])
        check(code == 1, "exit %d" % code)
        check("CONNECT refused" in err and out == "", "stderr %r" % err)
        check("POKE say a" not in server.frames(), "poked after the refusal")
    with_server(["--refuse"], body)
    run = runtime_dir()
    try:
        code, _, err, _ = ddec(DDEC, run, ["-c", "say a"])
        check(code == 1 and "no server" in err, "no server: exit %d: %s" % (code, err))
        code, _, err, _ = ddec(DDEC, run, ["--bogus"])
        check(code == 1 and "usage" in err, "bad option: exit %d: %s" % (code, err))
    finally:
        shutil.rmtree(run, ignore_errors=True)


def test_no_advise_prints_nothing():
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["--no-advise", "-c", "say x"])
        check(code == 0 and out == "", "exit %d, output %r" % (code, out))
        check(not [f for f in server.frames() if f.startswith("ADVSTART")], "an advise loop was started")
    with_server([], body)


def test_long_lines_are_cut_to_one_frame():
    def body(server, run):
        code, out, err, _ = ddec(DDEC, run, ["-c", "say " + "x" * 5000])
        check(code == 0, "exit %d: %s" % (code, err))
        pokes = [f for f in server.frames() if f.startswith("POKE")]
        check([len(p) for p in pokes] == [4096], "frame lengths %r" % [len(p) for p in pokes])
        check(not [t for t in server.trace() if t[1] == "CUT"], "an over-long frame was sent")
    with_server([], body)


def main():
    failed = 0
    tests = [(name, fn) for name, fn in globals().items() if name.startswith("test_")]
    for name, fn in tests:
        try:
            fn()
            print("ok   %s" % name)
        except Failure as e:
            failed += 1
            print("FAIL %s: %s" % (name, e))
    print("%d of %d failed" % (failed, len(tests)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
