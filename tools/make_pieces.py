#!/usr/bin/env python3
"""Makes the board images of data/pieces/ from the chess glyphs of DejaVu Sans.

Run once by hand; its output is committed:
    tools/make_pieces.py [--font FILE] [--out data/pieces]

Each board size gets a folder (small, medium, large) with the two square
images default_lt.bmp and default_dk.bmp and the twelve men wp.bmp .. bk.bmp.
A man's image is exactly a square, and the man keeps a margin to each of
its edges, so that no man reaches into the next square (and the board needs
no band above it for taller men). Everything around a man has the key
colour, the colour of the image's first stored pixel (its bottom-left
corner).

Both colours come from the black glyphs, so a white man has exactly the shape
of its black counterpart. A black man is its glyph in black over its filled
silhouette in white, so the glyph's inner lines show white. A white man is the
same silhouette in white with the glyph's inner lines and an outline band
along its edge in black. The glyphs are drawn large by ImageMagick ("convert")
and scaled down here by area averaging: the edges between a man's colours
keep their grey steps, and the outer edge is cut at half coverage, because
the board knows only opaque and keyed pixels.
"""
import argparse
import os
import struct
import subprocess
import sys

# Board sizes: folder, square size (also the size of a man's image).
SIZES = [("small", 40), ("medium", 52), ("large", 64)]
# Key colour (blue, green, red order is applied when written): magenta.
KEY = (255, 0, 255)
LIGHT_SQUARE = (238, 216, 180)
DARK_SQUARE = (181, 136, 99)
# Margins of the tallest and of the widest man inside its image, in
# fractions of a square: at least two pixels on the smallest board.
BASE_MARGIN = 0.08
TOP_MARGIN = 0.07
SIDE_MARGIN = 0.06
# Glyphs are drawn at this size before scaling down.
RENDER_POINTS = 600
RENDER_CANVAS = 900
# Outline of the white men, in pixels of the board image per pixel of square.
OUTLINE = 1.0 / 22
# Men by file-name letter: black glyph, height in percent of the king's (the
# font draws all six equally tall; a set looks right with a smaller pawn).
MEN = [("p", "\u265f", 78), ("n", "\u265e", 90), ("b", "\u265d", 93),
       ("r", "\u265c", 84), ("q", "\u265b", 97), ("k", "\u265a", 100)]


def render_glyph(font, char):
    """Coverage (0..1 floats, row-major) of one glyph on the large canvas."""
    cmd = ["convert", "-size", f"{RENDER_CANVAS}x{RENDER_CANVAS}", "xc:black",
           "-font", font, "-pointsize", str(RENDER_POINTS), "-fill", "white",
           "-gravity", "center", "-annotate", "+0+0", char,
           "-colorspace", "gray", "-depth", "8", "pgm:-"]
    data = subprocess.run(cmd, check=True, capture_output=True).stdout
    # P5 header: magic, width, height, maxval, one whitespace byte.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    if fields[0] != b"P5" or int(fields[3]) != 255:
        sys.exit("unexpected PGM from convert")
    return w, h, [b / 255.0 for b in data[pos:pos + w * h]]


