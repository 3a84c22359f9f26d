// Transposition tables (one per side to move), the learn table that carries
// results from game to game, and its two file forms.
#pragma once
#include <cstdint>

// Bits of tHASH::flags.
enum {
  TT_EXACT = 1,
  TT_LOWER = 2,    // score >= beta
  TT_UPPER = 4,    // score <= alpha
  TT_LEARNED = 8,  // entry of the learn table
};

// One table entry; also the 16-byte record of the raw learn file, whose
// fields are written one by one, little-endian, in this order.
struct tHASH {
  int16_t score;   // side to move's view
  uint16_t move;   // best move word, 0 none
  int8_t depth;    // draft of the stored search
  uint8_t flags;   // TT_* bits
  int16_t age;     // ttage when stored
  uint32_t key1;   // hashbd1 of the position
  uint32_t key2;   // hashbd2 of the position
};
static_assert(sizeof(tHASH) == 16, "tHASH is the 16-byte learn file record");

constexpr int TT_EMPTY_SCORE = -11000;  // score word 0xD508 of an empty entry
constexpr int TT_EMPTY_DEPTH = -20;
constexpr int TT_BUCKET = 4;            // entries searched from a bucket's start
constexpr int LTABLE_ENTRIES = 8192;
constexpr int LEARN_RECORD_BYTES = 16;
constexpr long LEARN_FILE_BYTES = long(LTABLE_ENTRIES) * LEARN_RECORD_BYTES;
constexpr const char* LEARN_FILE_NAME = "velmor.lrn";

// Side tables (White to move, Black to move); hashtable is indexed by side.
extern tHASH* wtable;
extern tHASH* btable;
extern tHASH* hashtable[2];
extern uint32_t ttblsz;  // buckets per side table
extern tHASH* ltable;
extern int ltblsz;       // learn entries
extern int64_t ttcnt;    // transposition entries filled since the last clear
extern int lflag;        // the learn table changed since it was loaded
extern int ttage;        // search counter stored as the age of new entries
// Probes, transposition hits and learn hits of the current search.
extern int64_t HashProbes;
extern int64_t HashCnt;
extern int64_t LearnCnt;

// Builds the key tables (first call of the run only), allocates and empties
// both side tables and the learn table, and loads the learn table.
// 1, or 0 when an allocation failed.
int InitTTable();
void KillTTable();
// Frees the tables and clears their counters and the learn-file state.
void ResetTables();
// Empties both side tables (not the learn table).
void ClearTTable();
// PB->hash_fill = percentage of filled entries of both tables.
void CheckTTable();
void StoreInTTable(int side, int score, int depth, int alpha, int beta, int move);
// The learn or transposition entry of the current position with side to
// move, or null.
tHASH* ProbeTTable(int side);
// Starts loading the bucket of the current position into the cache; a hint
// only, nothing is read or changed.
void PrefetchTTable(int side);
void StoreInLTable(int side, int score, int depth, int alpha, int beta, int move);
// Saves the learn table to the raw learn file in LEARN_FILE mode, when it
// changed. 1 saved, 0 nothing to save, -1 the file could not be written, or
// the file there was refused at loading (the old file is then left as it was
// and xerror says why).
int StoreLearnTable();
// Fills the learn table from the raw learn file or the EPD learn file. The
// number of entries stored, 0 when there is no file, -1 when a raw learn file
// has the wrong size or cannot be read (the table is then left unchanged,
// xerror says so, and the file is not saved over).
int LoadLearnTable();
// Removes the temporaries of learn file saves ("velmor.lrn.<pid>.<n>.tmp")
// in the current folder whose process no longer runs; InitTTable does this.
void RemoveStaleLearnTemporaries();
// True after a raw learn file was refused by the last load.
bool LearnFileRefused();
// The learn step after a search of a deliverable that raised learn_flag.
void LearnPosition();
