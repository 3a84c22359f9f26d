// The end of a search: the final lines, the engine's move or the result of
// an analysis, and the continuations that queue the next request.
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"

namespace shell {

constexpr int RESIGN_MIN_PLY = 50;
constexpr int RESIGN_SCORE = -900;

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
  const int playing_both = self_play;
  const bool played = ShellMakeMove(r.best);
  if (!played && position_gen != before) return false;
  if (!played) {
    // No move: nothing to ponder on.
    PB->ponder_move = 0;
  } else {
    // The position change ends self-play when the game is over.
    if (playing_both && !self_play) {
      SendBatchEnd(JOB_SELF_PLAY);
      if (position_gen != before + 1) return false;
    }
    PB->ponder_move = static_cast<uint16_t>(reply);
    if (Game->ply > RESIGN_MIN_PLY && r.score < RESIGN_SCORE) {
      GameOverByResignation();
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
    StartHintSearch();
  }
}

// The search's result and the texts of its variation, from the searched
// position.
static SearchResult TakeResult() {
  const ParamBlock& pb = *PB;
  SearchResult r{};
  r.best = pb.pv[1];
  r.reply = pb.pv[2];
  r.depth = pb.depth;
  r.score = pb.score;
  r.flags = pb.result_flags;
  r.stop = pb.stop;
  r.status = searchstatus;
  r.search_time = pb.search_time;
  r.nodes = pb.nodes;
  r.learn_hits = pb.learn_hits;
  r.further = pb.ignore_moves[0] != 0;
  if (pb.stop != STOP_DISCARD && r.status != SEARCH_PONDERING) {
    CL_GetPVstring(pb.pv, r.pv_text, notation == NOTATION_COORD);
    CL_GetPVstring(pb.pv, r.pv_san, 0);
  }
  return r;
}

void ShellFinishSearch() {
  const SearchResult r = TakeResult();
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
    if (autoplay == AUTOPLAY_RUNNING) EndAutoplayRun();
    return;
  }
  // A command that answered them may also have stopped the search's job.
  const bool stopped = r.stop == STOP_ABORT || PB->stop == STOP_ABORT;

  // 2. What the search was for.
  bool go_on = true;
  if (r.status == SEARCH_THINKING)
    go_on = GameMove(r);
  else if (r.status == SEARCH_ANALYZING)
    AnalysisResult(r);
  const bool moved = r.status == SEARCH_THINKING && position_gen == gen + 1;

  // 3. Nothing searches any more; the log line.
  searchstatus = SEARCH_IDLE;
  if (!go_on) {
    if (autoplay == AUTOPLAY_RUNNING) EndAutoplayRun();
    return;
  }
  if (log_analysis) ShellLogAnalysis(1, &r);

  // 4, 5. Multi-move analysis.
  if (MultiMoveStep(r, stopped)) return;
  // 6. Game and PGN analysis.
  if (GameAnalysisStep(r)) return;
  // 7. The EPD suite.
  if (score_epd) ShellScoreEPD(&r);
  // 8. The autoplay run.
  if (autoplay == AUTOPLAY_RUNNING) AutoplayStep(r, moved);
}

}  // namespace shell
