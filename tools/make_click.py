#!/usr/bin/env python3
"""Makes the GUI's move sound, data/move.wav: a short wooden click.

The click is a 1.4 kHz tone and its octave, with a sharp attack and a fast
exponential decay, 60 ms long, as 16-bit mono PCM at 22050 Hz. Made from
numbers alone, so the same file comes out every time.

Usage: make_click.py [--check] OUTPUT
  --check  compare with OUTPUT instead of writing it (exit 1 when it differs)
"""
import io
import math
import struct
import wave

from generated import write_or_check

RATE = 22050
LENGTH_S = 0.060
ATTACK_S = 0.002
DECAY_S = 0.012
PEAK = 0.6 * 32767
TONES = ((1400.0, 1.0), (2800.0, 0.35))


def samples():
    out = []
    for i in range(int(RATE * LENGTH_S)):
        t = i / RATE
        envelope = min(1.0, t / ATTACK_S) * math.exp(-t / DECAY_S)
        v = sum(a * math.sin(2 * math.pi * f * t) for f, a in TONES) / sum(a for _, a in TONES)
        out.append(int(round(PEAK * envelope * v)))
    return out


def make():
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    return buf.getvalue()


def main():
    write_or_check(make, __doc__)

if __name__ == "__main__":
    main()
