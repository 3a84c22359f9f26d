/*
 * Generates chess moves on a 128-entry board whose squares are numbered rank*16+file, and converts
 * move texts to moves and back. GenerateMoves visits every piece of the side to move and
 * dispatches on its type (1 pawn, 2 knight, 3 bishop, 4 rook, 5 queen, 6 king) to helpers that
 * append pseudo-legal moves through the shared scratch move. GenerateLegalMoves plays each move on
 * a copy with DoMove, tests the king with IsAttacked and takes the move back with UndoMove.
 * UndoMove relies on the old castling, en-passant and clock values that DoMove stored in the move.
 * ParseMoveText reduces a text to piece, squares and promotion and matches them against the legal
 * list; MoveToText runs its input through ParseMoveText before building coordinate or algebraic
 * text.
 */
#include "adapter/movegen.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace tolvex {

// Step tables.
static const int kKnightSteps[8] = {14, 31, 33, 18, -14, -31, -33, -18};
// The eight neighbours; 15 is one rank up and one file left, 17 one rank up and one file right.
static const int kKingSteps[8] = {-1, 15, 16, 17, 1, -15, -16, -17};
// Four rays each; the queen uses both sets, and SlideMoves reads exactly four entries.
static const int kDiagonal[4] = {15, 17, -15, -17};
static const int kOrthogonal[4] = {-1, 16, 1, -16};

// Knight targets of every square, eight per square, kNoSquare after the last.
static int knight_targets[128][8];
// Shared by every generator, so concurrent constructors fill knight_targets only once.
static std::once_flag knight_once;

// 0 for a White piece and 1 for a Black one, matching board.side; an empty square is never an
// enemy.
static int SideOf(int piece) { return IsBlackPiece(piece) ? 1 : 0; }
static bool IsEnemy(int piece, int side) { return piece != EMPTY && SideOf(piece) != side; }

// Each construction goes through BuildKnightTable, so KnightMoves on any generator finds the table
// filled.
MoveGenerator::MoveGenerator() { BuildKnightTable(); }

void MoveGenerator::BuildKnightTable() {
  // Every generator would fill the table with the same values; it is filled once.
  std::call_once(knight_once, [] {
    for (int sq = 0; sq < 128; sq++) {
      int n = 0;
      for (int k = 0; k < 8; k++) knight_targets[sq][k] = kNoSquare;
      // Squares off the board keep eight kNoSquare entries; on the board the targets are packed at
      // the front, and KnightMoves stops at the first kNoSquare.
      if (!OnBoard(sq)) continue;
      for (int off : kKnightSteps)
        if (OnBoard(sq + off)) knight_targets[sq][n++] = sq + off;
    }
  });
}

// Clear resets everything the previous scratch move held; the capture flag and the captured piece
// come from the target square.
void MoveGenerator::Append(const ChessBoard &board, MoveList &list, int from, int to, uint8_t flags) {
  scratch_.Clear();
  scratch_.from = from;
  scratch_.to = to;
  scratch_.flags = flags;
  scratch_.captured = board.squares[to];
  if (scratch_.captured != EMPTY) scratch_.flags |= MF_CAPTURE;
  list.Add(scratch_);
}

// The promotion piece takes board.side, the mover's colour; each copy keeps the flags the incoming
// move had, plus MF_PROMOTION.
void MoveGenerator::AddPromotions(const ChessBoard &board, MoveList &list, const ChessMove &move) {
  static const int kTypes[4] = {5, 4, 3, 2};
  ChessMove m = move;
  m.flags |= MF_PROMOTION;
  for (int type : kTypes) {
    m.promotion = MakePiece(type, board.side);
    list.Add(m);
  }
}

// The caller passes captured because for en passant the target square is empty and the taken pawn
// stands elsewhere.
void MoveGenerator::AddPawnMove(const ChessBoard &board, MoveList &list, int from, int to, uint8_t flags,
                                int captured, bool promotes) {
  scratch_.Clear();
  scratch_.from = from;
  scratch_.to = to;
  scratch_.flags = flags;
  scratch_.captured = captured;
  if (promotes)
    AddPromotions(board, list, scratch_);
  else
    list.Add(scratch_);
}

