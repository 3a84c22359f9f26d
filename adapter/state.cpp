#include "adapter/state.h"

#include <fcntl.h>
#include <unistd.h>

namespace tolvex {

std::mutex g_state_lock;
std::condition_variable g_state_cv;

// The quit note: the flag, and a pipe whose read end turns readable when it
// is set (its write end takes one byte, and nothing ever reads it).
static std::atomic<bool> quit_noted{false};
static int quit_pipe[2] = {-1, -1};
static std::once_flag quit_pipe_made;

static void MakeQuitPipe() {
  if (pipe2(quit_pipe, O_CLOEXEC | O_NONBLOCK) != 0) quit_pipe[0] = quit_pipe[1] = -1;
}

void NoteQuit() {
  std::call_once(quit_pipe_made, MakeQuitPipe);
  if (quit_noted.exchange(true) || quit_pipe[1] < 0) return;
  const char byte = 1;
  ssize_t ignored = write(quit_pipe[1], &byte, 1);
  (void)ignored;
}

bool QuitNoted() { return quit_noted.load(); }

int QuitNoteFd() {
  std::call_once(quit_pipe_made, MakeQuitPipe);
  return quit_pipe[0];
}

// Slots, under slot_lock. slots_changed wakes the main loop when a slot is
// replaced while it waits.
static std::mutex slot_lock;
static plat::Event *start_event = nullptr;
static plat::Event *slot0 = nullptr;
static plat::Event *slot1 = nullptr;
static plat::Event slots_changed(false, false);

void CreateStartEvent() {
  std::lock_guard<std::mutex> g(slot_lock);
  if (!start_event) start_event = new plat::Event(false, false);
  slot0 = start_event;
}

std::atomic<bool> g_engine_start_failed{false};

bool SignalStartEvent() {
  std::lock_guard<std::mutex> g(slot_lock);
  if (!start_event) return false;
  start_event->Set();
  return true;
}

bool StartEventHeld() {
  std::lock_guard<std::mutex> g(slot_lock);
  return start_event != nullptr;
}

void EmptyWaitSlot0() {
  {
    std::lock_guard<std::mutex> g(slot_lock);
    slot0 = nullptr;
  }
  slots_changed.Set();
}

void CloseStartEvent(plat::Event *ev) {
  std::lock_guard<std::mutex> g(slot_lock);
  delete start_event;
  start_event = nullptr;
  slot0 = ev;
}

void SetWaitSlot1(plat::Event *ev) {
  {
    std::lock_guard<std::mutex> g(slot_lock);
    slot1 = ev;
  }
  slots_changed.Set();
}

WaitResult WaitSlots(int ms) {
  for (;;) {
    plat::Event *events[3];
    {
      std::lock_guard<std::mutex> g(slot_lock);
      // A wait on an empty slot fails at once.
      if (!slot0 || !slot1) return WAIT_FAILED;
      events[0] = slot0;
      events[1] = slot1;
      events[2] = &slots_changed;
    }
    int r = plat::Event::WaitAny(events, 3, ms);
    if (r < 0) return WAIT_TIMEOUT;
    if (r == 2) continue;
    std::lock_guard<std::mutex> g(slot_lock);
    if (r == 0) {
      if (events[0] != slot0) continue;
      return slot0 == start_event ? WAIT_START : WAIT_SLOT0;
    }
    return WAIT_SLOT1;
  }
}

}  // namespace tolvex
