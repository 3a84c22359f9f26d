// Static evaluation.
//
// Every positional term is kept twice per side, for the opening and for the
// ending, and blended by the game stage (0 all pieces on, 56 none). Black is
// scored on the rank-mirrored board: a square table is read at sq for White
// and at sq ^ 0x70 for Black, and every rank test is mirrored likewise.
#include "engine/eval.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/ataks.h"
#include "engine/bitboard.h"
#include "engine/kpk.h"
#include "engine/mvgen.h"
#include "engine/velmor.h"

// Piece values and weights until InitializeEval takes those of the
// parameter block.
constexpr int DEFAULT_VALUE[7] = {0, 100, 340, 340, 540, 1060, 10000};
constexpr int DEFAULT_WINNING_MTL = 350;
constexpr int DEFAULT_WEIGHT = 100;
int valueN = DEFAULT_VALUE[KNIGHT], valueB = DEFAULT_VALUE[BISHOP], valueR = DEFAULT_VALUE[ROOK],
    valueQ = DEFAULT_VALUE[QUEEN], valueK = DEFAULT_VALUE[KING];
int winning_mtl = DEFAULT_WINNING_MTL;
int KingSafetyWeight = DEFAULT_WEIGHT, PassedPawnWeight = DEFAULT_WEIGHT;
int KDNGR[32];
uint8_t ltdk[128];
int LazyEvalMargin[MAXPLY];
tEVALTRACE evtrace;

namespace {

// ---------------------------------------------------------------------------
// Constants

constexpr int STAGE_MAX = 56;
constexpr int FIRST_MAX_TERM = 75;        // floor of the next lazy margin
constexpr int FIRST_LAZY_MARGIN = 100;
constexpr int CAPTURE_LAZY_MARGIN = 200;  // margin after a capture
constexpr int TEMPO = 7;
constexpr int MAX_KING_INDEX = 29;
constexpr int DEVELOPMENT_STAGE = 23;     // development counts below this stage
constexpr int SPECIAL_WIN = 700;          // bonus of a won special ending
constexpr int BISHOP_PAIR = 30;
constexpr int MAX_PAWNS_INDEX = 16;
constexpr int DEVELOPMENT_START = 6;  // undeveloped men counted at the start of a side
// Game stage: what each man on the board takes off STAGE_MAX.
constexpr int STAGE_MINOR = 3, STAGE_ROOK = 5, STAGE_QUEEN = 10;

// Pawns.
constexpr int PAWN_BASE = -10;           // every pawn, before its own terms
constexpr int PAWN_FRONT_FREE = 4;       // the square ahead is empty
constexpr int PAWN_FRONT_CONTESTED = 4;  // the enemy attacks the square ahead and no own pawn guards it
constexpr int PAWN_ISOLATED = 20;
constexpr int PAWN_WEAK = 6;     // no pawn beside or behind it, or more than one on its file
constexpr int PAWN_EXPOSED = 7;  // unsupported on a half-open file while the enemy has majors

// Pieces.
constexpr int PIN_ON_BIG = 15;      // one enemy queen (or rook, for a bishop) between a line piece and the king
constexpr int PIN_OTHER = 7;        // any other single man there
constexpr int KNIGHT_OUTPOST = 14;  // opening only
constexpr int BISHOP_BASE = 8;
constexpr int BISHOP_OUTPOST = 8;    // opening only
constexpr int BISHOP_TRAPPED = 150;  // shut in behind a defended enemy pawn
constexpr int ROOK_OPEN_FILE = 18;
constexpr int ROOK_HALF_OPEN_FILE = 9;
constexpr int ROOK_CENTRE_FILE = 5;       // files c-f, opening only
constexpr int ROOK_TRAPPED = 25;          // hemmed in on its wing by its own king or pawn
constexpr int ROOK_TRAPPED_MOBILITY = 3;  // at most this many squares to move to
constexpr int MAJOR_ON_SEVENTH = 18;      // rook or queen on the seventh rank with targets there
constexpr int QUEEN_OPEN_FILE_BY_KING = 5;
constexpr int QUEEN_ALONE = 25;  // a queen without knights, bishops or rooks beside her

// King.
constexpr int CASTLING_SQUARES_ATTACKED = 10;  // short castling kept, but f1 or g1 attacked
constexpr int SHIELD_KNIGHT_PAWN = 15;         // no pawn on the g (b) file, second or third rank
constexpr int SHIELD_ROOK_PAWN = 10;           // no pawn on the h (a) file, second or third rank
constexpr int SHIELD_SECOND_RANK = 15;         // neither of those two pawns on the second rank
constexpr int SHELTER_OPEN_FILE = 2;           // defects of a shelter file without an own pawn
// Defects of each attacker kind near the king.
constexpr int ATTACKER_MINOR = 2, ATTACKER_ROOK = 3, ATTACKER_QUEEN = 3, ATTACKER_XRAY = 3;
constexpr int KING_TERM_LAZY = 50;     // a king term below 50 - this raises the next lazy margin
constexpr int KING_HUNT = 16;          // endgame: the king goes for the enemy pawns
constexpr int KING_HUNT_DISTANCE = 8;  // per square of mean distance to them
constexpr int KING_DANGER_FREE = 8;    // danger indexes below this cost nothing
constexpr double KING_DANGER_SQUARE = 0.002, KING_DANGER_LINEAR = 0.06;

// Passed pawns.
constexpr int PASSER_KING_DISTANCE = 7;  // per square the enemy king stands farther from the square ahead
constexpr int PASSER_CAPTURE_PROMOTION = 40;
constexpr int PASSER_BLOCKED_DIVISOR = 3;  // a pawn ahead on the file
constexpr int PASSER_RACE = 140;           // one side's unstoppable pawn is two ranks ahead of the other's
constexpr int PASSER_RACE_RANK = 10;       // per rank of it

// Lazy evaluation and score adjustments.
constexpr int LAZY_MAX_DEPTH = 2;          // the lazy estimate may stand in up to this depth
constexpr int WINNING_MTL_MARGIN = 10;     // over the larger minor piece value
constexpr int NEAR_DRAW_SCORE = 5;         // scores this small are left as they are
constexpr int PAWN_VS_MINOR_MARGIN = 50;   // one pawn and at most this much piece material more
constexpr int OPPOSITE_BISHOPS_PAWNS = 2;  // pawns ahead at most for the halving
// Fifty-move rule: from FIFTY_FADE_START half-moves the score fades to 0 at FIFTY_FADE_END.
constexpr int FIFTY_FADE_START = 20, FIFTY_FADE_END = 220;

// Special endings.
constexpr int KPK_DISTANCE = 2;     // per square of king distance and pawn advance
constexpr int KBNK_EDGE = 2;        // per step of the strong king from the edge
constexpr int KBNK_KINGS = 8;       // per square between the kings
constexpr int KRPKR_DISTANCE = 10;  // per square, and per rank of the pawn
constexpr int KRPKR_BASE = 20;
constexpr int KRPKR_KING_IN_FRONT = 60;  // the attacking king guards the squares ahead
constexpr int KRPKR_FRONT_EMPTY = 20;
constexpr int KRPKR_ROOK_NEAR = 30;  // the defending rook within three files
constexpr int KRPKR_KING_RACE = 70;  // the attacking king wins the race to the pawn's path
constexpr int KMPKM_DISTANCE = 10;
constexpr int PAWNLESS_EDGE = 5;  // per step of a king from the edge
constexpr double PAWNLESS_FACTOR = 0.25, PAWNLESS_FACTOR_CENTRED = 0.35;
constexpr int PAWNLESS_EDGE_MATERIAL = 100;  // a material edge above this may win
constexpr int PAWNLESS_WIN = 500;
constexpr int PAWNLESS_WIN_KINGS = 5;  // per square between the kings
constexpr int PAWNLESS_WIN_EDGE = 10;  // per step of the losing king from the edge

// Attack-word bits and masks.
constexpr uint32_t ATK_PAWN1 = 0x1, ATK_PAWN_LAST = 0x80;
constexpr uint32_t ATK_KNIGHT1 = 0x100, ATK_KNIGHT_LAST = 0x800;
constexpr uint32_t ATK_BISHOP1 = 0x1000, ATK_BISHOP_LAST = 0x8000;
constexpr uint32_t ATK_ROOK1 = 0x10000, ATK_ROOK_LAST = 0x80000;
constexpr uint32_t ATK_QUEEN1 = 0x100000, ATK_QUEEN_LAST = 0x800000;
constexpr uint32_t ATK_XRAY = 0x1000000;
constexpr uint32_t ATK_KING = 0x10000000;
constexpr uint32_t M_PAWNS = 0xFF;
constexpr uint32_t M_MINORS = 0xFF00;
constexpr uint32_t M_BELOW_ROOK = 0xFFFF;
constexpr uint32_t M_ROOKS = 0xF0000;
constexpr uint32_t M_BELOW_QUEEN = 0xFFFFF;
constexpr uint32_t M_QUEENS = 0xF00000;
constexpr uint32_t M_PIECES = 0xFFFFFF;
constexpr uint32_t M_NOT_QUEEN = 0x100FFFFF;

// Material-signature nibbles.
constexpr int SIG_PAWNS = 0xF;
constexpr int SIG_KNIGHTS = 0xF0;
constexpr int SIG_MINORS = 0xFF0;
constexpr int SIG_NBR = 0xFFF0;
constexpr int SIG_ROOKS_QUEENS = 0xFF000;
constexpr int SIG_QUEENS = 0xF0000;
constexpr int SIG_PIECES = 0xFFFF0;
constexpr int SIG_P = 0x1, SIG_N = 0x10, SIG_B = 0x100, SIG_R = 0x1000;

// Builds a 0x88 square table from 64 entries listed rank 8 first, a to h.
constexpr std::array<int, 128> Board88(const std::array<int, 64>& rows) {
  std::array<int, 128> t{};
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) t[r * 16 + f] = rows[(7 - r) * 8 + f];
  return t;
}