// White moves up the ranks (+16), Black down (-16); for a White pawn on e2 (0x14), the single step
// is 0x24 and the double step 0x34.
void MoveGenerator::PawnMoves(const ChessBoard &board, MoveList &list, int square) {
  int side = board.side;
  int dir = side ? -16 : 16;
  int last_rank = side ? 0 : 7;
  int second_rank = side ? 6 : 1;
  int step = square + dir;
  // Captures are taken relative to the forward square too, so when that square is off the board
  // the pawn has no moves at all.
  if (!OnBoard(step)) return;
  bool promotes = (step >> 4) == last_rank;
  if (board.squares[step] == EMPTY) AddPawnMove(board, list, square, step, MF_PAWN, EMPTY, promotes);
  // One rank forward and one file to either side.
  for (int target : {step - 1, step + 1}) {
    if (!OnBoard(target)) continue;
    int piece = board.squares[target];
    if (IsEnemy(piece, side))
      AddPawnMove(board, list, square, target, MF_PAWN | MF_CAPTURE, piece, promotes);
    else if (piece == EMPTY && target == board.ep_square)
      AddPawnMove(board, list, square, target, MF_PAWN | MF_CAPTURE | MF_ENPASSANT, MakePiece(1, 1 - side), false);
  }
  // A double step needs both squares empty; whether it creates an en-passant square is left to
  // DoMove.
  if ((square >> 4) == second_rank && board.squares[step] == EMPTY && board.squares[step + dir] == EMPTY)
    AddPawnMove(board, list, square, step + dir, MF_PAWN | MF_DOUBLE, EMPTY, false);
}

// Reads exactly eight offsets; only KingMoves calls it, since knights use their table.
void MoveGenerator::StepMoves(const ChessBoard &board, MoveList &list, int square, const int *offsets) {
  for (int k = 0; k < 8; k++) {
    int to = square + offsets[k];
    if (!OnBoard(to)) continue;
    int piece = board.squares[to];
    if (piece == EMPTY || IsEnemy(piece, board.side)) Append(board, list, square, to, 0);
  }
}

// Each ray runs until it leaves the board or meets a piece; an enemy piece is taken and ends the
// ray, an own piece ends it with no move.
void MoveGenerator::SlideMoves(const ChessBoard &board, MoveList &list, int square, const int *directions) {
  for (int k = 0; k < 4; k++) {
    for (int to = square + directions[k]; OnBoard(to); to += directions[k]) {
      int piece = board.squares[to];
      if (piece == EMPTY) {
        Append(board, list, square, to, 0);
        continue;
      }
      if (IsEnemy(piece, board.side)) Append(board, list, square, to, 0);
      break;
    }
  }
}

// home is e1 (0x04) for White and e8 (0x74) for Black; castling sends the king two files toward
// the rook, to g or c.
void MoveGenerator::KingMoves(const ChessBoard &board, MoveList &list, int square) {
  StepMoves(board, list, square, kKingSteps);
  int side = board.side;
  int home = side ? 0x74 : 0x04;
  // Castling needs the king and the rook on their squares; attacks are left
  // to the legal filter.
  if (square != home) return;
  int rook = MakePiece(4, side);
  const int *sq = board.squares;
  // Short castling needs f and g empty and an own rook on h (home+3); long castling needs d, c and
  // b empty and a rook on a (home-4).
  if ((board.castling & (side ? BLACK_SHORT : WHITE_SHORT)) && sq[home + 1] == EMPTY && sq[home + 2] == EMPTY &&
      sq[home + 3] == rook)
    Append(board, list, square, square + 2, MF_CASTLING);
  if ((board.castling & (side ? BLACK_LONG : WHITE_LONG)) && sq[home - 1] == EMPTY && sq[home - 2] == EMPTY &&
      sq[home - 3] == EMPTY && sq[home - 4] == rook)
    Append(board, list, square, square - 2, MF_CASTLING);
}

void MoveGenerator::KnightMoves(const ChessBoard &board, MoveList &list, int square) {
  for (int k = 0; k < 8 && knight_targets[square][k] != kNoSquare; k++) {
    int to = knight_targets[square][k];
    int piece = board.squares[to];
    if (piece == EMPTY || IsEnemy(piece, board.side)) Append(board, list, square, to, 0);
  }
}

