// The state lock and the main loop's start event.
// The two reader threads (GUI input and engine output) share the engine
// state, the games, the working board and the options. Each handles a whole
// line under the state lock, and waits for the other through the state
// condition variable, which releases the lock while waiting. Lock order:
// the state lock, then a send lock (engine or GUI), then the log lock.
#pragma once
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <mutex>

#include "platform/sync.h"

namespace tolvex {

extern std::mutex g_state_lock;
extern std::condition_variable g_state_cv;
using StateGuard = std::unique_lock<std::mutex>;

// Waits on the state condition variable until pred holds or ms have passed;
// the state lock (held in lk) is released meanwhile. Returns pred().
template <class Pred>
bool StateWait(StateGuard &lk, int ms, Pred pred) {
  return g_state_cv.wait_for(lk, std::chrono::milliseconds(ms < 0 ? 0 : ms), pred);
}
// Wakes every state waiter (after a change they may wait for).
inline void StateChanged() { g_state_cv.notify_all(); }

// The quit note: taken, before any lock, as soon as the GUI's "quit" has
// been read and as soon as a quit signal comes, and kept to the end. From
// then on no write to the GUI or to the engine waits for a reader that
// takes nothing: what it does not take at once is dropped, so that no write
// holds the end off (a thread that waits on a write holds the state lock).
void NoteQuit();
bool QuitNoted();
// A descriptor that poll() finds readable once the quit is noted.
int QuitNoteFd();

// The main loop's wait slots. Slot 0 holds the start event until the main
// loop has seen it signalled, then the engine-output reader's end; slot 1
// holds the GUI-input reader's end.
void CreateStartEvent();
// Signals the start event if it is still held; false when it is not.
bool SignalStartEvent();
// Set when "isready" could not start the engine: the adapter then ends with
// a failing exit status.
extern std::atomic<bool> g_engine_start_failed;
bool StartEventHeld();
// Empties slot 0 (the next wait of the main loop then fails).
void EmptyWaitSlot0();

// What the main loop found: which slot ended the wait and how.
enum WaitResult { WAIT_TIMEOUT, WAIT_START, WAIT_SLOT0, WAIT_SLOT1, WAIT_FAILED };
// Waits for slot 0 or slot 1 (slot 0 preferred), at most ms.
WaitResult WaitSlots(int ms);
// After the start event was seen: forgets it and puts ev (the engine-output
// reader's end, or nothing) in slot 0.
void CloseStartEvent(plat::Event *ev);
void SetWaitSlot1(plat::Event *ev);

}  // namespace tolvex