// ---------------------------------------------------------------------------
// Tables (White's view; Black reads them at the rank-mirrored square).

// Index: 0x88 square; opening value of a pawn.
constexpr std::array<int, 128> PAWNTABLE = Board88({
    0,  0,  0,  0,  0,  0,  0,  0,
    20, 20, 20, 20, 20, 20, 20, 20,
    8,  12, 16, 20, 20, 16, 12, 8,
    4,  8,  12, 16, 16, 12, 8,  4,
    0,  4,  6,  12, 12, 6,  4,  0,
    0,  0,  2,  6,  6,  2,  0,  0,
    0,  0,  0,  -6, -6, 0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
});

// Index: 0x88 square.
constexpr std::array<int, 128> KNIGHTTABLE = Board88({
    -90, -12, -12, -12, -12, -12, -12, -90,
    -16, -6,  2,   4,   4,   2,   -6,  -16,
    -12, 2,   10,  10,  10,  10,  2,   -12,
    -12, 2,   10,  16,  16,  10,  2,   -12,
    -12, 2,   10,  16,  16,  10,  2,   -12,
    -12, 2,   10,  10,  10,  10,  2,   -12,
    -16, -6,  2,   4,   4,   2,   -6,  -16,
    -50, -12, -12, -12, -12, -12, -12, -50,
});

// Index: 0x88 square; also the bishops' term of the pawnless endings.
constexpr std::array<int, 128> BISHOPTABLE = Board88({
    -12, -6, -6, -6, -6, -6, -6, -12,
    -6,  0,  0,  0,  0,  0,  0,  -6,
    -6,  0,  4,  4,  4,  4,  0,  -6,
    -6,  0,  4,  4,  4,  4,  0,  -6,
    -6,  0,  4,  4,  4,  4,  0,  -6,
    -6,  0,  4,  4,  4,  4,  0,  -6,
    -6,  0,  0,  0,  0,  0,  0,  -6,
    -12, -6, -6, -6, -6, -6, -6, -12,
});

// Index: 0x88 square; the opening table in the left half of each rank, the
// ending table 8 squares to the right.
constexpr std::array<int, 128> KINGTABLE = [] {
  constexpr std::array<int, 128> ending = Board88({
      -16, -6, -6, -6, -6, -6, -6, -16,
      -6,  0,  6,  6,  6,  6,  0,  -6,
      -6,  6,  14, 14, 14, 14, 6,  -6,
      -6,  6,  14, 20, 20, 14, 6,  -6,
      -6,  6,  14, 20, 20, 14, 6,  -6,
      -6,  6,  14, 14, 14, 14, 6,  -6,
      -6,  0,  6,  6,  6,  6,  0,  -6,
      -16, -6, -6, -6, -6, -6, -6, -16,
  });
  constexpr int rank1[8] = {-5, 0, -8, -14, -14, -8, 0, -5};
  constexpr int rank2[8] = {-10, -10, -14, -20, -20, -14, -10, -10};
  std::array<int, 128> t{};
  for (int r = 0; r < 8; r++) {
    for (int f = 0; f < 8; f++) {
      t[r * 16 + f] = r == 0 ? rank1[f] : r == 1 ? rank2[f] : -20;
      t[r * 16 + f + 8] = ending[r * 16 + f];
    }
  }
  return t;
}();

// Index: 0x88 square; the king's defects before the shelter is looked at.
constexpr std::array<int, 128> KINGEXPOSED = Board88({
    4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    3, 3, 3, 3, 3, 3, 3, 3,
    2, 2, 2, 3, 3, 2, 2, 2,
    1, 1, 1, 2, 2, 1, 1, 1,
    0, 0, 1, 1, 1, 1, 0, 0,
});

// Index: 0x88 square; penalties of unadvanced pawns on files f-h in the left
// half of each rank and on files a-c when read 8 squares further on.
constexpr std::array<int8_t, 128> PAWNSTORMMAP = [] {
  std::array<int8_t, 128> t{};
  constexpr int8_t by_rank[8] = {0, -20, -20, -10, -5, 0, 0, 0};
  for (int r = 0; r < 8; r++) {
    for (int f = 5; f < 8; f++) t[r * 16 + f] = by_rank[r];
    for (int f = 0; f < 3; f++) t[r * 16 + 8 + f] = by_rank[r];
  }
  return t;
}();
constexpr std::array<int8_t, 128> EMPTYMAP{};

// Index: 0x88 square; centralisation, corners 0, centre 7.
constexpr std::array<int, 128> EDGE = Board88({
    0, 1, 2, 3, 3, 2, 1, 0,
    1, 4, 5, 5, 5, 5, 4, 1,
    2, 5, 6, 6, 6, 6, 5, 2,
    3, 5, 6, 7, 7, 6, 5, 3,
    3, 5, 6, 7, 7, 6, 5, 3,
    2, 5, 6, 6, 6, 6, 5, 2,
    1, 4, 5, 5, 5, 5, 4, 1,
    0, 1, 2, 3, 3, 2, 1, 0,
});

// Index: 0x88 square of the weak king; for a bishop on dark squares.
constexpr std::array<int, 128> KBNKbrd = Board88({
    10,  10,  20, 40, 60, 80, 100, 120,
    10,  15,  0,  20, 40, 60, 80,  100,
    20,  0,   0,  0,  20, 40, 60,  80,
    40,  20,  0,  0,  0,  20, 40,  60,
    60,  40,  20, 0,  0,  0,  20,  40,
    80,  60,  40, 20, 0,  0,  0,   20,
    100, 80,  60, 40, 20, 0,  15,  10,
    120, 100, 80, 60, 40, 20, 10,  10,
});

// Index: absolute 0x88 difference of two squares; their king distance.
constexpr std::array<int, 128> dst = [] {
  std::array<int, 128> t{};
  for (int d = 0; d < 128; d++) {
    int dr = d / 16, df = d % 16;
    if (df > 7) {
      dr += 1;
      df = 16 - df;
    }
    t[d] = std::max(dr, df);
  }
  return t;
}();

// Index: king distance of a knight from its own king (pawnless endings).
constexpr int ND[8] = {0, 0, 0, 0, -10, -20, -30, -40};
// Index: relative rank of the pawn (minor and pawn against minor).
constexpr int KMPKM_ADVANCE[7] = {0, 40, 40, 60, 80, 120, 200};