// Looks outward from square: the first piece on each diagonal ray must be a bishop or queen of
// side, the first on each orthogonal ray a rook or queen; then knight, king and pawn squares are
// checked.
bool MoveGenerator::IsAttacked(const ChessBoard &board, int square, int side) const {
  if (!OnBoard(square)) return false;
  const int *sq = board.squares;
  int bishop = MakePiece(3, side), rook = MakePiece(4, side), queen = MakePiece(5, side);
  for (int d : kDiagonal) {
    for (int t = square + d; OnBoard(t); t += d) {
      if (sq[t] == EMPTY) continue;
      if (sq[t] == bishop || sq[t] == queen) return true;
      break;
    }
  }
  for (int d : kOrthogonal) {
    for (int t = square + d; OnBoard(t); t += d) {
      if (sq[t] == EMPTY) continue;
      if (sq[t] == rook || sq[t] == queen) return true;
      break;
    }
  }
  int knight = MakePiece(2, side), king = MakePiece(6, side), pawn = MakePiece(1, side);
  for (int off : kKnightSteps)
    if (OnBoard(square + off) && sq[square + off] == knight) return true;
  for (int off : kKingSteps)
    if (OnBoard(square + off) && sq[square + off] == king) return true;
  // An attacking White pawn sits one rank lower: from e3 (0x24), offset -17 reaches d2 (0x13),
  // which a White pawn attacks e3 from; Black pawns sit one rank higher (+15, +17).
  const int pawn_offsets[2] = {side ? 15 : -17, side ? 17 : -15};
  for (int off : pawn_offsets)
    if (OnBoard(square + off) && sq[square + off] == pawn) return true;
  return false;
}

// Scans squares in ascending order, so with two kings of one colour the lower-numbered square is
// returned.
int FindKing(const ChessBoard &board, int side) {
  int king = MakePiece(6, side);
  for (int sq = 0; sq < 128; sq++)
    if (OnBoard(sq) && board.squares[sq] == king) return sq;
  return kNoSquare;
}

bool MoveGenerator::InCheck(const ChessBoard &board, int side) const {
  int k = FindKing(board, side);
  return k != kNoSquare && IsAttacked(board, k, 1 - side);
}

// Clears the list first; the moves may leave the mover's king attacked, and piece types outside 1
// to 6 produce none.
void MoveGenerator::GenerateMoves(const ChessBoard &board, MoveList &list) {
  list.Clear();
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq)) continue;
    int piece = board.squares[sq];
    if (piece == EMPTY || SideOf(piece) != board.side) continue;
    switch (PieceType(piece)) {
      case 1: PawnMoves(board, list, sq); break;
      case 2: KnightMoves(board, list, sq); break;
      case 3: SlideMoves(board, list, sq, kDiagonal); break;
      case 4: SlideMoves(board, list, sq, kOrthogonal); break;
      case 5:
        SlideMoves(board, list, sq, kDiagonal);
        SlideMoves(board, list, sq, kOrthogonal);
        break;
      case 6: KingMoves(board, list, sq); break;
      default: break;
    }
  }
}

bool MoveGenerator::CastlingCrossesCheck(const ChessBoard &board, const ChessMove &move, int king,
                                         int side) const {
  // The square between the king's start and its destination.
  int passed = (move.from > move.to ? move.from : move.to) - 1;
  return IsAttacked(board, king, 1 - side) || IsAttacked(board, passed, 1 - side);
}

// With no king of the side to move the pseudo-legal list is returned unfiltered.
void MoveGenerator::GenerateLegalMoves(const ChessBoard &board, MoveList &list) {
  GenerateMoves(board, list);
  int side = board.side;
  int king = FindKing(board, side);
  if (king == kNoSquare) return;
  ChessBoard work;
  work.CopyFrom(board);
  for (int i = 0; i < list.count; i++) {
    ChessMove &m = list.moves[i];
    bool legal = true;
    // work matches board here because every move played on it is taken back before the next one.
    if ((m.flags & MF_CASTLING) && CastlingCrossesCheck(work, m, king, side)) legal = false;
    if (legal) {
      DoMove(work, m);
      // king holds the start square, so for a king move the square tested is the destination.
      legal = !IsAttacked(work, m.from == king ? m.to : king, 1 - side);
      UndoMove(work, m);
    }
    if (!legal) m.Clear();
  }
  // Cleared entries are filled from the end of the list.
  int i = 0;
  // An entry moved in from the end is tested on the same index before i advances; the surviving
  // moves do not keep their order.
  while (i < list.count) {
    if (list.moves[i].IsEmpty()) {
      list.moves[i] = list.moves[list.count - 1];
      list.count--;
    } else {
      i++;
    }
  }
}

