#!/usr/bin/env python3
"""engtool book: a book file as text, and the book moves of a position."""
import os
import struct
import sys
import tempfile

import engtool_run
from engtool_run import check, run


def key_table():
    t, x = [], 7
    for _ in range(772):
        x = (x * 33 + 12345) & 0xFFFFFFFF
        t.append(x & 0xFFFF)
    return t


def keys(pieces, side, ep):
    """Record key and hash of a position: pieces maps 0x88 squares to
    (type 1-6, colour 0/1); side to move 0/1; ep square or -1."""
    t = key_table()
    key, h = 0, 0
    for sq, (ptype, colour) in pieces.items():
        i = sq + 8 * colour + 128 * (ptype - 1)
        if colour == side:
            key ^= t[i]
        h ^= (t[i + 1] << 16) | t[i + 2]
    h ^= ep & 0xFFFFFFFF
    key = key | 0x8000 if side == 0 else key & 0x7FFF
    return key, h


def start_pieces():
    back = [4, 2, 3, 5, 6, 3, 2, 4]
    p = {}
    for f in range(8):
        p[f] = (back[f], 0)
        p[0x10 + f] = (1, 0)
        p[0x60 + f] = (1, 1)
        p[0x70 + f] = (back[f], 1)
    return p


def after(moves):
    """Pieces after simple (non-capturing, non-special) coordinate moves."""
    p = start_pieces()
    for m in moves:
        fr = (int(m[1]) - 1) * 16 + ord(m[0]) - 97
        to = (int(m[3]) - 1) * 16 + ord(m[2]) - 97
        p[to] = p.pop(fr)
    return p


def record(key, h, flags, weight):
    return struct.pack("<HIHH", key, h, flags, weight)


with tempfile.TemporaryDirectory() as d:
    e4 = keys(after(["e2e4"]), 1, 0x24)
    d4 = keys(after(["d2d4"]), 1, 0x23)
    nf3 = keys(after(["g1f3"]), 1, -1)
    recs = sorted([(e4, 0, 30), (d4, 0x8000, 12), (nf3, 0, 30), ((0x0101, 0x0A0B0C0D), 0x0300, 65535)],
                  key=lambda r: (r[0][0], r[0][1]), reverse=True)
    book = os.path.join(d, "t.vbk")
    with open(book, "wb") as f:
        for (k, h), flags, w in recs:
            f.write(record(k, h, flags, w))

    rc, out, _ = run("book", book)
    check(rc == 0 and out[-1] == "4 records", f"dump -> {rc} {out}")
    check(out[:-1] == [f"{k:04x} {h:08x} {fl:04x} {w}" for (k, h), fl, w in recs], f"dump lines -> {out}")

    rc, out, _ = run("book", book, "startpos")
    check(rc == 0 and out[-1] == "3 book moves", f"startpos -> {rc} {out}")
    check(out[:-1] == [f"Nf3 {nf3[0]:04x} {nf3[1]:08x} 0000 30", f"e4 {e4[0]:04x} {e4[1]:08x} 0000 30",
                       f"d4 {d4[0]:04x} {d4[1]:08x} 8000 12"], f"book moves -> {out}")
    rc, out, _ = run("book", book, *"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -".split())
    check(rc == 0 and out[-1] == "3 book moves", f"startpos as fields -> {out}")

    empty = os.path.join(d, "empty.vbk")
    open(empty, "wb").close()
    rc, out, _ = run("book", empty)
    check(rc == 0 and out[-1] == "0 records", f"empty book -> {rc} {out}")

    truncated = os.path.join(d, "cut.vbk")
    with open(truncated, "wb") as f:
        f.write(record(1, 2, 3, 4)[:7])
    unsorted = os.path.join(d, "unsorted.vbk")
    with open(unsorted, "wb") as f:
        f.write(record(1, 2, 0, 1) + record(9, 2, 0, 1))
    for args, msg in [((truncated,), "whole number of records"), ((unsorted,), "out of order"),
                      ((os.path.join(d, "none.vbk"),), "cannot open"),
                      ((book, "8/8/9/8/8/8/8/8 w - -"), "not a position"), ((), "usage")]:
        rc, out, err = run("book", *args)
        check(rc != 0 and msg in err, f"book {args} -> {rc} {out} {err!r}")

print(f"{engtool_run.failures} failed" if engtool_run.failures else "engtool book: all checks passed")
sys.exit(1 if engtool_run.failures else 0)
