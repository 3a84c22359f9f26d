// The adapter's chess model: perft against published counts, FEN, move
// making, coordinate and SAN move texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adapter/movegen.h"
#include "adapter/text.h"

using namespace tolvex;

// Counts the leaf positions depth plies below board; at depth 1 the legal-move count is the
// answer, so the last ply is never made. Every DoMove is undone before the next move, which leaves
// the board as it was for the caller's FEN check.
static long long Perft(ChessBoard &board, int depth) {
  MoveGenerator gen;
  MoveList list;
  gen.GenerateLegalMoves(board, list);
  if (depth == 1) return list.count;
  long long nodes = 0;
  for (int i = 0; i < list.count; i++) {
    ChessMove m = list.moves[i];
    gen.DoMove(board, m);
    nodes += Perft(board, depth - 1);
    gen.UndoMove(board, m);
  }
  return nodes;
}

// Sanitizer builds run ten times slower: they stop at depth 3.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
static constexpr int kMaxPerftDepth = 3;
#else
// Rows of the data file with a greater depth are skipped, and the case count below depends on this
// limit.
static constexpr int kMaxPerftDepth = 4;
#endif

// Each data row reads "fen;depth;count", tokens numbered from 1; blank rows and rows starting with
// '#' are skipped. The final count checks that exactly the expected rows ran: 12 at depth 4, 6 at
// depth 3.
TEST(TolvexChess, PerftOfTheStandardPositions) {
  std::ifstream in(VELMOR_TEST_DATA "/tolvex_perft.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string fen = Trim(GetToken(line, 1, ";"));
    int depth = ReadInt(GetToken(line, 2, ";"));
    if (depth > kMaxPerftDepth) continue;
    long long want = std::stoll(Trim(GetToken(line, 3, ";")));
    ChessBoard board;
    board.SetFen(fen.c_str());
    char before[128], after[128];
    // The FEN taken before the count is compared afterwards, so a DoMove/UndoMove pair that fails
    // to restore any field shows up even when the node count is right.
    board.GetFen(before);
    EXPECT_EQ(Perft(board, depth), want) << fen;
    EXPECT_STREQ(board.GetFen(after), before) << "make/unmake changed the board";
    cases++;
  }
  EXPECT_EQ(cases, kMaxPerftDepth == 4 ? 12 : 6);
}

static std::string Fen(const ChessBoard &b) {
  char buf[128];
  return b.GetFen(buf);
}

// Plays the blank-separated coordinate moves in order and returns the final FEN. The first
// unreadable or refused move stops the run with "refused <move>", and the moves before it stay
// played on b.
static std::string PlayCoords(ChessBoard &b, const char *moves) {
  for (int i = 1;; i++) {
    std::string t = GetToken(moves, i);
    if (t.empty()) break;
    ChessMove m;
    if (!ParseCoordMove(b, m, t.c_str()) || !b.PlayMove(m, true)) return "refused " + t;
  }
  return Fen(b);
}

// The table shows how SetFen reads loose input: dots count as empty squares, a 16 skips two ranks,
// leading blanks are skipped, missing fields take defaults, an empty text gives an empty board,
// "B" reads as black, and "x6" comes out as a6. GetFen always writes the move counters as "0 1",
// whatever they were in the input.
TEST(TolvexChess, FenRoundTripsAndOddPlacements) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 12 40", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
      {"8/8/8/8/....P.../8/8/8 w - -", "8/8/8/8/4P3/8/8/8 w - - 0 1"},
      {"k7/16/K7 b - -", "k7/8/8/K7/8/8/8/8 b - - 0 1"},  // 16 skips two ranks
      {"  8/8/8/8/8/8/8/K1k5 w", "8/8/8/8/8/8/8/K1k5 w - - 0 1"},
      {"", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"8/8/8/8/8/8/8/8 B - x6", "8/8/8/8/8/8/8/8 b - a6 0 1"},
  };
  for (const Case &c : cases) {
    ChessBoard b;
    b.SetFen(c.in);
    EXPECT_EQ(Fen(b), c.out) << c.in;
  }
}