// Corner square of the rook that castles with the king going to king_to, and its destination.
static bool CastlingRook(int king_to, int *rook_from, int *rook_to) {
  // A king landing on c1, g1, c8 or g8 moves the rook from the a- or h-corner to d or f; any other
  // destination moves no rook.
  switch (king_to) {
    case 0x02: *rook_from = 0x00; *rook_to = 0x03; return true;
    case 0x06: *rook_from = 0x07; *rook_to = 0x05; return true;
    case 0x72: *rook_from = 0x70; *rook_to = 0x73; return true;
    case 0x76: *rook_from = 0x77; *rook_to = 0x75; return true;
    default: return false;
  }
}

// Castling rights lost by a move from or to each corner.
static int CornerRights(int square) {
  // Testing both from and to removes a right both when its rook moves and when it is captured on
  // its corner.
  switch (square) {
    case 0x00: return WHITE_LONG;
    case 0x07: return WHITE_SHORT;
    case 0x70: return BLACK_LONG;
    case 0x77: return BLACK_SHORT;
    default: return 0;
  }
}

void MoveGenerator::DoMove(ChessBoard &board, ChessMove &move) {
  int *sq = board.squares;
  move.old_castling = board.castling;
  move.old_ep = board.ep_square;
  move.old_clock = board.halfmove_clock;
  int piece = sq[move.from];
  int side = SideOf(piece);
  // The square behind the target from the mover's side, where a pawn taken en passant stands.
  int behind = move.to + (side ? 16 : -16);
  bool ep = (move.flags & MF_ENPASSANT) && OnBoard(behind);
  // What the move takes is read from the board, so that taking it back
  // restores the board whatever the move said.
  move.captured = ep ? sq[behind] : sq[move.to];
  sq[move.to] = move.promotion ? move.promotion : piece;
  sq[move.from] = EMPTY;
  if (ep) sq[behind] = EMPTY;
  int rook_from, rook_to;
  if ((move.flags & MF_CASTLING) && CastlingRook(move.to, &rook_from, &rook_to)) {
    sq[rook_to] = sq[rook_from];
    sq[rook_from] = EMPTY;
  }
  bool pawn = PieceType(piece) == 1;
  // Reset by a pawn move or a capture, otherwise counted up.
  board.halfmove_clock = (pawn || move.captured != EMPTY) ? 0 : board.halfmove_clock + 1;
  board.ep_square = kNoSquare;
  int rank_step = (move.to >> 4) - (move.from >> 4);
  // The en-passant square is set only when an enemy pawn lands beside the pawn: White e2-e4 (0x14
  // to 0x34) with a Black pawn on d4 gives (0x14+0x34)/2 = 0x24, which is e3.
  if (pawn && (rank_step == 2 || rank_step == -2)) {
    int enemy_pawn = MakePiece(1, 1 - side);
    if ((OnBoard(move.to - 1) && sq[move.to - 1] == enemy_pawn) ||
        (OnBoard(move.to + 1) && sq[move.to + 1] == enemy_pawn))
      board.ep_square = (move.from + move.to) / 2;
  }
  // A king move drops both rights of its side.
  if (PieceType(piece) == 6) board.castling &= side ? ~(BLACK_SHORT | BLACK_LONG) : ~(WHITE_SHORT | WHITE_LONG);
  board.castling &= ~(CornerRights(move.from) | CornerRights(move.to));
  board.side = 1 - board.side;
}

// Must receive the move that DoMove filled; the mover's colour is read from the piece now on
// move.to, and a promoted piece turns back into a pawn.
void MoveGenerator::UndoMove(ChessBoard &board, const ChessMove &move) {
  int *sq = board.squares;
  int moved = sq[move.to];
  int side = SideOf(moved);
  sq[move.from] = move.promotion ? MakePiece(1, side) : moved;
  int behind = move.to + (side ? 16 : -16);
  if ((move.flags & MF_ENPASSANT) && OnBoard(behind)) {
    sq[move.to] = EMPTY;
    sq[behind] = move.captured;
  } else {
    sq[move.to] = move.captured;
  }
  int rook_from, rook_to;
  if ((move.flags & MF_CASTLING) && CastlingRook(move.to, &rook_from, &rook_to)) {
    sq[rook_from] = sq[rook_to];
    sq[rook_to] = EMPTY;
  }
  board.ep_square = move.old_ep;
  board.castling = move.old_castling;
  board.halfmove_clock = move.old_clock;
  board.side = 1 - board.side;
}

