// The engine library's shared globals, defined once.
#include "engine/velmor.h"

// Null until the host hands over a parameter block; ResetCoreState sets it back to null.
ParamBlock* PB = nullptr;
int enginestatus = ENGSTAT_NONE;
// ResetCoreState empties this text by writing a terminator at index 0 and leaves the rest of the
// buffer as it was.
char xerror[256];

EngineHooks engine_hooks = {nullptr, nullptr, nullptr};
SearchCalls search_calls = {nullptr, nullptr, nullptr};

// Board, history and move store (mvgen.h).
#include "engine/bitboard.h"
#include "engine/ataks.h"
#include "engine/mvgen.h"
#include "engine/search.h"

// Indexed by 0x88 square, so index (s >> 4) * 8 + (s & 7) maps it to 0-63 and the right half of
// each 16-wide row is off the board.
int board[128];
int PieceList[2][16];
int PieceIndex[128];
int PieceCnt[2];
int PawnCnt[2];
int KingSq[2];
int mtl[2];
int npmtl[2];
int mtl_sig[2];
uint64_t PawnBB[2];
uint32_t hashbd1;
uint32_t hashbd2;
// Defaults until InitializeEval takes the values of the parameter block.
int value[7] = {0, 100, 340, 340, 540, 1060, 10000};
int valueP = 100;
uint32_t rtable1[768];
uint32_t rtable2[768];
tGAMEHIST GameList[MAX_HISTORY];
int GameCnt;
tNODE Tree[TREE_SIZE];
// Xnode and root both start at the first element of Tree.
tNODE* Xnode = Tree;
tNODE* root = Tree;
int current_ply;
bool gen_all_promotions;
// In 0x88 layout this holds 1 on the first and last ranks, 2 on the second and seventh, and 0
// elsewhere, including every off-board square.
uint8_t pgen[128] = {
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Node search (search.h).
tPLY INFO[MAXPLY];
// Starts at 1, the same value that ResetCoreState restores.
int iteration = 1;
int TargetScore = 0;

// Attack tables (ataks.h).
uint16_t DiffStore[255];
int8_t DirStore[255];
uint8_t bitcnt[256];

// Bitboard masks (bitboard.h).
BITBOARD BB_a_file, BB_b_file, BB_c_file, BB_d_file;
BITBOARD BB_e_file, BB_f_file, BB_g_file, BB_h_file;
BITBOARD BB_File[8];
BITBOARD BB_rank1, BB_rank2, BB_rank3, BB_rank4;
BITBOARD BB_rank5, BB_rank6, BB_rank7, BB_rank8;
BITBOARD BB_Rank[8];
BITBOARD BB_abc_files, BB_abcd_files, BB_efgh_files, BB_fgh_files;
BITBOARD BB_abcdefg_files, BB_bcdefgh_files, BB_bcdefg_files;
BITBOARD BB_rank234, BB_rank2345, BB_rank567, BB_rank4567;
BITBOARD BB_WhiteOutpost;
BITBOARD BB_BlackOutpost;
BITBOARD BB_North[8];
BITBOARD BB_South[8];
BITBOARD BB_AdjacentFiles[8];

#include "engine/eval.h"
#include "engine/timectl.h"
#include "engine/ttable.h"
#include "platform/crt_rand.h"

// Puts the shared globals back to their start values, then calls the table, time, search and
// evaluation resets, and seeds the random generator with 1 each time.
void ResetCoreState() {
  PB = nullptr;
  enginestatus = ENGSTAT_NONE;
  xerror[0] = '\0';
  engine_hooks = {nullptr, nullptr, nullptr};
  search_calls = {nullptr, nullptr, nullptr};
  GameCnt = 0;
  current_ply = 0;
  gen_all_promotions = false;
  iteration = 1;
  TargetScore = 0;
  ResetTables();
  ResetTimeState();
  ResetSearchState();
  ResetEvalState();
  plat::CrtSrand(1);
}