// After e2e4 no black pawn can capture on e3, so no en passant square is set; after f7f5 the pawn
// on e5 can, so f6 is set.
TEST(TolvexChess, MakingMovesSetsEnPassantOnlyWhenACaptureIsPossible) {
  ChessBoard b;
  b.SetFen(kStartFen);
  PlayCoords(b, "e2e4");
  EXPECT_EQ(b.ep_square, kNoSquare);
  EXPECT_EQ(PlayCoords(b, "d7d5 e4e5 f7f5"), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1");
  EXPECT_EQ(b.halfmove_clock, 0);
  // En passant made from coordinates and taken back leaves the board as it was.
  ChessMove ep;
  ASSERT_TRUE(ParseCoordMove(b, ep, "e5f6"));
  EXPECT_EQ(ep.flags & (MF_ENPASSANT | MF_CAPTURE | MF_PAWN), MF_ENPASSANT | MF_CAPTURE | MF_PAWN);
  EXPECT_TRUE(b.PlayMove(ep, true));
  EXPECT_EQ(Fen(b), "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  // Castling moves the rook and clears the rights; a rook move clears one.
  b.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // White castles short, then the rook move a8b8 drops only black's queenside right. Neither move
  // is a pawn move or a capture, so the halfmove clock counts 2 even though the FEN still shows "0
  // 1".
  EXPECT_EQ(PlayCoords(b, "e1g1 a8b8"), "1r2k2r/8/8/8/8/8/8/R4RK1 w k - 0 1");
  EXPECT_EQ(b.halfmove_clock, 2);
  b.SetFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  EXPECT_EQ(PlayCoords(b, "e8c8"), "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  // Refused moves leave the board unchanged: into check, through check, empty.
  b.SetFen("4k3/8/8/8/8/8/5r2/R3K2R w KQ -");
  std::string before = Fen(b);
  EXPECT_EQ(PlayCoords(b, "e1f1"), "refused e1f1");
  EXPECT_EQ(PlayCoords(b, "e1g1"), "refused e1g1");
  ChessMove empty;
  EXPECT_FALSE(b.PlayMove(empty, false));
  EXPECT_EQ(Fen(b), before);
  EXPECT_EQ(PlayCoords(b, "e1c1"), "4k3/8/8/8/8/8/5r2/2KR3R b - - 0 1");
}

// Compare ignores the halfmove clock. The cases show 1 for a square difference (even when the side
// differs as well), 2 for castling rights and 4 for the side to move.
TEST(TolvexChess, CompareAndCoordinates) {
  ChessBoard a, b;
  a.SetFen(kStartFen);
  b.SetFen(kStartFen);
  b.halfmove_clock = 9;
  EXPECT_EQ(a.Compare(b), 0);
  b.squares[0] = EMPTY;
  b.side = 1;
  EXPECT_EQ(a.Compare(b), 1);
  b.SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -");
  EXPECT_EQ(a.Compare(b), 2);
  b.SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(a.Compare(b), 4);

  ChessBoard p;
  p.SetFen("4k3/4P3/8/8/8/8/8/4K2R w K -");
  ChessMove m;
  ASSERT_TRUE(ParseCoordMove(p, m, "e7e8q"));
  EXPECT_EQ(m.promotion, WQUEEN);
  EXPECT_TRUE(m.flags & MF_PROMOTION);
  ASSERT_TRUE(ParseCoordMove(p, m, "e1g1"));
  EXPECT_TRUE(m.flags & MF_CASTLING);
  EXPECT_FALSE(ParseCoordMove(p, m, "e3e4"));  // empty from-square
  EXPECT_FALSE(ParseCoordMove(p, m, "e7e9"));
  EXPECT_FALSE(ParseCoordMove(p, m, "e7"));
  // The failed parses leave m empty, although the parses before it had filled it.
  EXPECT_TRUE(m.IsEmpty());

  // Square numbers carry the rank in the high nibble and the file in the low one: 0x11 is b2 and
  // 0x01 is b1. The black knight promotion is written with a lowercase n.
  ChessMove black;
  black.from = 0x11;
  black.to = 0x01;
  black.promotion = BKNIGHT;
  char buf[8];
  EXPECT_STREQ(MoveToCoord(black, buf), "b2b1n");
}

// The pinned order is knight moves first, then pawn moves file by file, each single push before
// the double push.
TEST(TolvexChess, StartPositionMoveOrder) {
  ChessBoard b;
  b.SetFen(kStartFen);
  MoveGenerator gen;
  MoveList list;
  gen.GenerateMoves(b, list);
  std::string all;
  char buf[8];
  for (int i = 0; i < list.count; i++) all += std::string(MoveToCoord(list.moves[i], buf)) + " ";
  EXPECT_EQ(all,
            "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 ");
}

// Reads text on the position and writes the move back in both forms.
static std::string Read(const char *fen, const char *text) {
  ChessBoard b;
  b.SetFen(fen);
  ChessMove m = b.ParseMoveText(text);
  if (m.IsEmpty()) return "status " + std::to_string(m.status);
  char buf[8];
  return MoveToCoord(m, buf);
}

TEST(TolvexChess, ReadingMoveTexts) {
  const char *start = kStartFen;
  const char *ep = "rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6";
  const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char *promo = "3k4/4P3/8/8/8/8/8/4K3 w - -";
  struct Case {
    const char *fen;
    const char *text;
    const char *want;
  } cases[] = {
      {start, "Nf3", "g1f3"},       {start, "Ng1f3", "g1f3"},      {start, "g1f3", "g1f3"},
      {start, "Ng1-f3", "g1f3"},    {start, "N1f3", "g1f3"},       {start, "e4", "e2e4"},
      {start, "e2-e4!?", "e2e4"},   {start, "1. e4", "e2e4"},      {start, "N", "status 1"},
      {start, "Nd4", "status 2"},   {start, "e5", "status 2"},     {start, "", "status 1"},
      {castle, "O-O", "e1g1"},      {castle, "0-0", "e1g1"},       {castle, "o-o", "e1g1"},
      {castle, "O-O-O", "e1c1"},    {castle, "0-0-0+", "e1c1"},    {castle, "e1g1", "e1g1"},
      {ep, "exd6e.p.", "e5d6"},     {ep, "exd6", "e5d6"},          {ep, "ed6", "e5d6"},
      {promo, "e8", "e7e8q"},       {promo, "e8N", "e7e8n"},       {promo, "e7e8n", "e7e8n"},
      {promo, "e8=R+", "e7e8r"},    {promo, "e7e8", "e7e8q"},      {promo, "e8K", "status 2"},
  };
  for (const Case &c : cases) EXPECT_EQ(Read(c.fen, c.text), c.want) << c.fen << " : " << c.text;
}

// Writes the move in SAN and checks that the text reads back as the same move. An illegal move
// yields an empty text, which skips the read-back.
static std::string San(const char *fen, const char *coord) {
  ChessBoard b;
  b.SetFen(fen);
  ChessMove m;
  char out[16];
  if (!ParseCoordMove(b, m, coord)) return "bad";
  std::string san = b.MoveToText(m, out, FORM_SAN);
  // What is written must read back as the same move.
  if (!san.empty() && !(b.ParseMoveText(out) == m)) return "unreadable " + san;
  return san;
}

// The cases show the disambiguation rules: file letter first (Nbd2), the rank when both pieces
// share the file (R1a2), and both file and rank when neither alone is unique (Qb8e5, Na3c4). Check
// and mate signs are appended, as in O-O+ and Qh4#.
TEST(TolvexChess, WritingSan) {
  struct Case {
    const char *fen;
    const char *coord;
    const char *want;
  } cases[] = {
      {kStartFen, "e2e4", "e4"},
      {kStartFen, "g1f3", "Nf3"},
      {kStartFen, "e2e5", ""},  // not legal: nothing written
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "a1a2", "R1a2"},
      // A third piece on the same rank: file and rank, so the text reads back.
      {"1Q2Q3/8/k7/8/8/8/1Q6/K7 w - -", "b8e5", "Qb8e5"},
      {"1Q2Q3/8/k7/8/8/8/1Q6/K7 w - -", "e8e5", "Qee5"},
      {"1Q2Q3/8/k7/8/8/8/1Q6/K7 w - -", "b2e5", "Q2e5"},
      {"8/7k/8/N7/6N1/N2KN3/8/8 w - -", "a3c4", "Na3c4"},
      {"rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "e5d6", "exd6"},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8=N+"},
      {"3k4/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", "d8h4", "Qh4#"},
      {"r3k3/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+"},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", "O-O-O"},
      {"4k3/8/8/8/8/8/4K3/8 w - -", "e2d3", "Kd3"},
  };
  for (const Case &c : cases) EXPECT_EQ(San(c.fen, c.coord), c.want) << c.fen << " : " << c.coord;
}
