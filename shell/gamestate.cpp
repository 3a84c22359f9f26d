// Changes of the game: a new game, a move with its clock charge, and the
// announcement of every new position; the search clock and the clock line.
#include <cstdint>
#include <cstring>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "platform/clock.h"
#include "shell/shellint.h"

namespace shell {

// A tournament control of 150 moves means 50 moves and no later period.
constexpr int SINGLE_PERIOD_MOVES = 150;
constexpr int SINGLE_PERIOD_CONTROL = 50;

// The search clock: the time since the restart less what searches left out.
static void SetElapsed() {
  const int64_t run = wall_ms - dropped_ms;
  PB->elapsed_ms = static_cast<int32_t>(run);
  PB->elapsed = static_cast<double>(run) / 1000.0;
}

void RestartSearchClock() {
  t0 = plat::NowMs();
  wall_ms = held_ms = dropped_ms = 0;
  SetElapsed();
  pause_time = 0.0;
  p = 0.0;
}

static bool Timed(const tTIMECONTROL& tc) { return tc.mode == TC_TOURNAMENT || tc.mode == TC_GAME; }

// A clock of a timed game that has run out: the game is over on time.
static bool ClockRanOut() {
  const tTIMECONTROL& tc = *TimeControl;
  return Timed(tc) && (tc.clock[0] <= 0.0 || tc.clock[1] <= 0.0);
}

// An analysis of a game or of a file is no game: its clocks stand, and the
// game's moves it steps through are charged nothing.
static bool BatchAnalysis() { return analyze_game || analyze_pgn || score_epd; }

bool ClockRuns() { return !pause_clock && !game_over && !BatchAnalysis() && !ClockRanOut(); }


void UpdateClock() {
  int64_t ms = plat::NowMs() - t0;
  if (ms > INT32_MAX) ms = INT32_MAX;
  if (ms < 0) ms = 0;
  // Time that "pause_clock" holds is kept apart as well, for the next search
  // to leave out (DropHeldTime).
  if (pause_clock && ms > wall_ms) held_ms += ms - wall_ms;
  wall_ms = ms;
  SetElapsed();
  if (!ClockRuns()) pause_time += PB->elapsed - p;
  p = PB->elapsed;
  // The side to move's flag falls when its time is used up: its clock holds
  // 0 from then on, and no clock runs any more.
  tTIMECONTROL& tc = *TimeControl;
  const int side = Game->side & 1;
  if (ClockRuns() && Timed(tc) && Game->ply > 0 && tc.clock[side] - (PB->elapsed - pause_time) <= 0.0)
    tc.clock[side] = 0.0;
}

void DropHeldTime() {
  UpdateClock();
  if (held_ms <= 0) return;
  dropped_ms += held_ms;
  // The held time is in the pause time too, which the clock line and the
  // charge leave out: both stay as they were.
  const double held = static_cast<double>(held_ms) / 1000.0;
  pause_time = pause_time > held ? pause_time - held : 0.0;
  held_ms = 0;
  SetElapsed();
  p = PB->elapsed;
}

void GameOverByResignation() {
  UpdateClock();
  game_over = 1;
}

void SendClockLine() {
  const tTIMECONTROL& tc = *TimeControl;
  double shown[2] = {tc.clock[0], tc.clock[1]};
  const bool timed = Timed(tc);
  // The clock shown is the clock the move will be charged: in a timed game
  // the side to move's runs while the engine analyses for a player as while
  // it searches. An analysis of a game or of a file is no game: its clocks
  // stand, as do the untimed levels' while analysing.
  const bool runs = searchstatus != SEARCH_ANALYZING || (timed && !BatchAnalysis());
  if (runs && Game->ply > 0) {
    const double d = PB->elapsed - pause_time;
    const int side = Game->side & 1;
    if (timed)
      shown[side] -= d;
    else
      shown[side] += d;
  }
  for (double& c : shown)
    if (c < 0.0) c = 0.0;
  Reply("clock %f %f", shown[0], shown[1]);
}

void ShellStartNewGame() {
  PB->nodes = 0;
  PB->score = 0;
  PB->pv[1] = 0;
  PB->result_flags = 0;
  // A new game starts with no comment: the game library leaves the one
  // before the first move to its caller.
  CL_SetComment(0, nullptr);
  CL_InitGame(CL_STARTPOS, 15, -1);
  tTIMECONTROL& tc = *TimeControl;
  if (Timed(tc)) {
    tc.clock[0] = tc.clock[1] = tc.seconds;
    if (tc.mode == TC_GAME) tc.moves = 1;
    tc.depth = NO_DEPTH_LIMIT;
    tc.nodes = NO_NODE_LIMIT;
  }
  std::strcpy(pgn_header.Title, "?");
  std::strcpy(pgn_header.Event, "?");
  std::strcpy(pgn_header.Site, "?");
  std::strcpy(pgn_header.Date, "?");
  std::strcpy(pgn_header.Round, "?");
  pgn_header.White[0] = '\0';
  pgn_header.Black[0] = '\0';
  std::strcpy(pgn_header.Result, "*");
  pv_str[0] = '\0';
}

// Moves until the next time control, for the position at ply.
static int MovesToGo(int ply) {
  const int m = TimeControl->moves > 0 ? TimeControl->moves : 1;
  const int n = ply / 2;
  if (m == SINGLE_PERIOD_MOVES) return SINGLE_PERIOD_CONTROL - n;
  const int control = (n / m + 1) * m;  // the first multiple of m from n + 1 on
  return control - n;
}

bool ShellNewPosition(int announce) {
  const unsigned gen = ++position_gen;

  // 1, 2. The running search's result belongs to the old position.
  PB->pv[0] = PB->pv[1] = 0;
  StopSearch(STOP_DISCARD);
  PB->ponder_move = 0;
  // A multi-move run and the solution of a test position end here.
  PB->ignore_moves[0] = 0;
  acnt = 0;
  ResetSolution();
  searchstatus = SEARCH_IDLE;
  // A hint asked for belongs to the old position: the search that was to
  // answer it is dropped, and a later search must not answer it.
  hint_search = 0;
  // A request that waits was asked for the old position; the new one is
  // evaluated before any search of it starts.
  DropRequest();
  QueueRequest(ENGCMD_EVAL);

  // 3, 4. The clock, the moves to go.
  RestartSearchClock();
  TimeControl->moves_to_go[0] = TimeControl->moves_to_go[1] = MovesToGo(Game->ply);

  // 5, 6. The state of the game: a finished game's clocks stand.
  boardstatus = CL_GameState();
  if (boardstatus != BOARD_PLAY) animate = self_play = 0;
  game_over = boardstatus != BOARD_PLAY;

  // 7, 8. The announcement; a nested command that answered it with a
  // position of its own has announced that one already.
  CL_GetPosition(epd_string);
  Reply("position %s", epd_string);
  if (position_gen != gen) return false;
  Reply("ply %d", Game->ply);
  if (position_gen != gen) return false;
  if (announce == 1) {
    if (boardstatus == BOARD_DRAW) Reply("draw");
    if (boardstatus == BOARD_STALEMATE) Reply("stalemate");
    if (boardstatus == BOARD_CHECKMATE) Reply("checkmate");
    if (position_gen != gen) return false;
  }

  // 9, 10. A draw is said once; play may go on.
  if (boardstatus == BOARD_DRAW) boardstatus = BOARD_PLAY;
  if (Game->ply >= MAX_GAME_PLY || !Game->moves[Game->ply]) animate = 0;
  if (Game->ply <= 0) kibitz = 0;
  return true;
}

bool RefuseFullRecord() {
  if (Game->ply < MAX_GAME_PLY - 1) return false;
  ReplyError("The game record is full (%d moves): no further move can be played", MAX_GAME_PLY - 1);
  return true;
}

bool ShellMakeMove(unsigned move) {
  // 1, 2. No move, no animation; a move the record refuses is said when the record is full.
  if (!move) {
    animate = 0;
    return false;
  }
  const int mtg_black = TimeControl->moves_to_go[1];
  if (CL_PerformMove(move) != 0) {
    RefuseFullRecord();
    return false;
  }

  // 3. The clock of the side that moved. One whose time ran out keeps 0:
  // the game is over on time, and nothing is added to either clock.
  tTIMECONTROL& tc = *TimeControl;
  const int mover = Game->side ^ 1;
  if (Timed(tc)) {
    const double charge = Game->ply == 1 ? 0.0 : tc.operator_time + PB->elapsed - pause_time;
    if (tc.clock[mover] <= 0.0 || tc.clock[mover] - charge <= 0.0) {
      tc.clock[mover] = 0.0;
    } else {
      tc.clock[mover] -= charge;
      if (tc.increment > 0) tc.clock[mover] += tc.increment;
    }
    if (tc.mode == TC_TOURNAMENT && mover == 1 && mtg_black == 1 && !ClockRanOut()) {
      tc.clock[0] += tc.seconds;
      tc.clock[1] += tc.seconds;
      tc.depth = NO_DEPTH_LIMIT;
      tc.nodes = NO_NODE_LIMIT;
    }
  } else {
    tc.clock[0] = tc.clock[1] = 0.0;
  }

  // 4, 5. The move line.
  const int ply = Game->ply;
  CL_CreateMoveStrings(Game->moves[ply - 1], Game->move_info[ply - 1]);
  const unsigned gen = position_gen;
  Reply("move %d%s %s", (ply + 1) / 2, mover == 0 ? "." : "...", notation == NOTATION_XBOARD ? mvstr1 : mvstr0);

  // 6. The new position, unless a command run meanwhile announced one.
  return position_gen == gen && ShellNewPosition(1);
}

}  // namespace shell