// The mover's side comes from the piece on move.from, not from board.side; only king safety and
// castling through attacked squares are tested, on a copy of the board.
bool MoveGenerator::IsLegal(const ChessBoard &board, const ChessMove &move) {
  if (move.IsEmpty() || !OnBoard(move.from) || !OnBoard(move.to)) return false;
  int piece = board.squares[move.from];
  if (piece == EMPTY) return false;
  int side = SideOf(piece);
  if ((move.flags & MF_CASTLING) && CastlingCrossesCheck(board, move, move.from, side)) return false;
  ChessBoard work;
  work.CopyFrom(board);
  ChessMove m = move;
  DoMove(work, m);
  return !InCheck(work, side);
}

// ---- Move texts -------------------------------------------------------------

bool ChessBoard::IsPieceLetter(char c) { return c == 'B' || c == 'K' || c == 'N' || c == 'Q' || c == 'R'; }

int ChessBoard::PieceFromLetter(char letter) const {
  int type = PieceTypeOfLetter(letter);
  return type ? MakePiece(type, side) : 0;
}

// Indexed by type; a pawn and any type outside 1 to 6 give a space.
char ChessBoard::PieceLetter(int piece) {
  static const char kLetters[] = "  NBRQK";
  int type = PieceType(piece);
  return (type >= 1 && type <= 6) ? kLetters[type] : ' ';
}

static bool IsPieceLetterAnyCase(char c) { return c != 0 && strchr("BKNQRbknqr", c) != nullptr; }

// Leading text up to the first file letter, uppercase piece letter or 'O' is skipped; afterwards
// only files, rank digits, piece letters of either case and 'O' are kept, so "Nxf3+" becomes
// "Nf3". A result shorter than two is emptied, and a trailing 'e' is cut when longer.
void ChessBoard::CleanMoveText(char *text) {
  const char *p = text;
  while (*p && !IsFileLetter(*p) && !IsPieceLetter(*p) && *p != 'O') p++;
  char *o = text;
  for (; *p; p++)
    if (IsFileLetter(*p) || IsRankDigit(*p) || IsPieceLetterAnyCase(*p) || *p == 'O') *o++ = *p;
  *o = 0;
  size_t len = strlen(text);
  if (len < 2)
    text[0] = 0;
  else if (len > 2 && text[len - 1] == 'e')
    text[len - 1] = 0;
}

ChessMove ChessBoard::ParseMoveText(const char *text) const {
  ChessMove none;
  char s[19];
  strncpy(s, text ? text : "", 18);
  s[18] = 0;
  // Zeros and lowercase o become 'O', so "0-0" and "o-o" are read as castling; rank digits never
  // include 0.
  for (char *c = s; *c; c++)
    if (*c == '0' || *c == 'o') *c = 'O';
  CleanMoveText(s);
  int len = static_cast<int>(strlen(s));
  if (len < 2) {
    none.status = MT_TOO_SHORT;
    return none;
  }

  int piece, promo = 0;
  int from_file = -1, to_file = -1, from_rank = -1, to_rank = -1;
  int first_rank = side ? 7 : 0;
  // "OO" is short castling and "OOO" long: the king goes from file 4 to file 6 or 2 on its first
  // rank.
  if (s[0] == 'O' && s[1] == 'O') {
    piece = MakePiece(6, side);
    from_file = 4;
    to_file = (len >= 3 && s[2] == 'O') ? 2 : 6;
    from_rank = to_rank = first_rank;
  } else {
    piece = PieceFromLetter(s[0]);
    if (piece == EMPTY) piece = MakePiece(1, side);
    // A trailing piece letter of either case is read as the promotion piece, in the mover's
    // colour.
    if (IsPieceLetterAnyCase(s[len - 1])) {
      promo = PieceFromLetter(static_cast<char>(toupper(static_cast<unsigned char>(s[len - 1]))));
      s[--len] = 0;
    }
    // Scanning from the end, the first file and rank met are the destination and earlier ones the
    // origin: "Nbd7" gives to d7 and from file b.
    for (int i = len - 1; i >= 0; i--) {
      if (IsFileLetter(s[i])) {
        if (to_file < 0)
          to_file = s[i] - 'a';
        else
          from_file = s[i] - 'a';
      } else if (IsRankDigit(s[i])) {
        if (to_rank < 0)
          to_rank = s[i] - '1';
        else
          from_rank = s[i] - '1';
      }
    }
    if (PieceType(piece) == 1 && from_file < 0) from_file = to_file;
    // With both origin coordinates known, the piece is read from that square, so coordinate texts
    // such as "e2e4" need no letter.
    if (from_file >= 0 && from_rank >= 0) piece = squares[from_rank * 16 + from_file];
    // A pawn reaching the last rank without a letter is taken to promote to a queen.
    if (PieceType(piece) == 1 && promo == EMPTY && (to_rank == 0 || to_rank == 7)) promo = MakePiece(5, side);
  }

  MoveGenerator gen;
  MoveList list;
  gen.GenerateLegalMoves(*this, list);
  int found = -1;
  for (int i = 0; i < list.count; i++) {
    const ChessMove &m = list.moves[i];
    if (squares[m.from] != piece) continue;
    if (from_file >= 0 && (m.from & 7) != from_file) continue;
    if (to_file >= 0 && (m.to & 7) != to_file) continue;
    if (from_rank >= 0 && (m.from >> 4) != from_rank) continue;
    if (to_rank >= 0 && (m.to >> 4) != to_rank) continue;
    if (m.promotion != promo) continue;
    // A second match makes found -2, so an ambiguous text fails like one with no match.
    if (found >= 0) {
      found = -2;
      break;
    }
    found = i;
  }
  if (found < 0) {
    none.status = MT_NO_MATCH;
    return none;
  }
  ChessMove m = list.moves[found];
  m.status = MT_FOUND;
  return m;
}

