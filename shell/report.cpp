// Reports of a running search ("report", "pv", the kibitz level), the
// evaluation lines after a static evaluation and the "solution" line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/replies.h"
#include "shell/shellint.h"

namespace shell {

constexpr double PV_LINE_AFTER = 2.0;  // seconds before "pv" lines are sent
// Kibitz levels: the least score for each level 7, 6, ..., 1, and the
// levels of Black's advantage, which follow White's.
constexpr int KIBITZ_THRESHOLD[7] = {699, 399, 249, 149, 74, 34, 0};
constexpr int KIBITZ_NOISE = 11;
constexpr int KIBITZ_SHALLOW_DEPTH = 2;
constexpr int KIBITZ_MATE_SCORE = 9000;
constexpr int KIBITZ_BLACK = 7;
constexpr int KEYMOVES_TRACKED = 4;
// Side to move in the block.
constexpr int WHITE_SIDE = 0, BLACK_SIDE = 1;

// What the last report and the last "pv" line showed.
static int last_iteration, last_depth, last_score, last_seconds;
static unsigned last_best;
static int last_pv_depth;
static unsigned last_pv_best;

void ResetReportMemory() {
  last_iteration = last_depth = last_score = last_seconds = -1;
  last_best = 0;
  last_pv_depth = -1;
  last_pv_best = 0;
}

static int MoveMarker() {
  const unsigned flags = PB->result_flags;
  if (flags & RF_FAILLOW) return REPORT_MVN_FAIL_LOW;
  if (flags & (RF_FAILHIGH | RF_RESEARCH)) return REPORT_MVN_FAIL_HIGH;
  return PB->move_number;
}

// The variation of the block as text, from the searched position: while
// pondering, the position after the ponder move, which the game library
// makes on the board alone (a full record has no room for it).
static void VariationText(char* out, int coordinate) {
  CL_GetPVstring(PB->pv, out, coordinate, searchstatus == SEARCH_PONDERING ? PB->ponder_move : 0);
}

void ShellSendReport(int final_report) {
  // 1. During a search the hint is the engine's current choice.
  if (searchstatus == SEARCH_THINKING || searchstatus == SEARCH_ANALYZING) PB->ponder_move = PB->pv[1];

  // 2. Between final reports, only while a search runs unstopped and the client is verbose.
  if (!final_report && !(PB->stop == STOP_NONE && verbose && PB->engine_command != ENGCMD_NONE)) return;

  // 3. The variation.
  char text[CL_PV_TEXT_SIZE] = "";
  if (PB->stop != STOP_DISCARD) VariationText(text, notation == NOTATION_COORD);
  std::memcpy(pv_str, text, sizeof pv_str);

  // 4-6. The report line.
  const ParamBlock& pb = *PB;
  Reply("report ce %d; se %d; it %d; acd %d; acs %2.1f; mvn %d; mvc %d; acn %lld; acq %ld; ace %ld; achp %ld; "
        "ach %ld; acl %ld; acttf %d; pv %s;",
        ShellCodeScore(pb.score), pb.eval, final_report ? REPORT_FINAL : pb.search_iteration, pb.depth, pb.search_time,
        MoveMarker(), pb.move_total, static_cast<long long>(pb.nodes), static_cast<long>(pb.qnodes),
        static_cast<long>(pb.evals), static_cast<long>(pb.hash_probes), static_cast<long>(pb.hash_hits),
        static_cast<long>(pb.learn_hits), pb.hash_fill, text);
}

void ShellSendPV(int force) {
  if (!force && PB->depth == last_pv_depth && PB->pv[1] == last_pv_best) return;
  last_pv_depth = PB->depth;
  last_pv_best = PB->pv[1];
  std::string line = "pv ";
  if (searchstatus == SEARCH_PONDERING && PB->ponder_move) {
    CL_CreateMoveStrings(PB->ponder_move, 0);
    line += mvstr1;
    line += ' ';
  }
  char text[CL_PV_TEXT_SIZE];
  VariationText(text, 1);
  line += text;
  ReplyText(line.c_str());
}

static int KibitzLevel() {
  const int score = PB->score;
  const int s = std::abs(score);
  if (Game->ply <= 0 || s <= KIBITZ_NOISE || (PB->depth <= KIBITZ_SHALLOW_DEPTH && s <= KIBITZ_MATE_SCORE))
    return 0;
  int level = 1;
  for (int i = 0; i < 7; i++) {
    if (s > KIBITZ_THRESHOLD[i]) {
      level = 7 - i;
      break;
    }
  }
  if ((score > 0 && PB->side == BLACK_SIDE) || (score < 0 && PB->side == WHITE_SIDE)) level += KIBITZ_BLACK;
  return level;
}

void ResetSolution() {
  solution_time = NO_SOLUTION_TIME;
  solution_nodes = 0;
  solution_depth = solution_score = 0;
}

void TrackSolution(unsigned best, double time, int64_t nodes, int depth, int score) {
  // An empty key entry and a search without a move never match.
  bool key = false;
  for (int i = 0; i < KEYMOVES_TRACKED; i++)
    if (best && keymove[i] == best) key = true;
  if (!key) {
    ResetSolution();
  } else if (time < solution_time) {
    solution_time = time;
    solution_nodes = nodes;
    solution_depth = depth;
    solution_score = score;
  }
}

void ReportStep() {
  // 1. Due when the engine reported, or when what the report shows changed.
  const int seconds = static_cast<int>(PB->search_time);
  if (!report_flag && PB->search_iteration == last_iteration && PB->depth == last_depth &&
      PB->pv[1] == last_best && PB->score == last_score && seconds == last_seconds)
    return;

  // 2-5. A command that answers a line with a new position ends the step.
  const unsigned gen = position_gen;
  last_iteration = PB->search_iteration;
  last_depth = PB->depth;
  last_best = PB->pv[1];
  last_score = PB->score;
  ShellSendReport(0);
  if (position_gen != gen) return;
  if (send_pv && PB->search_time > PV_LINE_AFTER) ShellSendPV(0);
  if (position_gen != gen) return;
  if (searchstatus != SEARCH_PONDERING) kibitz = KibitzLevel();
  last_seconds = seconds;

  // 6. The solution of a scored EPD position.
  if (score_epd) TrackSolution(PB->pv[1], PB->search_time, PB->nodes, PB->depth, PB->score);
}

// The evaluation lines of the last evaluation, and the position they belong
// to: a client that turns the lines on while a search runs, which may run
// for long, is sent those of the position it has from here at once.
static std::string kept_info, kept_values;
static bool kept_held;
static unsigned kept_gen;

void NoteEvaluation() {
  const ParamBlock& pb = *PB;
  char info[512];
  std::snprintf(info, sizeof info,
                "info eval %d; wmtl %d; bmtl %d; wpawns %d; bpawns %d; wknights %d; bknights %d; wbishops %d; "
                "bbishops %d; wrooks %d; brooks %d; wqueens %d; bqueens %d; wking %d; bking %d;",
                pb.eval, pb.mtl[0], pb.mtl[1], pb.pawns[0], pb.pawns[1], pb.knights[0], pb.knights[1], pb.bishops[0],
                pb.bishops[1], pb.rooks[0], pb.rooks[1], pb.queens[0], pb.queens[1], pb.kings[0], pb.kings[1]);
  kept_info = info;
  kept_values = "piece_values";
  char entry[16];
  for (int rank = 0; rank < 8; rank++) {
    for (int file = 0; file < 8; file++) {
      const int sq = rank * 16 + file;
      if (!Game->board[sq])
        std::strcpy(entry, " -");
      else
        std::snprintf(entry, sizeof entry, " %d", pb.square_eval[sq]);
      kept_values += entry;
    }
  }
  kept_held = true;
  kept_gen = position_gen;
  if (eval_info) SendKeptEvaluation();
}

bool SendKeptEvaluation() {
  if (!kept_held || kept_gen != position_gen) return false;
  // A command sent in answer to the first line may change the position.
  const unsigned gen = position_gen;
  ReplyText(kept_info.c_str());
  if (position_gen == gen) ReplyText(kept_values.c_str());
  return true;
}

void ForgetEvaluation() { kept_held = false; }

void SendSolutionLine() {
  Reply("solution %0.1f %lld\n", solution_time, static_cast<long long>(solution_nodes));
}

}  // namespace shell