def bbox(w, h, cov):
    xs = [i % w for i, c in enumerate(cov) if c > 0]
    ys = [i // w for i, c in enumerate(cov) if c > 0]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def crop(w, cov, box):
    x0, y0, x1, y1 = box
    return [cov[y * w + x] for y in range(y0, y1) for x in range(x0, x1)]


def silhouette(w, h, cov):
    """Coverage of the glyph with every enclosed hole filled, and for each
    pixel its distance to the outside (chamfer 3-4, in pixels)."""
    # Flood the outside from a one-pixel border around the glyph.
    pw, ph = w + 2, h + 2
    stroke = bytearray(pw * ph)
    for y in range(h):
        for x in range(w):
            if cov[y * w + x] >= 0.5:
                stroke[(y + 1) * pw + x + 1] = 1
    outside = bytearray(pw * ph)
    stack = [0]
    outside[0] = 1
    while stack:
        i = stack.pop()
        x, y = i % pw, i // pw
        for j, ok in ((i - 1, x > 0), (i + 1, x < pw - 1), (i - pw, y > 0), (i + pw, y < ph - 1)):
            if ok and not outside[j] and not stroke[j]:
                outside[j] = 1
                stack.append(j)
    # Two passes of the 3-4 chamfer over the padded grid, outside = 0.
    big = 3 * (pw + ph)
    dist = [0 if outside[i] else big for i in range(pw * ph)]
    for y in range(1, ph - 1):
        for x in range(1, pw - 1):
            i = y * pw + x
            if dist[i]:
                dist[i] = min(dist[i], dist[i - 1] + 3, dist[i - pw] + 3,
                              dist[i - pw - 1] + 4, dist[i - pw + 1] + 4)
    for y in range(ph - 2, 0, -1):
        for x in range(pw - 2, 0, -1):
            i = y * pw + x
            if dist[i]:
                dist[i] = min(dist[i], dist[i + 1] + 3, dist[i + pw] + 3,
                              dist[i + pw + 1] + 4, dist[i + pw - 1] + 4)
    filled = [cov[y * w + x] if outside[(y + 1) * pw + x + 1] else 1.0
              for y in range(h) for x in range(w)]
    inside = [dist[(y + 1) * pw + x + 1] / 3.0 for y in range(h) for x in range(w)]
    return filled, inside


def axis_weights(dst_len, src_len, scale, offset):
    """For each target cell, the (source index, weight) pairs of area averaging.

    Target coordinate u covers source [(u - offset) / scale, (u + 1 - offset) / scale)."""
    table = []
    for u in range(dst_len):
        a, b = (u - offset) / scale, (u + 1 - offset) / scale
        pairs = []
        for i in range(max(0, int(a)), min(src_len, int(b) + 1)):
            overlap = min(b, i + 1) - max(a, i)
            if overlap > 0:
                pairs.append((i, overlap * scale))
        table.append(pairs)
    return table


def resample(src_w, src_h, cov, dst_w, dst_h, sx, sy, ox, oy):
    xw = axis_weights(dst_w, src_w, sx, ox)
    yw = axis_weights(dst_h, src_h, sy, oy)
    rows = [[sum(cov[y * src_w + i] * wt for i, wt in xw[u]) for u in range(dst_w)]
            for y in range(src_h)]
    return [[min(1.0, sum(rows[i][u] * wt for i, wt in yw[v])) for u in range(dst_w)]
            for v in range(dst_h)]


def write_bmp(path, rows):
    """24-bit bottom-up BMP; rows[0] is the top row of (r, g, b) tuples."""
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def man_pixels(black, filled, alpha):
    """The man's colour where the filled silhouette is at least half covered.

    Inside a pixel the black parts are black and the rest of the silhouette
    white; the colour is that mix over the silhouette's own area (not over the
    key)."""
    rows = []
    for srow, frow in zip(black, filled):
        row = []
        for s, f in zip(srow, frow):
            if f < alpha:
                row.append(KEY)
            else:
                v = round(255 * max(0.0, f - s) / f)
                row.append((v, v, v))
        rows.append(row)
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", default="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "data", "pieces"))
    args = ap.parse_args()

    # Each man: its glyph, filled silhouette and inner distances, cropped.
    glyphs = {}
    for letter, char, percent in MEN:
        w, h, cov = render_glyph(args.font, char)
        box = bbox(w, h, cov)
        cw, ch = box[2] - box[0], box[3] - box[1]
        cov = crop(w, cov, box)
        filled, inside = silhouette(cw, ch, cov)
        glyphs[letter] = (percent, cw, ch, cov, filled, inside)
        print(f"glyph {letter}: {cw}x{ch}", file=sys.stderr)

    tallest = max(g[2] for g in glyphs.values())
    widest = max(g[1] for g in glyphs.values())
    for folder, sq in SIZES:
        man_w, man_h = sq, sq
        base, top, side = BASE_MARGIN * sq, TOP_MARGIN * sq, SIDE_MARGIN * sq
        # One pair of scales for a whole set, from the tallest and the widest
        # glyph; each man then takes its share of it.
        scale_y = (man_h - base - top) / tallest
        scale_x = min(scale_y, (man_w - 2 * side) / widest)
        out = os.path.join(args.out, folder)
        os.makedirs(out, exist_ok=True)
        write_bmp(os.path.join(out, "default_lt.bmp"), [[LIGHT_SQUARE] * sq for _ in range(sq)])
        write_bmp(os.path.join(out, "default_dk.bmp"), [[DARK_SQUARE] * sq for _ in range(sq)])
        for letter, (percent, cw, ch, cov, filled, inside) in glyphs.items():
            # Centred across, standing on the base line.
            sx, sy = scale_x * percent / 100, scale_y * percent / 100
            ox = (man_w - cw * sx) / 2
            oy = man_h - base - ch * sy
            # Black parts of the white man: the band along the edge, and the
            # holes of the glyph (silhouette without glyph) elsewhere.
            band = OUTLINE * sq / ((sx + sy) / 2)
            white_black = [f if d < band else f - c for c, f, d in zip(cov, filled, inside)]
            f = resample(cw, ch, filled, man_w, man_h, sx, sy, ox, oy)
            for colour, black in (("w", white_black), ("b", cov)):
                s = resample(cw, ch, black, man_w, man_h, sx, sy, ox, oy)
                write_bmp(os.path.join(out, colour + letter + ".bmp"), man_pixels(s, f, 0.5))
        print(f"{folder}: squares {sq}x{sq}, men {man_w}x{man_h}", file=sys.stderr)


if __name__ == "__main__":
    main()