// The move is rendered as coordinates and parsed again, so only a move legal on this board yields
// text; otherwise out stays empty.
char *ChessBoard::MoveToText(const ChessMove &move, char *out, MoveTextForm form) const {
  out[0] = 0;
  char coord[8];
  MoveToCoord(move, coord);
  ChessMove m = ParseMoveText(coord);
  if (m.IsEmpty()) return out;
  if (form == FORM_COORD) return MoveToCoord(m, out);

  char *o = out;
  int piece = squares[m.from];
  int type = PieceType(piece);
  MoveGenerator gen;
  ChessBoard after;
  after.CopyFrom(*this);
  gen.DoMove(after, m);
  MoveList replies;
  // After DoMove the opponent is to move, so this tests whether the move gives check.
  bool check = gen.InCheck(after, after.side);

  if (type == 6 && (m.flags & MF_CASTLING)) {
    strcpy(o, (m.to & 7) == 2 ? "O-O-O" : "O-O");
    if (check) strcat(o, "+");
    return out;
  }
  if (type == 1) {
    if (m.flags & MF_CAPTURE) *o++ = static_cast<char>('a' + (m.from & 7));
  } else {
    *o++ = PieceLetter(piece);
    if (type != 6) {
      MoveList list;
      gen.GenerateLegalMoves(*this, list);
      // Knights on b1 and f3 both reaching d2 differ in file, giving "Nbd2"; rooks on a1 and a5
      // reaching a3 share the file, giving "R1a3".
      bool other = false, same_file = false, same_rank = false;
      for (int i = 0; i < list.count; i++) {
        const ChessMove &x = list.moves[i];
        if (x.to != m.to || x.from == m.from || squares[x.from] != piece) continue;
        other = true;
        if ((x.from & 7) == (m.from & 7)) same_file = true;
        if ((x.from >> 4) == (m.from >> 4)) same_rank = true;
      }
      // The file when it tells the pieces apart, else the rank; a third
      // piece sharing the rank as well (after a promotion) needs both.
      if (other && (!same_file || same_rank)) *o++ = static_cast<char>('a' + (m.from & 7));
      if (same_file) *o++ = static_cast<char>('1' + (m.from >> 4));
    }
  }
  if (m.flags & MF_CAPTURE) *o++ = 'x';
  *o++ = static_cast<char>('a' + (m.to & 7));
  *o++ = static_cast<char>('1' + (m.to >> 4));
  if (m.promotion) {
    *o++ = '=';
    *o++ = PieceLetter(m.promotion);
  }
  if (check) {
    // In check with no legal reply, the mark is '#' for mate, otherwise '+'.
    gen.GenerateLegalMoves(after, replies);
    *o++ = replies.count == 0 ? '#' : '+';
  }
  *o = 0;
  return out;
}

}  // namespace tolvex
