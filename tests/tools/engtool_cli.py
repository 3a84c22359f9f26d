#!/usr/bin/env python3
"""engtool from the command line: answers on the last line, clear errors."""
import sys

import engtool_run
from engtool_run import check, run

rc, out, _ = run("perft", "startpos", "3")
check(rc == 0 and out[-1] == "8902", f"perft startpos 3 -> {rc} {out}")

# The FEN as one argument or as separate fields.
kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
rc, out, _ = run("perft", kiwi, "2")
check(rc == 0 and out[-1] == "2039", f"perft kiwipete 2 -> {out}")
rc, out, _ = run("perft", *kiwi.split(), "2")
check(rc == 0 and out[-1] == "2039", f"perft kiwipete fields 2 -> {out}")

rc, out, _ = run("divide", "startpos", "2")
check(rc == 0 and len(out) == 21 and out[-1] == "400", f"divide startpos 2 -> {out}")
check("e2e4: 20" in out and "g1f3: 20" in out, "divide lines")
rc, out, _ = run("divide", "8/P6k/8/8/8/8/8/K7 w - -", "1")
check(out[-1] == "7" and "a7a8q: 1" in out and "a7a8n: 1" in out and "a7a8r: 1" in out,
      f"divide promotions -> {out}")

for args, msg in [
    (("perft", "8/8/8/8/8/8/8/8 w - -", "1"), "no king"),
    (("perft", "startpos", "0"), "depth"),
    (("perft", "startpos", "13"), "depth"),
    (("perft", "startpos", "x"), "depth"),
    (("divide", "4k3/8/8/8/8/8/8/4K3 w - e6", "1"), "en-passant"),
]:
    rc, out, err = run(*args)
    check(rc == 1 and msg in err and not out, f"{args} -> {rc} {out} {err!r}")

rc, _, err = run("frobnicate")
check(rc == 2 and "usage" in err, "unknown command")
rc, _, err = run("perft", "startpos")
check(rc == 2 and "usage" in err, "missing depth")

sys.exit(1 if engtool_run.failures else 0)
