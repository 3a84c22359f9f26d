// Time targets of a search: how long the next search may run, and the poll
// interval test of deliverables that poll by wall-clock time.
#pragma once

// Seconds. TargetTime is the time the search should use, MaxTime the hard
// limit, ExtraTime the time granted on top of TargetTime after a score drop or
// a fail, PonderTime the time already spent pondering on this position.
extern double TargetTime;
extern double MaxTime;
extern double ExtraTime;
extern double PonderTime;

// Milliseconds between two answers of 1 from EngineTick; the deliverable that
// polls with it sets its own value.
extern int EngineTickInterval;

// Sets TargetTime, MaxTime and PB->target_time from the time control, the
// clocks and the engine status; called once before each search.
void CalcTargetTime();
// Clears the time targets and puts the tick interval back to its default.
void ResetTimeState();

// 1 when at least EngineTickInterval milliseconds have passed since it last
// answered 1 (the first call answers 1), else 0.
int EngineTick();
