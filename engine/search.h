// The node search: the per-ply record and its array.
#pragma once
#include <cstdint>

#include "engine/velmor.h"

constexpr int MAXPLY = 60;  // per-ply records; the root is ply 1

// Per-ply search record. INFO[0] stands for the position before the root.
struct tPLY {
  tNODE* list;         // start of this ply's move list in Tree
  int16_t side;        // side to move at this ply
  int16_t depth;       // remaining depth after extensions
  int16_t alpha;       // window on entry
  int16_t beta;
  int16_t eval;        // static evaluation of the node
  int16_t eval_part;   // positional part handed down by the evaluation
  int16_t move_score;  // ordering score of the move being searched
  int16_t xtend;       // fractional extension along the path, 1/100 ply
  uint16_t mv;         // move made at this ply (0 the null move)
  uint16_t hashmv;     // transposition-table move of the node
  uint16_t iidmv;      // best move of the internal-deepening search
  uint16_t killer1;
  uint16_t killer2;
  uint16_t check_killer;    // killer for nodes in check
  uint16_t ext_flags;       // extension reasons of the node
  int16_t eval_terms[2];    // passed-pawn score of White and Black
  int8_t king_flags[2];     // per side: pieces found threatened
  int8_t passer_flags[2];   // per side: dangerous passed pawns (PASSER_ON_SEVENTH below)
  int8_t misc_flags[2];
  uint8_t node_type;
  uint8_t moves_searched;   // legal moves searched so far at this ply
};

extern tPLY INFO[MAXPLY];

// tPLY::passer_flags: the low four bits count dangerous passed pawns; a bit
// above them marks one on the seventh rank that can reach the last.
constexpr int PASSER_ON_SEVENTH = 16;
constexpr int PASSER_ON_SEVENTH_BITS = 0xF0;

// Node types of tPLY::node_type.
enum {
  NODE_PV = 1,        // principal-variation node
  NODE_CUT = 2,       // zero-window node (2 and 3 alternate)
  NODE_ALL = 3,
  NODE_QCHILD = 4,    // child of the quiescence search
  NODE_NULLCHILD = 5  // child of a null move
};

// Extension reasons, in tPLY::ext_flags and the flag word of Search.
enum {
  EXT_CHECK = 1,        // the side to move is in check
  EXT_CAPTURE = 2,      // the last move captured
  EXT_EVAL_THREAT = 4,  // the evaluation of this node reported a threat
  EXT_MOVE_THREAT = 8,  // the last move threatens something
  EXT_KING_THREAT = 16, // several pieces threatened, queen contact, or a null move failed badly
  EXT_PASSER = 32,      // the opponent has a dangerous passed pawn
  EXT_PAWN7TH = 64,     // the last move took a pawn to its seventh rank
};

constexpr int HISTORY_SIZE = 896;     // 128 * piece type + to + 8 * side
constexpr int HISTORY_MAX = 14900;    // an update beyond this halves the table
constexpr int HISTORY_SCORES = 15000; // entries of HistoryScore

// Search state (search.cpp).
extern int HistoryTable[HISTORY_SIZE];
extern uint8_t HistoryScore[HISTORY_SCORES];  // sqrt(i) / 2: history counter to ordering score
extern int drawscore[2];        // score of a draw for each side to move
extern int repetitions;         // earlier occurrences found by the last repetition test
extern int useNMP, useLMR, useRazor;
extern int iid_flag, null_flag, lmr_flag;
extern int RootPieces;          // kings plus pieces of both sides at the root
extern tNODE* MaxTreePnt;       // the node search generates no list beyond this entry
extern int node_opp[6];         // node type of a full-window child
extern int iteration;           // iteration now running, from 1
extern int TargetScore;         // best score of the last completed iteration
extern uint16_t PrVar[MAXPLY];  // [1] the best root move, [2..] its line, 0-terminated
extern int64_t QNodeCount;      // quiescence nodes of this search (64-bit; PB keeps a 32-bit copy)

// Quiescence search of a node whose depth has run out (depth <= 0, or up to
// 2 from razoring); e is the node's static evaluation.
int Q_Search(int side, int ply, int depth, int alpha, int beta, int e, int in_check, uint16_t* pv);
// Gives the entries of INFO[ply].list their ordering scores. Returns the
// number of entries, or in check the number of legal moves.
int prescore(int side, int ply, int in_check);
// Node search below the root; pv receives the best line from index ply on.
int Search(int side, int ply, int depth, int alpha, int beta, int type, uint16_t* pv);
// The move loop of Search: principal-variation search over all moves.
int FW_Search(int side, int ply, int depth, int alpha, int beta, int in_check, int type, uint16_t* pv);

// Prepares a fresh search of the engine position.
void InitSearch();
// Clears what one search leaves for the next: history, counters, the best
// line and the switches taken from the parameter block.
void ResetSearchState();
// Iterative deepening at the root; the result is in PB and the first root
// entry, and PB->stop is non-zero on return.
void SelectMove();