// Index: relative rank 0-7.
constexpr int PAWNADVANCE[8] = {0, 0, 4, 8, 12, 16, 20, 20};
constexpr int PAWNMAJORITY[8] = {0, 0, 0, 15, 30, 45, 0, 0};
// Index: mobility.
constexpr int BMBLTY[16] = {-12, -7, -3, 1, 5, 8, 11, 14, 17, 19, 22, 24, 25, 26, 26, 26};
constexpr int RMBLTY[16] = {-10, -6, -2, 1, 4, 6, 8, 10, 12, 14, 15, 16, 17, 18, 19, 20};
constexpr int QMBLTY[32] = {-6, -4, -2, 0, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6,
                            6,  6,  6,  6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
// Index: pawns on the board, 0-16.
constexpr int KnightBonus[17] = {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int RookBonus[17] = {8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8};
// Index: difference of the development counters, at most 7.
constexpr int UNDERDEVELOPED[8] = {0, 0, -12, -30, -60, -100, -150, -150};
// Index: a side's threatened pieces, at most 15.
constexpr int THREAT[16] = {0,   -4,   -10,  -18,  -28,  -40,  -54,  -70,
                            -90, -110, -130, -150, -170, -190, -210, -230};
// Index: relative rank of a passed pawn.
constexpr int PP_ADVANCE[8] = {0, 15, 15, 30, 55, 85, 120, 180};
constexpr int PP_ADJACENT[8] = {0, 6, 6, 12, 18, 30, 40, 40};
constexpr int PP_KINGASSISTED[8] = {0, 0, 0, 0, 30, 40, 50, 0};
constexpr int PP_FREE[8] = {0, 6, 6, 14, 22, 30, 40, 0};
constexpr int PP_UNSTOPPABLE[8] = {0, 15, 15, 25, 40, 55, 70, 0};

// ---------------------------------------------------------------------------
// Shared evaluation state, set by evaluate for the functions it calls.

int stm;
int currply;
int at_root;
int stage;
uint64_t xsig = 15;  // piece signature of the cached stage; no signature has pawn nibble 15
int WKsq, BKsq;
int WhitePawnCnt, BlackPawnCnt;
const int* WhitePawnList;
const int* BlackPawnList;
uint64_t WhitePawns, BlackPawns;
uint64_t BB_PawnBlock[2], BB_PawnDfnd[2], BB_Passed[2], BB_Candidates[2];
int pp_rank[2];

// State of ScorePosition, rebuilt on every call.
uint32_t atak[128];            // White's word at s, Black's at s + 8
uint32_t* const atkw = atak;
uint32_t* const atkb = atak + 8;
int mobility[128];
int WPknt[8], BPknt[8];
int opening[2], ending[2];
int wdevelop, bdevelop;
int WBcolor, BBcolor;
int wk_distance, bk_distance;
int do_rank7_thrt[2];
int PAWNBONUS, KNIGHTBONUS, ROOKBONUS;
const int8_t* PAWNSTORM;
int maxTerm;

// ---------------------------------------------------------------------------
// Helpers

inline int Dist(int a, int b) { return dst[std::abs(a - b)]; }
inline int Rank(int sq) { return sq >> 4; }
inline int File(int sq) { return sq & 7; }
inline uint64_t SqBit(int sq) { return BB_ONE << s64lut[sq]; }
inline int Blend(int op, int en) { return (op * (STAGE_MAX - stage) + en * stage) / STAGE_MAX; }
// The attacker bit after `bit`; the last bit of a kind is shared by any further men of that kind.
inline uint32_t NextBit(uint32_t bit, uint32_t last) { return bit < last ? bit << 1 : bit; }

template <int S> constexpr int Rel(int sq) { return S ? sq ^ 0x70 : sq; }
template <int S> constexpr int RelRank(int sq) { return S ? 7 - (sq >> 4) : sq >> 4; }
// Bitboard of the ranks ahead of / behind rank r for side S.
template <int S> inline uint64_t Ahead(int r) { return S ? BB_South[r] : BB_North[r]; }
template <int S> inline uint64_t AheadOrSame(int r) { return S ? ~BB_North[r] : ~BB_South[r]; }
template <int S> inline uint64_t BehindOrSame(int r) { return S ? ~BB_South[r] : ~BB_North[r]; }

inline void Trace(int term, int side, int op, int en) {
  evtrace.opening[term][side] += op;
  evtrace.ending[term][side] += en;
}

void ClearTrace() {
  std::memset(&evtrace, 0, sizeof evtrace);
}

// ---------------------------------------------------------------------------
// Positional terms, White shown, Black mirrored.

template <int S> void ScorePawns() {
  constexpr int E = S ^ 1;
  const uint32_t* own = atak + 8 * S;
  const uint32_t* enemy = atak + 8 * E;
  const uint64_t ownPawns = S ? BlackPawns : WhitePawns;
  const uint64_t enemyPawns = S ? WhitePawns : BlackPawns;
  const int* list = S ? BlackPawnList : WhitePawnList;
  const int cnt = S ? BlackPawnCnt : WhitePawnCnt;
  const int* knt = S ? BPknt : WPknt;
  const int enemyKing = S ? WKsq : BKsq;
  const int fwd = S ? -16 : 16;
  const bool enemyMajors = (mtl_sig[E] & SIG_ROOKS_QUEENS) != 0;
  const bool fewEnemyPieces = npmtl[E] <= 2 * valueR;
  int& kdist = S ? wk_distance : bk_distance;

  for (int i = 0; i < cnt; i++) {
    const int sq = list[i];
    const int f = File(sq), ar = Rank(sq), r = RelRank<S>(sq);
    int score = PAWNBONUS;
    const int front = sq + fwd;
    if (!(front & 0x88)) {
      if (board[front] == 0) score += PAWN_FRONT_FREE;
      if (enemy[front] && !(own[front] & M_PAWNS)) score -= PAWN_FRONT_CONTESTED;
    }

    const uint64_t adj = ownPawns & BB_AdjacentFiles[f];
    const bool isolated = adj == 0;
    const bool supported = (adj & BehindOrSame<S>(ar)) != 0;
    if (isolated)
      score -= PAWN_ISOLATED;
    else if (!supported || knt[f] >= 2)
      score -= PAWN_WEAK;

    int majority = 0;
    if (!(enemyPawns & BB_File[f] & Ahead<S>(ar))) {
      if (!supported && enemyMajors) score -= PAWN_EXPOSED;
      if (r > 2 && !isolated && fewEnemyPieces) {
        const int mine = CountBits(ownPawns & BB_AdjacentFiles[f] & BB_Rank[ar]);
        const int theirs = CountBits(enemyPawns & BB_AdjacentFiles[f] & Ahead<S>(ar));
        if (mine && theirs && mine >= theirs) majority = PAWNMAJORITY[r];
      }
    }
    kdist += Dist(sq, enemyKing);

    const int op = PAWNTABLE[Rel<S>(sq)] + PAWNSTORM[S ? sq ^ 0x77 : sq] + score;
    const int en = score + PAWNADVANCE[r] + majority;
    opening[S] += op;
    ending[S] += en;
    if (at_root) {
      PB->square_eval[sq] = static_cast<int16_t>(PB->square_eval[sq] + Blend(op, en));
      Trace(TERM_PAWNS, S, op, en);
    }
  }
}

// Walks from sq toward the enemy king along a line; the bonus of a single man
// standing between (a pin or a discovered attack).
template <int S> int LineToKing(int sq, int kind_bit, bool bishop) {
  constexpr int E = S ^ 1;
  const int ek = KingSq[E];
  if (!(DiffTable[sq - ek] & kind_bit)) return 0;
  const int step = DirTable[sq - ek];
  int between = 0, man = 0;
  for (int s = sq + step; s != ek; s += step) {
    if (board[s]) {
      if (++between > 1) return 0;
      man = board[s];
    }
  }
  if (between != 1) return 0;
  const int type = PieceType(man);
  if (type < KNIGHT || type > QUEEN) return 0;
  const bool enemy = PieceSide(man) == E;
  if (enemy && (type == QUEEN || (bishop && type == ROOK))) {
    INFO[currply].king_flags[E]++;
    return PIN_ON_BIG;
  }
  return PIN_OTHER;
}

template <int S> void ScorePieces() {
  constexpr int E = S ^ 1;
  const uint32_t* own = atak + 8 * S;
  const uint32_t* enemy = atak + 8 * E;
  const uint64_t ownPawns = S ? BlackPawns : WhitePawns;
  const uint64_t enemyPawns = S ? WhitePawns : BlackPawns;
  const uint64_t outposts = (S ? BB_BlackOutpost : BB_WhiteOutpost) & ~BB_PawnDfnd[E];
  const int ek = KingSq[E];
  int& develop = S ? bdevelop : wdevelop;
  int& bcolor = S ? BBcolor : WBcolor;
  tPLY& ply = INFO[currply];

  for (int slot = 1; slot < PieceCnt[S]; slot++) {
    const int sq = PieceList[S][slot];
    const int type = PieceType(board[sq]);
    const int rsq = Rel<S>(sq);
    const int r = Rank(rsq), f = File(sq);

    // A piece is threatened when attacked by a lesser enemy man, or attacked and undefended.
    if (enemy[sq]) {
      const uint32_t lesser = type == QUEEN ? M_BELOW_QUEEN : type == ROOK ? M_BELOW_ROOK : M_PAWNS;
      if ((enemy[sq] & lesser) || own[sq] == 0) ply.king_flags[S]++;
    }

    int score = 0, op_extra = 0;
    switch (type) {
      case KNIGHT: {
        score = KNIGHTTABLE[rsq] + KNIGHTBONUS;
        if (r == 0) develop--;
        if (outposts & SqBit(sq)) op_extra = KNIGHT_OUTPOST;
        opening[S] += score + op_extra;
        ending[S] += score;
        if (at_root) {
          PB->square_eval[sq] = static_cast<int16_t>(Blend(score + op_extra, score));
          Trace(TERM_KNIGHTS, S, score + op_extra, score);
        }
        break;
      }
      case BISHOP: {
        score = BISHOPTABLE[rsq] + BMBLTY[mobility[sq]] + BISHOP_BASE;
        if (r == 0) develop--;
        bcolor |= ltdk[sq] ? 2 : 1;
        // A bishop shut in behind a defended enemy pawn: a7/b6, b8/c7, h7/g6, g8/f7.
        int trap = -1;
        if (rsq == 0x60) trap = 0x51;
        else if (rsq == 0x71) trap = 0x62;
        else if (rsq == 0x67) trap = 0x56;
        else if (rsq == 0x76) trap = 0x65;
        if (trap >= 0) {
          const int t = Rel<S>(trap);
          if (board[t] == (S ? WPAWN : BPAWN) && enemy[t]) score -= BISHOP_TRAPPED;
        }
        score += LineToKing<S>(sq, BISHOP_BIT, true);
        if (outposts & SqBit(sq)) op_extra = BISHOP_OUTPOST;
        opening[S] += score + op_extra;
        ending[S] += score;
        if (at_root) {
          PB->square_eval[sq] = static_cast<int16_t>(Blend(score + op_extra, score));
          Trace(TERM_BISHOPS, S, score + op_extra, score);
        }
        break;
      }
      case ROOK: {
        const int mob = mobility[sq];
        score = RMBLTY[mob] + ROOKBONUS;
        if (!(ownPawns & BB_File[f])) score += (enemyPawns & BB_File[f]) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
        if (f >= 2 && f <= 5) {
          opening[S] += ROOK_CENTRE_FILE;
          if (at_root) Trace(TERM_ROOKS, S, ROOK_CENTRE_FILE, 0);
        } else if (mob <= ROOK_TRAPPED_MOBILITY && r <= 2) {
          develop--;
          const int step = f <= 1 ? 1 : -1;
          const int t1 = PieceType(board[sq + step]), t2 = PieceType(board[sq + 2 * step]);
          if (t1 == KING || t1 == PAWN || t2 == KING || t2 == PAWN) score -= ROOK_TRAPPED;
        }
        if (r == 6 && do_rank7_thrt[E]) score += MAJOR_ON_SEVENTH;
        score += LineToKing<S>(sq, ROOK_BIT, false);
        opening[S] += score;
        ending[S] += score;
        if (at_root) {
          PB->square_eval[sq] = static_cast<int16_t>(score);
          Trace(TERM_ROOKS, S, score, score);
        }
        break;
      }
      case QUEEN: {
        score = QMBLTY[mobility[sq]];
        if (!(ownPawns & BB_File[f]) && std::abs(f - File(ek)) <= 1) score += QUEEN_OPEN_FILE_BY_KING;
        if (r == 6 && do_rank7_thrt[E]) score += MAJOR_ON_SEVENTH;
        if (!(mtl_sig[S] & SIG_NBR)) score -= QUEEN_ALONE;
        opening[S] += score;
        ending[S] += score;
        if (at_root) {
          PB->square_eval[sq] = static_cast<int16_t>(score);
          Trace(TERM_QUEENS, S, score, score);
        }
        break;
      }
      default:
        break;
    }
  }
}

template <int S> void ScoreKing() {
  constexpr int E = S ^ 1;
  const uint32_t* own = atak + 8 * S;
  const uint32_t* enemy = atak + 8 * E;
  const uint64_t ownPawns = S ? BlackPawns : WhitePawns;
  const int ksq = KingSq[S];
  const int rk = Rel<S>(ksq);
  int op = KINGTABLE[rk];
  int en = KINGTABLE[rk + 8];
  int index = 0;

  if (npmtl[E] < valueN + valueQ) {
    // Endgame form: the king goes for the enemy pawns.
    const int enemyPawnCnt = PawnCnt[E];
    if (enemyPawnCnt) en += KING_HUNT - (KING_HUNT_DISTANCE * (S ? bk_distance : wk_distance)) / enemyPawnCnt;
  } else {
    const int shortBit = S ? CASTLE_BK : CASTLE_WK;
    if (!(GameList[GameCnt].castle_lost & shortBit) && (enemy[Rel<S>(0x05)] || enemy[Rel<S>(0x06)]))
      op -= CASTLING_SQUARES_ATTACKED;

    // Pawn shield, by the wing the king stands on.
    auto has = [&](int sq) { return (ownPawns & SqBit(Rel<S>(sq))) != 0; };
    if (File(ksq) >= 4) {
      if (!has(0x16) && !has(0x26)) op -= SHIELD_KNIGHT_PAWN;
      if (!has(0x17) && !has(0x27)) op -= SHIELD_ROOK_PAWN;
      if (!has(0x16) && !has(0x17)) op -= SHIELD_SECOND_RANK;
    } else {
      if (!has(0x11) && !has(0x21)) op -= SHIELD_KNIGHT_PAWN;
      if (!has(0x10) && !has(0x20)) op -= SHIELD_ROOK_PAWN;
      if (!has(0x11) && !has(0x10)) op -= SHIELD_SECOND_RANK;
    }

    // Defects: open files by the shelter and attacked squares around it.
    int defects = KINGEXPOSED[rk];
    int centre = ksq;
    if (File(centre) == 0) centre += 1;
    if (File(centre) == 7) centre -= 1;
    if (Rank(centre) == 0) centre += 16;
    if (Rank(centre) == 7) centre -= 16;
    const uint64_t shelterRanks = S ? BB_rank567 : BB_rank234;
    for (int f = File(centre) - 1; f <= File(centre) + 1; f++)
      if (!(ownPawns & BB_File[f] & shelterRanks)) defects += SHELTER_OPEN_FILE;

    constexpr int around[9] = {0, -1, 1, -16, 16, -17, 17, -15, 15};
    uint32_t attackers = 0;
    for (int d : around) {
      const int s = centre + d;
      const uint32_t a = enemy[s];
      if (!a) continue;
      defects++;
      attackers |= a;
      if (!(own[s] & M_PIECES) && Dist(s, ksq) <= 1 && (a & M_QUEENS) && (a & M_NOT_QUEEN)) {
        defects++;
        if (stm == S) INFO[currply].ext_flags |= EXT_QUEEN_CONTACT;
      }
    }
    // The attacker kinds are counted by their byte and nibble of the word.
    index = defects + ATTACKER_MINOR * bitcnt[(attackers & M_MINORS) >> 8] +
            ATTACKER_ROOK * bitcnt[(attackers & M_ROOKS) >> 16];
    if (attackers & M_QUEENS)
      index += ATTACKER_QUEEN * bitcnt[(attackers & M_QUEENS) >> 20];
    else if (attackers & ATK_XRAY)
      index += ATTACKER_XRAY;
    index = std::min(index, MAX_KING_INDEX);
    op += KDNGR[index];
    maxTerm = std::max(maxTerm, KING_TERM_LAZY - op);
  }

  opening[S] += op;
  ending[S] += en;
  if (at_root) {
    PB->square_eval[ksq] = static_cast<int16_t>(Blend(op, en));
    PB->kdefects[S] = static_cast<int8_t>(index);
    Trace(TERM_KING, S, op, en);
    evtrace.king_index[S] = index;
  }
}

// ---------------------------------------------------------------------------
// Special endings

int PawnSide() { return (mtl_sig[WHITE] & SIG_PAWNS) ? WHITE : BLACK; }

// The single-pawn rules read the squares ahead of the pawn and the bitbase; a
// pawn set up on the first or last rank (no game reaches one) is left to the
// general terms.
bool LonePawnOnRanks2To7() {
  const int r = Rank(PieceList[PawnSide()][15]);
  return r >= 1 && r <= 6;
}

// A single pawn: the bitbase decides, the distances order the moves.
int ScoreKPK(int side) {
  const int ps = PawnSide();
  int pawn = PieceList[ps][15], ak = KingSq[ps], dk = KingSq[ps ^ 1];
  const int advance = ps ? 7 - Rank(pawn) : Rank(pawn);
  KPKNormalForm(ps, &pawn, &ak, &dk);
  const int front = pawn - 16;
  const int d = std::abs(Rank(dk) - Rank(front)) + std::abs(File(dk) - File(pawn));
  int score = KPK_DISTANCE * (d + 2 * advance);
  const int bit = KPKIndex(pawn, ak, dk, side == ps);
  if ((kpkdb[bit >> 3] >> (bit & 7)) & 1) score += SPECIAL_WIN;
  return side == ps ? score : -score;
}

int ScoreKBNK(int side) {
  const int strong = PieceCnt[WHITE] > PieceCnt[BLACK] ? WHITE : BLACK;
  const int weak = strong ^ 1;
  const int s1 = PieceList[strong][1];
  const int bsq = PieceType(board[s1]) == BISHOP ? s1 : PieceList[strong][2];
  int w = KingSq[weak];
  if (!ltdk[bsq]) w ^= 7;
  const int v = KBNK_EDGE * EDGE[KingSq[strong]] - KBNK_KINGS * Dist(KingSq[WHITE], KingSq[BLACK]) + KBNKbrd[w];
  PB->square_eval[KingSq[weak]] = static_cast<int16_t>(-v);
  return side == strong ? SPECIAL_WIN + v : -SPECIAL_WIN - v;
}

int ScorePawnless(int side) {
  int S[2];
  for (int s = 0; s < 2; s++) {
    const int k = KingSq[s];
    int sc = PAWNLESS_EDGE * EDGE[k];
    for (int slot = 1; slot < PieceCnt[s]; slot++) {
      const int sq = PieceList[s][slot];
      const int type = PieceType(board[sq]);
      if (type == KNIGHT) sc += ND[Dist(sq, k)];
      else if (type == BISHOP) sc += BISHOPTABLE[sq];
    }
    PB->square_eval[k] = static_cast<int16_t>(sc);
    S[s] = sc + mtl[s];
  }
  double factor = PAWNLESS_FACTOR;
  const int diff = mtl[WHITE] - mtl[BLACK];
  if (std::abs(diff) > PAWNLESS_EDGE_MATERIAL) {
    const int L = diff > 0 ? WHITE : BLACK, O = L ^ 1;
    if (std::abs(diff) >= winning_mtl || (mtl_sig[L] == 2 * SIG_B && mtl_sig[O] == SIG_N)) {
      factor = 1.0;
      S[L] +=
          PAWNLESS_WIN - PAWNLESS_WIN_KINGS * Dist(KingSq[WHITE], KingSq[BLACK]) - PAWNLESS_WIN_EDGE * EDGE[KingSq[O]];
    } else {
      factor = EDGE[KingSq[O]] > 3 ? PAWNLESS_FACTOR : PAWNLESS_FACTOR_CENTRED;
    }
  }
  return static_cast<int>(factor * (S[side] - S[side ^ 1]));
}

// Fills the parameter block's per-kind sums from square_eval.
void RootBreakdown() {
  for (int s = 0; s < 2; s++) {
    PB->pawns[s] = PB->knights[s] = PB->bishops[s] = PB->rooks[s] = PB->queens[s] = 0;
    int sum = 0;
    for (int i = 16 - PawnCnt[s]; i < 16; i++) sum += PB->square_eval[PieceList[s][i]];
    PB->pawns[s] = static_cast<int16_t>(sum);
    for (int slot = 0; slot < PieceCnt[s]; slot++) {
      const int sq = PieceList[s][slot];
      const int v = PB->square_eval[sq];
      switch (PieceType(board[sq])) {
        case KNIGHT: PB->knights[s] = static_cast<int16_t>(PB->knights[s] + v); break;
        case BISHOP: PB->bishops[s] = static_cast<int16_t>(PB->bishops[s] + v); break;
        case ROOK: PB->rooks[s] = static_cast<int16_t>(PB->rooks[s] + v); break;
        case QUEEN: PB->queens[s] = static_cast<int16_t>(PB->queens[s] + v); break;
        case KING: PB->kings[s] = static_cast<int16_t>(v); break;
        default: break;
      }
    }
  }
}

// The special endings that are scored by their own rules; returns 1 and the
// score in *score when one applies.
int SpecialEnding(int side, int* score, int* kind) {
  const int W = mtl_sig[WHITE], B = mtl_sig[BLACK];
  if (W + B == 0) {
    *kind = EVAL_BARE_KINGS;
    *score = 0;
    return 1;
  }
  if (W + B == SIG_P && LonePawnOnRanks2To7()) {
    *kind = EVAL_KPK;
    *score = ScoreKPK(side);
    return 1;
  }
  if ((W & SIG_PAWNS) || (B & SIG_PAWNS)) {
    if ((W & SIG_PAWNS) && (B & SIG_PAWNS)) return 0;
    const int P = (W & SIG_PAWNS) ? W : B;  // the side with pawns
    const int D = (W & SIG_PAWNS) ? B : W;
    if (P == SIG_R + SIG_P && D == SIG_R && LonePawnOnRanks2To7()) {
      *kind = EVAL_KRPKR;
      *score = ScoreKRPKR(side);
      return 1;
    }
    if ((P == SIG_N + SIG_P || P == SIG_B + SIG_P) && (D == SIG_N || D == SIG_B) && LonePawnOnRanks2To7()) {
      *kind = EVAL_KMPKM;
      *score = ScoreKMPKM(side);
      return 1;
    }
    return 0;
  }
  if (W + B == SIG_B || W + B == SIG_N || W + B == 2 * SIG_N) {
    *kind = EVAL_LONE_MINORS;
    *score = 0;
    return 1;
  }
  if ((W == SIG_B + SIG_N && B == 0) || (B == SIG_B + SIG_N && W == 0)) {
    *kind = EVAL_KBNK;
    *score = ScoreKBNK(side);
    return 1;
  }
  // Exactly two rooks' worth counts as within the rule, for either colour.
  if (mtl[WHITE] <= 2 * valueR && mtl[BLACK] <= 2 * valueR) {
    *kind = EVAL_PAWNLESS;
    *score = ScorePawnless(side);
    return 1;
  }
  return 0;
}

// Front span, attack span, passed pawns and candidates of both sides.
void PawnStructure() {
  uint64_t w = WhitePawns << 8;
  w |= w << 8;
  w |= w << 16;
  w |= w << 32;
  uint64_t b = BlackPawns >> 8;
  b |= b >> 8;
  b |= b >> 16;
  b |= b >> 32;
  BB_PawnBlock[WHITE] = w;
  BB_PawnBlock[BLACK] = b;
  constexpr uint64_t NOT_A = ~0x0101010101010101ULL, NOT_H = ~0x8080808080808080ULL;
  BB_PawnDfnd[WHITE] = ((w & NOT_H) << 1) | ((w & NOT_A) >> 1);
  BB_PawnDfnd[BLACK] = ((b & NOT_H) << 1) | ((b & NOT_A) >> 1);
  BB_Passed[WHITE] = WhitePawns & ~(BB_PawnBlock[BLACK] | BB_PawnDfnd[BLACK]);
  BB_Passed[BLACK] = BlackPawns & ~(BB_PawnBlock[WHITE] | BB_PawnDfnd[WHITE]);
  BB_Candidates[WHITE] = WhitePawns & ~BB_PawnBlock[BLACK] & ~BB_Passed[WHITE];
  BB_Candidates[BLACK] = BlackPawns & ~BB_PawnBlock[WHITE] & ~BB_Passed[BLACK];
}

inline int Sq88(int bit) { return ((bit >> 3) << 4) | (bit & 7); }

}  // namespace

// ---------------------------------------------------------------------------
// Attack functions

namespace {
// Steps of the leapers, and of each line kind; fixed in number so the loops
// over them unroll.
constexpr int KNIGHT_STEPS[8] = {14, -14, 18, -18, 31, -31, 33, -33};
constexpr int KING_STEPS[8] = {1, -1, 16, -16, 15, -15, 17, -17};

inline void MarkSteps(const int (&steps)[8], int square, uint32_t* map, uint32_t bit) {
#pragma GCC unroll 8
  for (int i = 0; i < 8; i++) {
    const int s = square + steps[i];
    if (!(s & 0x88)) map[s] |= bit;
  }
}

// One line of a bishop or rook: a friendly man of the kinds in Through (same
// colour) lets the line (and the count) run on behind it; any other man is
// marked and ends it. Returns the squares counted.
template <int D, int Through> inline int SliderRay(int square, int colour, uint32_t* map, uint32_t bit) {
  int m = 0;
  for (int s = square + D; !(s & 0x88); s += D) {
    map[s] |= bit;
    const int w = board[s];
    if (w && !((w & 0x30) == colour && (w & Through))) break;
    m++;
  }
  return m;
}

template <int Kind> inline int SliderMarks(int square, uint32_t* map, uint32_t bit) {
  const int colour = board[square] & 0x30;
  constexpr int T = Kind | QUEEN_BIT;
  if constexpr (Kind == BISHOP_BIT)
    return SliderRay<15, T>(square, colour, map, bit) + SliderRay<-15, T>(square, colour, map, bit) +
           SliderRay<17, T>(square, colour, map, bit) + SliderRay<-17, T>(square, colour, map, bit);
  else
    return SliderRay<1, T>(square, colour, map, bit) + SliderRay<-1, T>(square, colour, map, bit) +
           SliderRay<16, T>(square, colour, map, bit) + SliderRay<-16, T>(square, colour, map, bit);
}

// One line of a queen: only empty squares count. Behind a friendly man of the
// kinds in Through the line goes on with the x-ray bit, up to and including
// the next man.
template <int D, int Through> inline int QueenRay(int square, int colour, uint32_t* map, uint32_t bit) {
  int m = 0;
  for (int s = square + D; !(s & 0x88); s += D) {
    map[s] |= bit;
    const int w = board[s];
    if (!w) {
      m++;
      continue;
    }
    if ((w & 0x30) == colour && (w & Through)) {
      for (s += D; !(s & 0x88); s += D) {
        map[s] |= ATK_XRAY;
        if (board[s]) break;
      }
    }
    break;
  }
  return m;
}

inline int QueenMarks(int square, uint32_t* map, uint32_t bit) {
  const int colour = board[square] & 0x30;
  constexpr int R = ROOK_BIT | QUEEN_BIT, B = BISHOP_BIT | QUEEN_BIT;
  return QueenRay<1, R>(square, colour, map, bit) + QueenRay<-1, R>(square, colour, map, bit) +
         QueenRay<16, R>(square, colour, map, bit) + QueenRay<-16, R>(square, colour, map, bit) +
         QueenRay<15, B>(square, colour, map, bit) + QueenRay<-15, B>(square, colour, map, bit) +
         QueenRay<17, B>(square, colour, map, bit) + QueenRay<-17, B>(square, colour, map, bit);
}
}  // namespace

// ---------------------------------------------------------------------------

int ScorePassedPawn(int side, int sq) {
  const int E = side ^ 1;
  const int r = side ? 7 - Rank(sq) : Rank(sq);
  const int f = File(sq);
  const int fwd = side ? -16 : 16;
  const int front = sq + fwd;
  if (front & 0x88) return 0;  // no pawn stands on its last rank
  const int queen = side ? f : 0x70 + f;
  const int ownK = KingSq[side], enK = KingSq[E];
  int8_t& flags = INFO[currply].passer_flags[side];

  const bool assisted = r > 3 && Dist(ownK, front) <= 1 && Dist(ownK, queen) <= 1 &&
                        !((f == 0 || f == 7) && File(ownK) == f);
  int score = PASSER_KING_DISTANCE * (Dist(enK, front) - Dist(ownK, front)) + PP_ADVANCE[r];
  if (BB_Passed[side] & BB_AdjacentFiles[f] & BB_Rank[Rank(sq)]) score += PP_ADJACENT[r];
  if (assisted) {
    score += PP_KINGASSISTED[r];
    flags++;
  }
  const int enRel = side ? 7 - Rank(enK) : Rank(enK);
  if (std::abs(File(enK) - f) <= 1 && enRel > r) score -= score / 4;

  if (board[front] == 0 && swapoff(side, sq, front, 0, -1, 1) >= 0) {
    score += PP_FREE[r];
    if (r >= 5) flags++;
    if (r == 6) flags |= PASSER_ON_SEVENTH;
  } else if (r == 6) {
    // A capture onto the last rank.
    for (int s : {front - 1, front + 1}) {
      if (s & 0x88) continue;
      const int w = board[s];
      if (w && PieceSide(w) == E && PieceType(w) != KING) {
        score += PASSER_CAPTURE_PROMOTION;
        flags++;
        flags |= PASSER_ON_SEVENTH;
        break;
      }
    }
  }

  int pieces = 0;
  for (int s = front; !(s & 0x88); s += fwd) {
    if (!board[s]) continue;
    if (PieceType(board[s]) == PAWN) return score / PASSER_BLOCKED_DIVISOR;
    pieces++;
  }

  if (PieceCnt[E] == 1) {
    const int tomove = stm == side ? 1 : 0;
    if (assisted || 8 - r - tomove < Dist(enK, queen)) {
      score += PP_UNSTOPPABLE[r];
      pp_rank[side] = std::max(pp_rank[side], r - 1 - (1 - tomove) + (pieces == 0 ? 1 : 0));
    }
    const uint64_t ownPawns = PawnBB[side];
    if ((f <= 2 && (ownPawns & BB_fgh_files)) || (f >= 5 && (ownPawns & BB_abc_files))) score += score / 4;
  }

  score = score * PassedPawnWeight / 100;
  if (at_root)
    PB->square_eval[sq] =
        static_cast<int16_t>(PB->square_eval[sq] + (score / 2 * (STAGE_MAX - stage) + score * stage) / STAGE_MAX);
  return score;
}

int64_t EvalCount;

int ScorePosition() {
  EvalCount++;
  PB->evals = EvalCount < INT32_MAX ? static_cast<int32_t>(EvalCount) : INT32_MAX;
  tPLY& ply = INFO[currply];

  // 1. Set-up.
  std::memset(atak, 0, sizeof atak);
  opening[0] = opening[1] = ending[0] = ending[1] = 0;
  WBcolor = BBcolor = 0;
  wk_distance = bk_distance = 0;
  for (int f = 0; f < 8; f++) WPknt[f] = BPknt[f] = 0;
  maxTerm = FIRST_MAX_TERM;
  wdevelop = bdevelop = DEVELOPMENT_START;
  do_rank7_thrt[WHITE] = Rank(WKsq) == 0 || (WhitePawns & BB_rank2) != 0;
  do_rank7_thrt[BLACK] = Rank(BKsq) == 7 || (BlackPawns & BB_rank7) != 0;
  const int pawns = std::min(WhitePawnCnt + BlackPawnCnt, MAX_PAWNS_INDEX);
  PAWNBONUS = PAWN_BASE;
  KNIGHTBONUS = KnightBonus[pawns];
  ROOKBONUS = RookBonus[pawns];
  const int wkf = File(WKsq), bkf = File(BKsq);
  if (wkf >= 3)
    PAWNSTORM = (wkf >= 5 && bkf <= 2) ? PAWNSTORMMAP.data() + 8 : EMPTYMAP.data();
  else
    PAWNSTORM = bkf >= 5 ? PAWNSTORMMAP.data() : EMPTYMAP.data();

  // 2. Pawn attacks.
  uint32_t bit = ATK_PAWN1;
  for (int i = 0; i < WhitePawnCnt; i++, bit = NextBit(bit, ATK_PAWN_LAST)) {
    const int sq = WhitePawnList[i];
    WPknt[File(sq)]++;
    if (!((sq + 15) & 0x88)) atkw[sq + 15] |= bit;
    if (!((sq + 17) & 0x88)) atkw[sq + 17] |= bit;
  }
  bit = ATK_PAWN1;
  for (int i = 0; i < BlackPawnCnt; i++, bit = NextBit(bit, ATK_PAWN_LAST)) {
    const int sq = BlackPawnList[i];
    BPknt[File(sq)]++;
    if (!((sq - 15) & 0x88)) atkb[sq - 15] |= bit;
    if (!((sq - 17) & 0x88)) atkb[sq - 17] |= bit;
  }

  // 3. Piece attacks, then the kings.
  for (int s = 0; s < 2; s++) {
    uint32_t* map = atak + 8 * s;
    uint32_t nbit = ATK_KNIGHT1, bbit = ATK_BISHOP1, rbit = ATK_ROOK1, qbit = ATK_QUEEN1;
    for (int slot = 1; slot < PieceCnt[s]; slot++) {
      const int sq = PieceList[s][slot];
      switch (PieceType(board[sq])) {
        case KNIGHT:
          MarkSteps(KNIGHT_STEPS, sq, map, nbit);
          nbit = NextBit(nbit, ATK_KNIGHT_LAST);
          break;
        case BISHOP:
          mobility[sq] = SliderMarks<BISHOP_BIT>(sq, map, bbit);
          bbit = NextBit(bbit, ATK_BISHOP_LAST);
          break;
        case ROOK:
          mobility[sq] = SliderMarks<ROOK_BIT>(sq, map, rbit);
          rbit = NextBit(rbit, ATK_ROOK_LAST);
          break;
        case QUEEN:
          mobility[sq] = QueenMarks(sq, map, qbit);
          qbit = NextBit(qbit, ATK_QUEEN_LAST);
          break;
        default:
          break;
      }
    }
  }
  MarkSteps(KING_STEPS, WKsq, atkw, ATK_KING);
  MarkSteps(KING_STEPS, BKsq, atkb, ATK_KING);

  // 4. Pawns, pieces, kings.
  ScorePawns<WHITE>();
  ScorePawns<BLACK>();
  ScorePieces<WHITE>();
  ScorePieces<BLACK>();
  ScoreKing<WHITE>();
  ScoreKing<BLACK>();

  // 5. Development.
  if (stage < DEVELOPMENT_STAGE && wdevelop != bdevelop) {
    const int behind = wdevelop < bdevelop ? WHITE : BLACK;
    const int penalty = UNDERDEVELOPED[std::min(std::abs(wdevelop - bdevelop), 7)];
    opening[behind] += penalty;
    if (at_root) Trace(TERM_DEVELOPMENT, behind, penalty, 0);
  }

  // 6. Totals.
  int total[2];
  for (int s = 0; s < 2; s++) {
    const int pair = (s ? BBcolor : WBcolor) == 3 ? BISHOP_PAIR : 0;
    const int threat = THREAT[std::clamp<int>(ply.king_flags[s], 0, 15)];
    total[s] = Blend(opening[s], ending[s]) + ply.eval_terms[s] + pair + threat;
    if (at_root) {
      evtrace.bishop_pair[s] = pair;
      evtrace.threats[s] = threat;
    }
  }
  return stm == WHITE ? total[WHITE] - total[BLACK] : total[BLACK] - total[WHITE];
}

// ---------------------------------------------------------------------------
// Driver

int AdjustScore(int side, int score) {
  if (std::abs(score) <= NEAR_DRAW_SCORE) return score;
  const int L = score > 0 ? side : side ^ 1, O = L ^ 1;

  if (npmtl[L] - npmtl[O] < winning_mtl) {
    if (PawnCnt[L] == 0)
      score = npmtl[L] > 2 * valueR ? score / 2 : score / 4;
    else if (PawnCnt[L] == 1 && (mtl_sig[O] & SIG_MINORS) && npmtl[L] <= npmtl[O] + PAWN_VS_MINOR_MARGIN)
      score -= score / 8;
  }

  // Rook pawns with the enemy king in front of them.
  if (!(mtl_sig[L] & (SIG_KNIGHTS | SIG_ROOKS_QUEENS)) && PieceCnt[L] <= 2 && PawnCnt[L] > 0) {
    int qsq = -1;
    if (!(PawnBB[L] & ~BB_a_file)) qsq = L ? 0x00 : 0x70;
    else if (!(PawnBB[L] & ~BB_h_file)) qsq = L ? 0x07 : 0x77;
    if (qsq >= 0 && Dist(KingSq[O], qsq) <= 1) {
      if (PieceCnt[L] == 1 || ltdk[PieceList[L][1]] != ltdk[qsq]) return score / 16;
    }
  }

  // Bishops of opposite colours.
  if ((mtl_sig[WHITE] & SIG_PIECES) == SIG_B && (mtl_sig[BLACK] & SIG_PIECES) == SIG_B &&
      PawnCnt[L] - PawnCnt[O] <= OPPOSITE_BISHOPS_PAWNS && ltdk[PieceList[WHITE][1]] != ltdk[PieceList[BLACK][1]])
    score /= 2;

  if (mtl_sig[O] & SIG_QUEENS) score -= score / 16;
  if (INFO[currply].passer_flags[O]) score -= score / 4;

  // Past FIFTY_FADE_END half-moves the factor would change the sign; it stops at 0.
  const int c = std::min<int>(GameList[GameCnt].rule50, FIFTY_FADE_END);
  if (c > FIFTY_FADE_START) score = (FIFTY_FADE_END - c) * score / (FIFTY_FADE_END - FIFTY_FADE_START);
  return score;
}

int ScoreKRPKR(int side) {
  const int ps = PawnSide(), ds = ps ^ 1;
  const int pawn = PieceList[ps][15];
  const int f = File(pawn);
  const int front = pawn + (ps ? -16 : 16);
  const int queen = ps ? f : 0x70 + f;
  const int ak = KingSq[ps], dk = KingSq[ds];
  const int rook = PieceList[ds][1];
  const int advance = ps ? 7 - Rank(pawn) : Rank(pawn);

  int score = KRPKR_DISTANCE * (Dist(dk, front) + Dist(dk, queen) - Dist(ak, front) - Dist(ak, queen)) +
              KRPKR_DISTANCE * advance + KRPKR_BASE;
  if (Dist(ak, front) <= 1 && Dist(ak, queen) <= 1 && Dist(dk, queen) >= 2 && front != rook) {
    score += KRPKR_KING_IN_FRONT;
    if (!board[front]) score += KRPKR_FRONT_EMPTY;
    if (std::abs(File(rook) - f) <= 3) score += KRPKR_ROOK_NEAR;
  } else if (Dist(ak, front) < Dist(dk, queen) - 2) {
    score += KRPKR_KING_RACE;
  }
  if (f == 0 || f == 7) score -= score / 4;
  if (score < 0) score = 0;
  PB->square_eval[pawn] = static_cast<int16_t>(score);
  return side == ps ? score : -score;
}

int ScoreKMPKM(int side) {
  const int ps = PawnSide(), ds = ps ^ 1;
  const int pawn = PieceList[ps][15];
  const int f = File(pawn);
  const int fwd = ps ? -16 : 16;
  const int front = pawn + fwd;
  const int queen = ps ? f : 0x70 + f;
  const int ak = KingSq[ps], dk = KingSq[ds];
  const int advance = std::min(ps ? 7 - Rank(pawn) : Rank(pawn), 6);

  int score = KMPKM_DISTANCE * (Dist(dk, front) - Dist(ak, front)) + KMPKM_ADVANCE[advance];
  if (Dist(dk, queen) <= 1) score /= 2;
  const int am = PieceList[ps][1], dm = PieceList[ds][1];
  if (PieceType(board[am]) == BISHOP && PieceType(board[dm]) == BISHOP && ltdk[am] != ltdk[dm]) score /= 2;

  int blockers = 0;
  for (int s = front; !(s & 0x88); s += fwd) {
    if (s == dk) blockers++;
    const int a = Atakr(ds, s);
    if (a != 127) {
      const int t = PieceType(board[a]);
      if (t == KNIGHT || t == BISHOP) blockers++;
    }
  }
  score = blockers > 1 ? score / 3 : score / (blockers + 1);
  return side == ps ? score : -score;
}

int evaluate(int side, int ply, int depth, int alpha, int beta) {
  // 1. Shared state for the terms.
  currply = ply;
  at_root = ply < 2;
  if (at_root) {
    for (int sq = 0; sq <= 0x77; sq++) PB->square_eval[sq] = 0;
    ClearTrace();
  }
  stm = side;
  WhitePawnCnt = PawnCnt[WHITE];
  BlackPawnCnt = PawnCnt[BLACK];
  WhitePawnList = &PieceList[WHITE][16 - WhitePawnCnt];
  BlackPawnList = &PieceList[BLACK][16 - BlackPawnCnt];
  WhitePawns = PawnBB[WHITE];
  BlackPawns = PawnBB[BLACK];
  WKsq = KingSq[WHITE];
  BKsq = KingSq[BLACK];
  tPLY& cur = INFO[ply];
  const tPLY& prev = INFO[ply - 1];
  cur.king_flags[0] = cur.king_flags[1] = 0;
  cur.passer_flags[0] = cur.passer_flags[1] = 0;
  cur.misc_flags[0] = cur.misc_flags[1] = 0;
  cur.eval_part = static_cast<int16_t>(-prev.eval_part);
  LazyEvalMargin[ply] = LazyEvalMargin[ply - 1];

  // 2. Game stage, recomputed when the pieces change.
  const uint64_t sig = (static_cast<uint64_t>(mtl_sig[WHITE] & SIG_PIECES) << 32) |
                       static_cast<uint32_t>(mtl_sig[BLACK] & SIG_PIECES);
  if (sig != xsig) {
    xsig = sig;
    auto count = [](int shift) { return ((mtl_sig[WHITE] >> shift) & 0xF) + ((mtl_sig[BLACK] >> shift) & 0xF); };
    const int knights = count(4), bishops = count(8), rooks = count(12), queens = count(16);
    stage = std::max(0, STAGE_MAX - (STAGE_ROOK * rooks + STAGE_QUEEN * queens + STAGE_MINOR * (knights + bishops)));
  }
  PB->stage = static_cast<int8_t>(stage);

  // 3. Special endings.
  int score, kind;
  if (SpecialEnding(side, &score, &kind)) {
    if (at_root) {
      RootBreakdown();
      evtrace.decided_by = kind;
      evtrace.stage = stage;
      evtrace.material = mtl[side] - mtl[side ^ 1];
      evtrace.score = score;
    }
    return score;
  }

  // 4. Passed pawns.
  PawnStructure();
  pp_rank[0] = pp_rank[1] = 0;
  int passer[2] = {0, 0};
  for (int s = 0; s < 2; s++) {
    uint64_t b = BB_Passed[s];
    while (b) passer[s] += ScorePassedPawn(s, Sq88(PopLSB(&b)));
  }
  if (pp_rank[BLACK] + 1 < pp_rank[WHITE]) passer[WHITE] += PASSER_RACE_RANK * pp_rank[WHITE] + PASSER_RACE;
  if (pp_rank[BLACK] > pp_rank[WHITE] + 1) passer[BLACK] += PASSER_RACE_RANK * pp_rank[BLACK] + PASSER_RACE;
  for (int s = 0; s < 2; s++)
    cur.eval_terms[s] = static_cast<int16_t>((passer[s] / 2 * (STAGE_MAX - stage) + passer[s] * stage) / STAGE_MAX);

  // 5. Lazy estimate from the parent's positional part.
  const int opp = side ^ 1;
  cur.eval_part = static_cast<int16_t>(cur.eval_part + (cur.eval_terms[side] - prev.eval_terms[side]) -
                                       (cur.eval_terms[opp] - prev.eval_terms[opp]));
  const int material = mtl[side] + TEMPO - mtl[opp];
  const int lazy = AdjustScore(side, cur.eval_part + material);
  const tGAMEHIST* last = GameCnt > 0 ? &GameList[GameCnt - 1] : nullptr;
  int margin = LazyEvalMargin[ply];
  if (margin < CAPTURE_LAZY_MARGIN && last && last->captured) margin = CAPTURE_LAZY_MARGIN;

  if (!(lazy > alpha - margin && lazy < beta + margin)) {
    const bool promotion = last && (last->move & MOVE_PROMO_BITS);
    if (depth <= LAZY_MAX_DEPTH && !at_root && PawnCnt[WHITE] && PawnCnt[BLACK] && PieceCnt[WHITE] > 1 &&
        PieceCnt[BLACK] > 1 && !promotion)
      return lazy;
  }

  // 6. Full evaluation.
  const int p = ScorePosition();
  cur.eval_part = static_cast<int16_t>(p);
  score = AdjustScore(side, p + material);
  LazyEvalMargin[ply] = std::max(std::abs(score - lazy), maxTerm);

  // 7. Root breakdown.
  if (at_root) {
    RootBreakdown();
    evtrace.decided_by = EVAL_FULL;
    evtrace.stage = stage;
    evtrace.passed[0] = cur.eval_terms[0];
    evtrace.passed[1] = cur.eval_terms[1];
    evtrace.positional = p;
    evtrace.material = material;
    evtrace.score = score;
  }
  return score;
}

void InitializeEval() {
  INFO[0].eval_part = 0;
  LazyEvalMargin[0] = FIRST_LAZY_MARGIN;

  valueP = PB->piece_value[0];
  valueN = PB->piece_value[1];
  valueB = PB->piece_value[2];
  valueR = PB->piece_value[3];
  valueQ = PB->piece_value[4];
  valueK = DEFAULT_VALUE[KING];
  const int values[7] = {0, valueP, valueN, valueB, valueR, valueQ, valueK};
  for (int t = 0; t < 7; t++) value[t] = values[t];
  winning_mtl = std::max(valueN, valueB) + WINNING_MTL_MARGIN;
  KingSafetyWeight = PB->king_safety_weight;
  PassedPawnWeight = PB->passed_pawn_weight;

  for (int i = 0; i < 32; i++) {
    if (i < KING_DANGER_FREE) {
      KDNGR[i] = 0;
    } else {
      const double v = i - (KING_DANGER_FREE - 1);
      KDNGR[i] = -static_cast<int>((KING_DANGER_SQUARE * (v * v) + KING_DANGER_LINEAR * v) * KingSafetyWeight);
    }
  }
  for (int sq = 0; sq < 128; sq++) ltdk[sq] = ((sq >> 4) & 1) == (sq & 1) ? 1 : 0;

  InitializeKPK();
}

void ResetEvalState() {
  for (int t = 0; t < 7; t++) value[t] = DEFAULT_VALUE[t];
  valueP = DEFAULT_VALUE[PAWN];
  valueN = DEFAULT_VALUE[KNIGHT];
  valueB = DEFAULT_VALUE[BISHOP];
  valueR = DEFAULT_VALUE[ROOK];
  valueQ = DEFAULT_VALUE[QUEEN];
  valueK = DEFAULT_VALUE[KING];
  winning_mtl = DEFAULT_WINNING_MTL;
  KingSafetyWeight = PassedPawnWeight = DEFAULT_WEIGHT;
  EvalCount = 0;
}
