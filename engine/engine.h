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
