"""A small, independent chess model for the protocol tests: positions from
FEN, legal moves (castling, en passant, promotion), moves in coordinate form,
FEN out. It checks the engine's moves and positions without trusting the
engine's own move generator."""

FILES = "abcdefgh"
KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
DIAG = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
ORTHO = [(1, 0), (-1, 0), (0, 1), (0, -1)]
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def sq(name):
    return FILES.index(name[0]), int(name[1]) - 1


def name(f, r):
    return FILES[f] + str(r + 1)


class Position:
    def __init__(self, fen=START):
        parts = fen.split()
        self.board = {}
        rank = 7
        for row in parts[0].split("/"):
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    self.board[(f, rank)] = ch
                    f += 1
            rank -= 1
        self.white = len(parts) < 2 or parts[1] == "w"
        self.castling = parts[2] if len(parts) > 2 and parts[2] != "-" else ""
        self.ep = sq(parts[3]) if len(parts) > 3 and parts[3] != "-" else None
        self.halfmove = int(parts[4]) if len(parts) > 4 and parts[4].isdigit() else 0
        self.history = [self.key()]

    def copy(self):
        p = Position.__new__(Position)
        p.board = dict(self.board)
        p.white = self.white
        p.castling = self.castling
        p.ep = self.ep
        p.halfmove = self.halfmove
        p.history = list(self.history)
        return p

    def own(self, ch, white):
        return ch is not None and ch.isupper() == white

    def attacked(self, f, r, by_white):
        b = self.board
        pr = r - 1 if by_white else r + 1
        pawn = "P" if by_white else "p"
        for df in (-1, 1):
            if b.get((f + df, pr)) == pawn:
                return True
        for df, dr in KNIGHT:
            if b.get((f + df, r + dr)) == ("N" if by_white else "n"):
                return True
        for df, dr in KING:
            if b.get((f + df, r + dr)) == ("K" if by_white else "k"):
                return True
        for dirs, kinds in ((DIAG, "BQ"), (ORTHO, "RQ")):
            for df, dr in dirs:
                x, y = f + df, r + dr
                while 0 <= x < 8 and 0 <= y < 8:
                    c = b.get((x, y))
                    if c:
                        if c.isupper() == by_white and c.upper() in kinds:
                            return True
                        break
                    x += df
                    y += dr
        return False

    def king(self, white):
        for k, v in self.board.items():
            if v == ("K" if white else "k"):
                return k
        return None

    def in_check(self, white=None):
        if white is None:
            white = self.white
        k = self.king(white)
        return k is not None and self.attacked(k[0], k[1], not white)

    def pseudo(self):
        b, w = self.board, self.white
        out = []
        for (f, r), c in list(b.items()):
            if c.isupper() != w:
                continue
            t = c.upper()
            if t == "P":
                d = 1 if w else -1
                last = 7 if w else 0
                start = 1 if w else 6
                def add(tf, tr):
                    if tr == last:
                        for p in "qrbn":
                            out.append(name(f, r) + name(tf, tr) + p)
                    else:
                        out.append(name(f, r) + name(tf, tr))
                if (f, r + d) not in b:
                    add(f, r + d)
                    if r == start and (f, r + 2 * d) not in b:
                        out.append(name(f, r) + name(f, r + 2 * d))
                for df in (-1, 1):
                    tf, tr = f + df, r + d
                    if not 0 <= tf < 8:
                        continue
                    if (tf, tr) in b and b[(tf, tr)].isupper() != w:
                        add(tf, tr)
                    elif self.ep == (tf, tr):
                        add(tf, tr)
            elif t in "NK":
                for df, dr in (KNIGHT if t == "N" else KING):
                    x, y = f + df, r + dr
                    if 0 <= x < 8 and 0 <= y < 8 and not self.own(b.get((x, y)), w):
                        out.append(name(f, r) + name(x, y))
                if t == "K":
                    home = 0 if w else 7
                    if (f, r) == (4, home) and not self.attacked(4, home, not w):
                        ks, qs = ("K", "Q") if w else ("k", "q")
                        rook = "R" if w else "r"
                        if ks in self.castling and b.get((7, home)) == rook and \
                                (5, home) not in b and (6, home) not in b and \
                                not self.attacked(5, home, not w) and not self.attacked(6, home, not w):
                            out.append(name(4, home) + name(6, home))
                        if qs in self.castling and b.get((0, home)) == rook and \
                                (3, home) not in b and (2, home) not in b and (1, home) not in b and \
                                not self.attacked(3, home, not w) and not self.attacked(2, home, not w):
                            out.append(name(4, home) + name(2, home))
            else:
                dirs = DIAG if t == "B" else ORTHO if t == "R" else DIAG + ORTHO
                for df, dr in dirs:
                    x, y = f + df, r + dr
                    while 0 <= x < 8 and 0 <= y < 8:
                        c2 = b.get((x, y))
                        if c2 and c2.isupper() == w:
                            break
                        out.append(name(f, r) + name(x, y))
                        if c2:
                            break
                        x += df
                        y += dr
        return out

    def play(self, mv):
        """Returns the position after the coordinate move mv (not checked)."""
        p = self.copy()
        b = p.board
        ff, fr = sq(mv[0:2])
        tf, tr = sq(mv[2:4])
        c = b.pop((ff, fr))
        captured = b.get((tf, tr))
        t = c.upper()
        if t == "P" and (tf, tr) == self.ep and captured is None:
            b.pop((tf, fr), None)
            captured = "p"
        if t == "P" and tr in (0, 7):
            promo = mv[4] if len(mv) > 4 else "q"
            c = promo.upper() if self.white else promo.lower()
        b[(tf, tr)] = c
        if t == "K" and abs(tf - ff) == 2:
            if tf == 6:
                b[(5, fr)] = b.pop((7, fr))
            else:
                b[(3, fr)] = b.pop((0, fr))
        p.ep = (ff, (fr + tr) // 2) if t == "P" and abs(tr - fr) == 2 else None
        rights = p.castling
        for s, lost in (((4, 0), "KQ"), ((7, 0), "K"), ((0, 0), "Q"),
                        ((4, 7), "kq"), ((7, 7), "k"), ((0, 7), "q")):
            if (ff, fr) == s or (tf, tr) == s:
                rights = "".join(x for x in rights if x not in lost)
        p.castling = rights
        p.halfmove = 0 if (t == "P" or captured) else self.halfmove + 1
        p.white = not self.white
        p.history.append(p.key())
        return p

    def legal(self):
        res = []
        for mv in self.pseudo():
            nxt = self.play(mv)
            if not nxt.in_check(self.white):
                res.append(mv)
        return sorted(res)

    def key(self):
        return self.fen()

    def fen(self):
        rows = []
        for r in range(7, -1, -1):
            row, empty = "", 0
            for f in range(8):
                c = self.board.get((f, r))
                if c:
                    if empty:
                        row += str(empty)
                        empty = 0
                    row += c
                else:
                    empty += 1
            if empty:
                row += str(empty)
            rows.append(row)
        cast = "".join(x for x in "KQkq" if x in self.castling) or "-"
        ep = name(*self.ep) if self.ep else "-"
        return "%s %s %s %s" % ("/".join(rows), "w" if self.white else "b", cast, ep)

    def game_over(self):
        """None while play goes on, else a short reason."""
        if not self.legal():
            return "checkmate" if self.in_check() else "stalemate"
        if self.halfmove >= 100:
            return "fifty moves"
        if self.history.count(self.key()) >= 3:
            return "repetition"
        men = [v.upper() for v in self.board.values()]
        if "P" not in men and "Q" not in men and "R" not in men and \
                len([m for m in men if m in "NB"]) <= 1:
            return "material"
        return None


def normalise_move(mv):
    """Coordinate text in lower case without "=", as the protocol has it."""
    mv = mv.replace("=", "").replace("-", "")
    return mv[:4] + mv[4:].lower()
