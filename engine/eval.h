// Static evaluation: the driver (game stage, special endings, passed pawns,
// lazy margin, draw scaling) and the positional terms (pawns, pieces, king
// safety, development, threats) scored from attack maps built on the spot.
#pragma once
#include <cstdint>

#include "engine/search.h"

// Piece values and weights, set by InitializeEval from the parameter block
// (value[] and valueP belong to the board module).
extern int valueN, valueB, valueR, valueQ, valueK;
extern int winning_mtl;  // a lead in non-pawn material that counts as winning
extern int KingSafetyWeight, PassedPawnWeight;
// Full evaluations (calls of ScorePosition), 64-bit since long analyses pass
// 2^31; the parameter block's 32-bit evals field holds it up to its largest value.
extern int64_t EvalCount;
// Index: king-danger index 0-29 (room for 32); the opening penalty.
extern int KDNGR[32];
// Index: 0x88 square; 1 on dark squares (a1 is dark).
extern uint8_t ltdk[128];
// Index: ply; the lazy margin handed from parent to child.
extern int LazyEvalMargin[MAXPLY];

// Bit of tPLY::ext_flags that the evaluation sets when the side to move has
// an undefended square next to its king attacked by a queen and another man.
constexpr uint16_t EXT_QUEEN_CONTACT = 1 << 4;

int evaluate(int side, int ply, int depth, int alpha, int beta);
// Puts the piece values, weights and the evaluation counter back to their
// values at program start.
void ResetEvalState();
int AdjustScore(int side, int score);
int ScoreKRPKR(int side);
int ScoreKMPKM(int side);
void InitializeEval();

int ScorePosition();
int ScorePassedPawn(int side, int square);

// What decided the last root evaluation.
enum {
  EVAL_FULL = 0,     // the positional terms
  EVAL_LAZY,         // the lazy estimate
  EVAL_BARE_KINGS,
  EVAL_KPK,
  EVAL_KRPKR,
  EVAL_KMPKM,
  EVAL_LONE_MINORS,  // a single minor or two knights, no pawns
  EVAL_KBNK,
  EVAL_PAWNLESS,
};

// Term groups of the positional score, kept per side as opening and ending sums.
enum {
  TERM_PAWNS,
  TERM_KNIGHTS,
  TERM_BISHOPS,
  TERM_ROOKS,
  TERM_QUEENS,
  TERM_KING,
  TERM_DEVELOPMENT,
  TERM_COUNT,
};

// Breakdown of the last root evaluation (ply 1), for the developer tool.
// Everything but material and score is from each side's own point of view.
struct tEVALTRACE {
  int decided_by;                 // EVAL_*
  int stage;                      // 0 (all pieces) .. 56 (no pieces)
  int opening[TERM_COUNT][2];     // unblended sums of the positional terms
  int ending[TERM_COUNT][2];
  int passed[2];                  // passed-pawn scores, blended (eval_terms)
  int bishop_pair[2];
  int threats[2];                 // threatened pieces
  int king_index[2];              // king-danger index
  int positional;                 // positional part for the side to move
  int material;                   // material for the side to move, with the tempo
  int score;                      // the result
};
extern tEVALTRACE evtrace;
