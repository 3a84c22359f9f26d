// A minimal front-end for the developer tool, the tests and the benchmarks:
// runs think requests through the engine loop with hooks of its own, the way
// a real front-end does (position and settings in the parameter block,
// elapsed time kept in the notifications).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/velmor.h"

// Limits of one search; the first one set applies.
struct SearchLimits {
  int depth = 0;          // iterations (TC_FIXED_DEPTH)
  uint32_t nodes = 0;     // nodes (TC_FIXED_NODES)
  double seconds = 0;     // seconds (TC_FIXED_TIME)
};

struct SearchJob {
  std::string fen;                   // at least four fields, or "startpos"
  SearchLimits limits;
  std::vector<uint16_t> ignore;      // root moves left out (at most 20)
};

struct SearchOutcome {
  bool ok = false;
  std::string error;       // when the position was refused
  unsigned move = 0;       // PB->pv[1]
  int score = 0;
  int depth = 0;
  int64_t nodes = 0;
  int64_t qnodes = 0;
  int64_t evals = 0;
  double seconds = 0;      // wall-clock time of the root search (set-up not counted)
  double cpu_seconds = 0;  // processor time of the root search
};

// Fills a zero-filled parameter block with the settings of a console user:
// piece values 100 340 340 540 1060, weights 100, every search switch on,
// the extensions of the console defaults and a table of ttable_bytes.
void SetToolDefaults(ParamBlock* pb, int32_t ttable_bytes);

// Writes the engine board (as LoadPosition left it) into the block's game
// position with no game moves, the way a front-end copies its game record.
void PositionToBlock(ParamBlock* pb);

// Called at the end of each completed iteration (and at new best moves when
// asked) with the block of the running search.
using IterationFn = void (*)(const ParamBlock& pb, void* ctx);

// Runs the jobs one after the other in one engine session (initialise,
// think requests, quit). PB points at pb for the duration. The table is
// cleared before every job that starts from a position without game moves.
std::vector<SearchOutcome> RunSearches(ParamBlock* pb, const std::vector<SearchJob>& jobs,
                                       IterationFn on_iteration = nullptr, void* ctx = nullptr);
