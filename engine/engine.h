// The engine loop module: the search's calls to the front-end (yield and
// report) and the engine loop itself.
#pragma once
#include <cstdint>

#include "engine/velmor.h"

// The poll of a running search: gives the front-end its notification and
// raises PB->stop when the node or time budget is spent.
void EngineYield();
// The report of the root search: copies the best line and the counters into
// PB, sets the extra time and notifies the front-end. pv holds the moves from
// entry 1 on, 0-terminated.
void EngineUpdateInfo(tNODE* best, uint16_t* pv);

// History index of the searched position (GameCnt after Synch).
extern int start_ply;

// Raises the stop of the running search to how (a STOP_* value). A stop is
// only ever raised, never lowered, so that a discarded search cannot be
// turned back into one whose move is played.
void StopSearch(int how);

// The engine's main loop: takes the requests that the front-end posts in
// PB->engine_command until the quit request (or a failed initialisation).
void EngineProc();

// Builds the engine board of PB's game position. Returns 1, or 0 when PB
// holds a position the engine cannot hold (the reason is then in xerror and
// the engine board is left as it was or at a legal earlier position).
int Synch();

// When the engine is ready: the game position's evaluation and material into
// PB->eval and PB->mtl. No hook is called.
void Query();

// The table entry of the engine position with PB->side to move: score, depth,
// bound (1 exact, 2 lower, 3 upper) and its move as four characters ("null"
// for the null move); 0, 0, 0 and "NONE" without an entry. move needs room
// for 5 characters.
void GetHashInfo(int* score, int* depth, int* bound, char* move);

// The search trace file "trace": ply -1 opens it, -2 closes it; any other
// call writes one node (move, its ply, depth + 1) when PB->trace is on.
void TraceMove(int move, int ply, int val);
