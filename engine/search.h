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
  int8_t passer_flags[2];   // per side: dangerous passed pawns (+16 on the seventh)
  int8_t misc_flags[2];
  uint8_t node_type;
  uint8_t moves_searched;   // legal moves searched so far at this ply
};

extern tPLY INFO[MAXPLY];

// Root search: the iteration now running (from 1) and the best score of the
// last completed iteration; the yield and the reports read both.
extern int iteration;
extern int TargetScore;
