// The end of a search: the final lines, the engine's move or the result of
// an analysis, and the continuations that queue the next request.
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"

namespace shell {

constexpr int RESIGN_MIN_PLY = 50;
constexpr int RESIGN_SCORE = -900;

// What the search delivered, taken as the finish call begins: the client may
// answer the finish lines with commands that rewrite the block (a book
// query) or change the game.
struct SearchResult {
  unsigned best;   // pv word 1
  unsigned reply;  // pv word 2, the expected reply
  int depth;
  int score;
  unsigned flags;  // result_flags
  int stop;        // how the search was stopped
  int status;      // searchstatus: what the search was for
};

// A continuation step: true when the finish call ends with it.
using ContinuationStep = bool (*)(const SearchResult& r);

static void SendHint(unsigned move) {
  CL_CreateMoveStrings(move, 0);
  Reply("hint %s %s", mvstr0, mvstr1);
}

// The engine's move after a game search; false when a command that answered
// its lines changed the game again (nothing more follows then).
static bool GameMove(const SearchResult& r) {
  if (hint_search) {
    hint_search = 0;
    if (r.best) SendHint(r.best);
  }
  const unsigned reply = r.depth > 1 ? r.reply : 0;
  CL_ClearBeyond();
  const unsigned before = position_gen;
  const bool played = ShellMakeMove(r.best);
  if (!played && position_gen != before) return false;
  if (!played) {
    // No move: nothing to ponder on.
    PB->ponder_move = 0;
  } else {
    PB->ponder_move = static_cast<uint16_t>(reply);
    if (Game->ply > RESIGN_MIN_PLY && r.score < RESIGN_SCORE) {
      Reply("resign");
      if (position_gen != before + 1) return false;
    }
  }
  if (self_play)
    QueueRequest(ENGCMD_THINK);
  else if (ponder)
    QueueRequest(ENGCMD_PONDER);
  return true;
}

// The result of an analysis is the hint; a hint analysis answers "get_hint".
static void AnalysisResult(const SearchResult& r) {
  PB->ponder_move = static_cast<uint16_t>(r.best);
  if (!hint_search) return;
  hint_search = 0;
  if (r.best) {
    SendHint(r.best);
  } else if (r.stop != STOP_ABORT) {
    // The analysis ended by itself without a move: once more. One that a
    // command stopped is not started again behind the client's back.
    RunOwnCommand("set_options analysis_mode 2");
    RunOwnCommand("set_options analysis_time 2");
    RunOwnCommand("begin_search");
    hint_search = 1;
  }
}

// Step 5: a multi-move analysis that ended starts counting afresh.
static bool ResetAnalysisCount(const SearchResult&) {
  acnt = 0;
  return false;
}

// The continuations after step 3, in their order.
static constexpr ContinuationStep continuation_steps[] = {
    ResetAnalysisCount,
};

void ShellFinishSearch() {
  const SearchResult r = {PB->pv[1], PB->pv[2],           PB->depth,  PB->score,
                          PB->result_flags, PB->stop, searchstatus};
  const unsigned gen = position_gen;

  // 1. The final lines.
  ReportEngineText();
  SendSolutionLine();
  ShellSendReport(1);
  Reply("idle");
  if (position_gen != gen) {
    // A command that answered those lines changed the game: the search's
    // move and continuations belong to a position that is gone.
    searchstatus = SEARCH_IDLE;
    return;
  }

  // 2. What the search was for.
  bool go_on = true;
  if (r.status == SEARCH_THINKING)
    go_on = GameMove(r);
  else if (r.status == SEARCH_ANALYZING)
    AnalysisResult(r);

  // 3. Nothing searches any more; the continuations.
  searchstatus = SEARCH_IDLE;
  if (!go_on) return;
  for (ContinuationStep step : continuation_steps)
    if (step(r)) return;
}

}  // namespace shell
