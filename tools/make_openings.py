#!/usr/bin/env python3
"""Makes the GUI's opening names, data/openings.epd, from the list below.

Each opening is a name and its moves from the start position in SAN. The
moves are played by pgn-extract (Debian's pgn-extract), which writes every
position of a game as EPD; the last position of each line becomes one record
of the file:

    <board> <side> <castling> <en passant> v0 "<name>";

The GUI looks a position up by its board field. When two lines reach the same
board, the first keeps it.

Usage: make_openings.py [--check] OUTPUT
  --check  compare with OUTPUT instead of writing it (exit 1 when it differs)
"""
import os
import subprocess
import sys
import tempfile

from generated import write_or_check

PGN_EXTRACT = "/usr/games/pgn-extract"

OPENINGS = [
    # First moves
    ("King's Pawn Game", "e4"),
    ("Queen's Pawn Game", "d4"),
    ("English Opening", "c4"),
    ("Reti Opening", "Nf3"),
    ("Bird's Opening", "f4"),
    ("Nimzo-Larsen Attack", "b3"),
    ("Polish Opening", "b4"),
    ("Grob's Attack", "g4"),
    ("King's Fianchetto Opening", "g3"),
    # 1. e4 replies
    ("Open Game", "e4 e5"),
    ("Sicilian Defense", "e4 c5"),
    ("French Defense", "e4 e6"),
    ("Caro-Kann Defense", "e4 c6"),
    ("Scandinavian Defense", "e4 d5"),
    ("Alekhine's Defense", "e4 Nf6"),
    ("Modern Defense", "e4 g6"),
    ("Owen's Defense", "e4 b6"),
    ("Nimzowitsch Defense", "e4 Nc6"),
    ("Pirc Defense", "e4 d6 d4 Nf6 Nc3 g6"),
    ("Pirc Defense: Austrian Attack", "e4 d6 d4 Nf6 Nc3 g6 f4"),
    # Open games
    ("King's Knight Opening", "e4 e5 Nf3"),
    ("King's Knight Opening: Normal Variation", "e4 e5 Nf3 Nc6"),
    ("Ruy Lopez", "e4 e5 Nf3 Nc6 Bb5"),
    ("Ruy Lopez: Morphy Defense", "e4 e5 Nf3 Nc6 Bb5 a6"),
    ("Ruy Lopez: Exchange Variation", "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6"),
    ("Ruy Lopez: Berlin Defense", "e4 e5 Nf3 Nc6 Bb5 Nf6"),
    ("Ruy Lopez: Steinitz Defense", "e4 e5 Nf3 Nc6 Bb5 d6"),
    ("Ruy Lopez: Closed", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7"),
    ("Ruy Lopez: Open", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Nxe4"),
    ("Ruy Lopez: Marshall Attack",
     "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 O-O c3 d5"),
    ("Italian Game", "e4 e5 Nf3 Nc6 Bc4"),
    ("Giuoco Piano", "e4 e5 Nf3 Nc6 Bc4 Bc5"),
    ("Giuoco Pianissimo", "e4 e5 Nf3 Nc6 Bc4 Bc5 d3"),
    ("Evans Gambit", "e4 e5 Nf3 Nc6 Bc4 Bc5 b4"),
    ("Hungarian Defense", "e4 e5 Nf3 Nc6 Bc4 Be7"),
    ("Two Knights Defense", "e4 e5 Nf3 Nc6 Bc4 Nf6"),
    ("Two Knights Defense: Fried Liver Attack",
     "e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5 Nxd5 Nxf7"),
    ("Scotch Game", "e4 e5 Nf3 Nc6 d4"),
    ("Scotch Gambit", "e4 e5 Nf3 Nc6 d4 exd4 Bc4"),
    ("Three Knights Game", "e4 e5 Nf3 Nc6 Nc3"),
    ("Four Knights Game", "e4 e5 Nf3 Nc6 Nc3 Nf6"),
    ("Ponziani Opening", "e4 e5 Nf3 Nc6 c3"),
    ("Petrov's Defense", "e4 e5 Nf3 Nf6"),
    ("Petrov's Defense: Classical Attack", "e4 e5 Nf3 Nf6 Nxe5 d6 Nf3 Nxe4"),
    ("Philidor Defense", "e4 e5 Nf3 d6"),
    ("Latvian Gambit", "e4 e5 Nf3 f5"),
    ("Elephant Gambit", "e4 e5 Nf3 d5"),
    ("King's Gambit", "e4 e5 f4"),
    ("King's Gambit Accepted", "e4 e5 f4 exf4"),
    ("King's Gambit Declined: Falkbeer Countergambit", "e4 e5 f4 d5"),
    ("Vienna Game", "e4 e5 Nc3"),
    ("Vienna Gambit", "e4 e5 Nc3 Nf6 f4"),
    ("Bishop's Opening", "e4 e5 Bc4"),
    ("Center Game", "e4 e5 d4 exd4 Qxd4"),
    ("Danish Gambit", "e4 e5 d4 exd4 c3"),
    # Sicilian
    ("Sicilian Defense: Open", "e4 c5 Nf3 d6 d4"),
    ("Sicilian Defense: Najdorf Variation", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"),
    ("Sicilian Defense: Dragon Variation", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 g6"),
    ("Sicilian Defense: Scheveningen Variation", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 e6"),
    ("Sicilian Defense: Classical Variation", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 Nc6"),
    ("Sicilian Defense: Richter-Rauzer Attack",
     "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 Nc6 Bg5"),
    ("Sicilian Defense: Sveshnikov Variation", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 Nf6 Nc3 e5"),
    ("Sicilian Defense: Kalashnikov Variation", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 e5 Nb5 d6"),
    ("Sicilian Defense: Accelerated Dragon", "e4 c5 Nf3 Nc6 d4 cxd4 Nxd4 g6"),
    ("Sicilian Defense: Taimanov Variation", "e4 c5 Nf3 e6 d4 cxd4 Nxd4 Nc6"),
    ("Sicilian Defense: Kan Variation", "e4 c5 Nf3 e6 d4 cxd4 Nxd4 a6"),
    ("Sicilian Defense: Rossolimo Variation", "e4 c5 Nf3 Nc6 Bb5"),
    ("Sicilian Defense: Moscow Variation", "e4 c5 Nf3 d6 Bb5+"),
    ("Sicilian Defense: Alapin Variation", "e4 c5 c3"),
    ("Sicilian Defense: Closed", "e4 c5 Nc3"),
    ("Sicilian Defense: Smith-Morra Gambit", "e4 c5 d4 cxd4 c3"),
    # French, Caro-Kann, Scandinavian, Alekhine
    ("French Defense: Advance Variation", "e4 e6 d4 d5 e5"),
    ("French Defense: Exchange Variation", "e4 e6 d4 d5 exd5"),
    ("French Defense: Tarrasch Variation", "e4 e6 d4 d5 Nd2"),
    ("French Defense: Winawer Variation", "e4 e6 d4 d5 Nc3 Bb4"),
    ("French Defense: Classical Variation", "e4 e6 d4 d5 Nc3 Nf6"),
    ("French Defense: Rubinstein Variation", "e4 e6 d4 d5 Nc3 dxe4"),
    ("Caro-Kann Defense: Advance Variation", "e4 c6 d4 d5 e5"),
    ("Caro-Kann Defense: Classical Variation", "e4 c6 d4 d5 Nc3 dxe4 Nxe4 Bf5"),
    ("Caro-Kann Defense: Exchange Variation", "e4 c6 d4 d5 exd5 cxd5"),
    ("Caro-Kann Defense: Panov-Botvinnik Attack", "e4 c6 d4 d5 exd5 cxd5 c4"),
    ("Caro-Kann Defense: Two Knights Attack", "e4 c6 Nc3 d5 Nf3"),
    ("Scandinavian Defense: Main Line", "e4 d5 exd5 Qxd5 Nc3 Qa5"),
    ("Scandinavian Defense: Modern Variation", "e4 d5 exd5 Nf6"),
    ("Alekhine's Defense: Four Pawns Attack", "e4 Nf6 e5 Nd5 d4 d6 c4 Nb6 f4"),
    ("Alekhine's Defense: Modern Variation", "e4 Nf6 e5 Nd5 d4 d6 Nf3"),
    # Closed games
    ("Queen's Gambit", "d4 d5 c4"),
    ("Queen's Gambit Accepted", "d4 d5 c4 dxc4"),
    ("Queen's Gambit Declined", "d4 d5 c4 e6"),
    ("Queen's Gambit Declined: Orthodox Defense",
     "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 Nbd7"),
    ("Queen's Gambit Declined: Exchange Variation", "d4 d5 c4 e6 Nc3 Nf6 cxd5 exd5"),
    ("Tarrasch Defense", "d4 d5 c4 e6 Nc3 c5"),
    ("Slav Defense", "d4 d5 c4 c6"),
    ("Semi-Slav Defense", "d4 d5 c4 c6 Nf3 Nf6 Nc3 e6"),
    ("Semi-Slav Defense: Meran Variation",
     "d4 d5 c4 c6 Nf3 Nf6 Nc3 e6 e3 Nbd7 Bd3 dxc4 Bxc4 b5"),
    ("Albin Countergambit", "d4 d5 c4 e5"),
    ("Chigorin Defense", "d4 d5 c4 Nc6"),
    ("London System", "d4 d5 Bf4"),
    ("Colle System", "d4 d5 Nf3 Nf6 e3 e6 Bd3"),
    ("Blackmar-Diemer Gambit", "d4 d5 e4 dxe4 Nc3"),
    # Indian defenses
    ("Indian Defense", "d4 Nf6"),
    ("Trompowsky Attack", "d4 Nf6 Bg5"),
    ("Torre Attack", "d4 Nf6 Nf3 e6 Bg5"),
    ("King's Indian Defense", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6"),
    ("King's Indian Defense: Classical Variation", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5"),
    ("King's Indian Defense: Samisch Variation", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 f3"),
    ("Grunfeld Defense", "d4 Nf6 c4 g6 Nc3 d5"),
    ("Grunfeld Defense: Exchange Variation", "d4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3"),
    ("Nimzo-Indian Defense", "d4 Nf6 c4 e6 Nc3 Bb4"),
    ("Nimzo-Indian Defense: Rubinstein Variation", "d4 Nf6 c4 e6 Nc3 Bb4 e3"),
    ("Nimzo-Indian Defense: Classical Variation", "d4 Nf6 c4 e6 Nc3 Bb4 Qc2"),
    ("Queen's Indian Defense", "d4 Nf6 c4 e6 Nf3 b6"),
    ("Bogo-Indian Defense", "d4 Nf6 c4 e6 Nf3 Bb4+"),
    ("Catalan Opening", "d4 Nf6 c4 e6 g3"),
    ("Benoni Defense", "d4 Nf6 c4 c5"),
    ("Modern Benoni", "d4 Nf6 c4 c5 d5 e6"),
    ("Benko Gambit", "d4 Nf6 c4 c5 d5 b5"),
    ("Old Indian Defense", "d4 Nf6 c4 d6"),
    ("Budapest Gambit", "d4 Nf6 c4 e5"),
    # Other replies to 1. d4
    ("Dutch Defense", "d4 f5"),
    ("Dutch Defense: Staunton Gambit", "d4 f5 e4"),
    ("Dutch Defense: Leningrad Variation", "d4 f5 g3 Nf6 Bg2 g6"),
    ("Dutch Defense: Stonewall Variation", "d4 f5 c4 Nf6 g3 e6 Bg2 d5"),
    ("Englund Gambit", "d4 e5"),
    # Flank openings
    ("English Opening: Symmetrical Variation", "c4 c5"),
    ("English Opening: King's English Variation", "c4 e5"),
    ("English Opening: Anglo-Indian Defense", "c4 Nf6"),
    ("Bird's Opening: From's Gambit", "f4 e5"),
]


def numbered(moves):
    """SAN moves with move numbers, as a PGN movetext."""
    out = []
    for i, mv in enumerate(moves.split()):
        if i % 2 == 0:
            out.append("%d." % (i // 2 + 1))
        out.append(mv)
    return " ".join(out)


def make_records():
    pgn = "".join('[Event "%d"]\n[Result "*"]\n\n%s *\n\n' % (i, numbered(moves))
                  for i, (_, moves) in enumerate(OPENINGS))
    with tempfile.NamedTemporaryFile("w", suffix=".pgn", delete=False) as f:
        f.write(pgn)
        path = f.name
    try:
        run = subprocess.run([PGN_EXTRACT, "-s", "-Wepd", path], capture_output=True,
                             text=True, check=True)
    finally:
        os.unlink(path)
    blocks = [b.strip().splitlines() for b in run.stdout.strip().split("\n\n")]
    if len(blocks) != len(OPENINGS):
        sys.exit("pgn-extract gave %d games for %d openings: %s"
                 % (len(blocks), len(OPENINGS), run.stderr))
    records, seen = [], {}
    for (name, moves), block in zip(OPENINGS, blocks):
        if len(block) != len(moves.split()) + 1:
            sys.exit("%s: pgn-extract played %d of its moves" % (name, len(block) - 1))
        fields = block[-1].split()[:4]
        if fields[0] in seen:
            print("%s reaches the board of %s: left out" % (name, seen[fields[0]]),
                  file=sys.stderr)
            continue
        seen[fields[0]] = name
        records.append('%s v0 "%s";' % (" ".join(fields), name))
    return records


def main():
    write_or_check(lambda: "; Opening names by position, made by tools/make_openings.py: edit the list\n"
                   "; there and run it again.\n" + "\n".join(make_records()) + "\n", __doc__)

if __name__ == "__main__":
    main()
