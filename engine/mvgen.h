// The engine's own position: a 0x88 board of piece words with incrementally
// kept piece lists, counts, material, material signature, pawn bitboards and
// the two position keys; the history of half-moves; the move store; making
// and taking back moves; the two move generators and the legality test.
#pragma once
#include <array>
#include <cstdint>

#include "engine/chess.h"
#include "engine/search.h"
#include "engine/velmor.h"

constexpr uint16_t END_OF_LIST = 0xFFFF;
constexpr int16_t END_SCORE = -32000;

constexpr int NO_EP = 127;  // ep field when there is no en-passant square

// The move store. The search stops generating once MAX_TREE_USED entries are
// in use; the store has room for one more full list (at most 218 legal moves,
// more when pseudo-legal, plus the end marker and a null move) beyond that.
constexpr int MAX_TREE_USED = 2800;
constexpr int TREE_SIZE = 3000 + 512;
// The deepest move count (perft) that the store and the per-ply records always
// hold: a full list per ply.
// The console's move-count benchmark and engtool's perft keep to it.
constexpr int PERFT_MAX_DEPTH = 12;

// History records: a whole game of MAX_GAME_PLY moves plus the deepest search
// path (null moves included) fits.
constexpr int MAX_HISTORY = MAX_GAME_PLY + MAXPLY + 4;

// One history record per half-move: the position's state that make cannot
// recompute on unmake.
struct tGAMEHIST {
  int8_t side;          // side to move in this position
  int8_t ep;            // en-passant square, NO_EP none
  uint8_t castle_lost;  // CASTLE_* rights already lost
  uint8_t rule50;       // half-moves since capture, pawn move, castling or null move (stops at 255)
  uint16_t move;        // move made from this position
  int16_t captured;     // low byte of the man that move captured, 0 none
  uint32_t key1;        // hashbd1 of this position
  uint32_t key2;        // hashbd2 of this position
};
static_assert(sizeof(tGAMEHIST) == 16, "history record is 16 bytes");

// Position.
extern int board[128];           // piece word per square; board[127] is scratch
extern int PieceList[2][16];     // slot 0 king, 1..PieceCnt-1 pieces, pawns 16-PawnCnt..15
extern int PieceIndex[128];      // slot of the man on each square
extern int PieceCnt[2];          // king plus pieces
extern int PawnCnt[2];
extern int KingSq[2];
extern int mtl[2];               // material, king not counted
extern int npmtl[2];             // material without pawns
extern int mtl_sig[2];           // counts of P, N, B, R, Q in nibbles 0..4
extern uint64_t PawnBB[2];       // pawns, bit rank * 8 + file
extern uint32_t hashbd1;         // index key
extern uint32_t hashbd2;         // check key

// Piece values by type; set from the parameter block by InitializeEval.
extern int value[7];
extern int valueP;

// Random words of the keys, index (type - 1) * 128 + square + 8 * colour.
extern uint32_t rtable1[768];
extern uint32_t rtable2[768];

// History; GameList[GameCnt] is the record of the current position.
extern tGAMEHIST GameList[MAX_HISTORY];
extern int GameCnt;

// Move store: the lists of successive plies lie end to end from root.
extern tNODE Tree[TREE_SIZE];
extern tNODE* Xnode;        // next free entry while a list is being generated
extern tNODE* root;         // the root list (ply 1)
extern int current_ply;     // ply of the last move made

// When set, AddPawnMove generates all four promotions at every ply (full
// legal move counts for tools); the engine leaves it clear.
extern bool gen_all_promotions;

// Step lists per type, 0-terminated.
inline constexpr int Offset[7][10] = {
    {0},
    {16, 32, 15, 17, 0},
    {14, -14, 18, -18, 31, -31, 33, -33, 0},
    {15, -15, 17, -17, 0},
    {1, -1, 16, -16, 0},
    {1, -1, 16, -16, 15, -15, 17, -17, 0},
    {1, -1, 16, -16, 15, -15, 17, -17, 0},
};
inline constexpr int pawn_offs[2] = {16, -16};   // forward step
inline constexpr int rank2[2] = {1, 6};          // rank of the double advance
inline constexpr int ksq0[2] = {4, 116};         // e1, e8
// Ordering value of a victim, by type.
inline constexpr int capture_value[7] = {0, 200, 300, 300, 500, 900, 4000};
// Material-signature increment, by type.
inline constexpr int msig[7] = {0, 1, 16, 256, 4096, 65536, 0};
// Castling rights lost when a move leaves or reaches the square.
inline constexpr std::array<uint8_t, 128> csbits = [] {
  std::array<uint8_t, 128> t{};
  t[0x00] = 2; t[0x04] = 3; t[0x07] = 1;
  t[0x70] = 8; t[0x74] = 12; t[0x77] = 4;
  return t;
}();
// Pawn-move filter: 1 on the first and eighth ranks, 2 on the second and
// seventh; GenerateSome sets bit 4 on pawn check squares for one call.
extern uint8_t pgen[128];

// Builds the tables of this module and of the attack and bitboard modules
// (difference tables, bit counts, masks) and points root and INFO[1].list at
// the move store. Safe to repeat.
void InitBoardTables();
// Makes the two random key tables; only the first call of a run does work.
void InitHashKeys();

void CreatePieceList();
void MakeMove(int side, int ply, tNODE* node);
void UnmakeMove(int side);
void RemovePiece(int square);
void UpdateHash(int side, int piece, int square);
void GenerateAll(int side, int ply);
void GenerateSome(int side, int ply, int checks);
void AddPawnMove(int from, int to);
int MoveIsLegal(int side, int in_check, unsigned move);

// The one move lookup of the engine position. FindMove looks move up among
// the pseudo-legal moves of side (a pawn move to the last rank without a
// promotion mark is taken as the queen promotion, and *move becomes the move
// found); the move store's lists and the search's state are left as they
// were, so it may run between the root moves of a search. IsLegalMove: move,
// exactly as given, is a legal move of side.
bool FindMove(int side, unsigned* move);
bool IsLegalMove(int side, unsigned move);

// The checks against a side's king, found once for testing many moves.
struct tCHECKS {
  int king;     // square of the king in check
  int count;    // enemy men attacking it (2 means two or more)
  int checker;  // square of the first one found
};
void FindChecks(int side, tCHECKS* checks);
// The answer of MoveIsLegal(side, 1, move) for the position FindChecks
// looked at, without playing moves that cannot answer the check.
int EvasionIsLegal(int side, const tCHECKS& checks, unsigned move);

// Consistency check of every incremental structure against the board: null
// when it holds, else a description of the first fault. Make and unmake run
// it in debug builds.
const char* CheckBoard();
