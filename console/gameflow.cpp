// velmorx game flow: the copy of the game into the parameter block, moves
// with their clock charge and announcement, the end of the game, the finish
// hook with the resign rule and pondering, EPD suites and game analysis.
#include <cstdlib>
#include <cstring>

#include "console/text.h"
#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/position.h"
#include "engine/velmor.h"

int boardstatus = BOARD_PLAY;
int best_score = 0;
int resign_count = 0;
int position_count = 0;
int epd_cnt = 0;
double solution_time = 9999.0;
double engine_clock_report = -1;
double opponent_clock_report = -1;
double st_limit = 0;
bool think_is_analysis = false;

constexpr int RESIGN_SCORE = -900;       // a search below this counts toward resigning
constexpr int RESIGN_MIN_PLY = 50;       // no resigning before this ply
constexpr int SCORE_DROP = 100;          // a drop of more than this is an "Oops"
constexpr int OOPS_MIN_PLY = 4;
static_assert(OOPS_MIN_PLY < RESIGN_MIN_PLY, "the resign rule never applies within the first OOPS_MIN_PLY plies");
constexpr double NO_SOLUTION = 9999.0;

void UI_HitClock(int side) {
  auto* tc = TimeControl;
  if (tc->mode != TC_TOURNAMENT && tc->mode != TC_GAME) {
    tc->clock[0] = tc->clock[1] = tc->seconds;
    return;
  }
  double used = Game->ply <= 1 ? 0.0 : PB->elapsed + tc->operator_time;
  tc->clock[side] -= used;
  if (tc->increment > 0) tc->clock[side] += tc->increment;
  if (tc->mode == TC_TOURNAMENT && tc->moves > 0 && Game->ply > 0 && Game->ply % (2 * tc->moves) == 0)
    tc->clock[0] += tc->seconds, tc->clock[1] += tc->seconds;
}

// The game record holds MAX_GAME_PLY - 1 moves. A move past that cannot be
// kept, and dropping it unheard would leave a GUI and velmorx on different
// positions (the GUI waiting for a move, or taking the next one for the wrong
// side), so the game ends here: a GUI gets a resignation, after an error line
// that names the refused move as it came ("Error (ErrorType): COMMAND", by
// which a GUI or an adapter knows which of its commands was refused). The
// engine's own move was no command: the resignation says it all.
void GameRecordFull(const char* refused) {
  if (xboard) {
    if (refused) UI_Print("Error (game too long): %s", refused);
    UI_ShowMessage("resign");
  } else {
    UI_Print("Game too long: the record holds %d moves", MAX_GAME_PLY - 1);
  }
}

void UI_MakeMove(unsigned move) {
  if (!move) return;
  if (Game->ply >= MAX_GAME_PLY - 1) {
    GameRecordFull(nullptr);
    return;
  }
  if (CL_PerformMove(move) != 0) return;
  int mover = Game->side ^ 1;
  UI_HitClock(mover);
  unsigned made = Game->moves[Game->ply - 1];
  CL_CreateMoveStrings(made, Game->move_info[Game->ply - 1]);
  char text[16];
  if (prefs.notation == NOTATION_XBOARD)
    MoveCoordText(made, text, COORD_LOWER);
  else
    snprintf(text, sizeof text, "%s", mvstr6);
  // In xboard mode the GUI's own moves are not echoed.
  if (mover == computer || !xboard) UI_Print("move %s", text);
  UI_NewPosition(1);
}

// Sets up the next record of the EPD suite; false when there is none left.
static bool SetupEpdRecord() {
  for (;;) {
    solution_time = NO_SOLUTION;
    int n = epd_cnt++;
    epd_string[0] = '\0';
    FILE* f = CL_OpenTextFile(epdfile);
    if (f) {
      char line[CL_EPD_RECORD_MAX + 2];
      int record = 0;
      while (fgets(line, sizeof line, f)) {
        size_t len = strlen(line);
        bool complete = len > 0 && line[len - 1] == '\n';
        bool too_long = !complete && !feof(f);
        if (too_long) {
          // A record longer than a line can hold: skip the rest of it.
          int ch;
          while ((ch = fgetc(f)) != EOF && ch != '\n') {
          }
        }
        TrimLineEnd(line);
        if (line[0] == ';') continue;
        if (record++ == n) {
          if (too_long)
            snprintf(epd_string, sizeof epd_string, "%s", "-");
          else
            snprintf(epd_string, sizeof epd_string, "%s", line);
          break;
        }
      }
      fclose(f);
    }
    if (strlen(epd_string) <= 8) {
      if (!strcmp(epd_string, "-")) {
        UI_Print("EPD record %d is too long, skipped", n + 1);
        continue;
      }
      return false;
    }
    const char* bad = CheckPositionText(epd_string);
    if (bad) {
      UI_Print("EPD record %d: %s, skipped", n + 1, bad);
      continue;
    }
    SetEpdPosition();
    if (!epd_id[0]) snprintf(epd_id, sizeof epd_id, "%d", position_count);
    UI_Print("ID# %s, best moves %s, avoid moves %s", epd_id, epd_bm, epd_am);
    computer = Game->side;
    return true;
  }
}

// The words that end the game at the console ("draw" for a repetition, the
// 50-move rule and too little material alike); null while it goes on.
static const char* GameEndWords() {
  switch (boardstatus) {
    case BOARD_CHECKMATE: return "checkmate";
    case BOARD_STALEMATE: return "stalemate";
    case BOARD_DRAW: return "draw";
    default: return nullptr;
  }
}

void UI_NewPosition(int announce) {
  // 1. A new position: no best move yet, the search clock starts again.
  PB->pv[0] = PB->pv[1] = 0;
  PB->ignore_moves[0] = 0;
  ++position_count;
  RestartSearchClock();

  // 2. EPD suite: the next record.
  if (analyze_epd && !SetupEpdRecord()) {
    analyze_epd = 0;
    computer = PLAYS_NONE;
  }

  // 3. State of the position.
  switch (CL_GameState()) {
    case CL_MATE: boardstatus = BOARD_CHECKMATE; break;
    case CL_STALEMATE: boardstatus = BOARD_STALEMATE; break;
    case CL_DRAW: boardstatus = BOARD_DRAW; break;
    default: boardstatus = BOARD_PLAY; break;
  }
  // 4. Under a GUI the engine plays on in a drawn position: the GUI decides.
  if (xboard && boardstatus == BOARD_DRAW) boardstatus = BOARD_PLAY;
  // 5. At the end of the game the engine stops playing.
  if (boardstatus != BOARD_PLAY) computer = PLAYS_NONE;

  // 6. The board.
  UI_DrawBoard();

  // 7. The end of the game.
  if (announce == 1 && GameEndWords()) UI_ShowMessage(GameEndWords());

  // 8. A search when the engine is to move (or analyses). A suite's record
  // asks for one even when its game is over, so that the suite goes on.
  if (computer == PLAYS_BOTH || computer == Game->side || (xboard && analyze_pos) || analyze_epd)
    PB->ui_command = UICMD_GO;
}

void TrackEpdSolution() {
  unsigned best = PB->pv[1];
  bool held = false;
  if (best && CL_IsLegalMove(best)) {
    unsigned move = 0;
    int index = 0;
    CL_GenerateMoveList(Game->side);
    if (epd_am[0]) {
      int n = CL_ParseMove(epd_am, &move, &index);
      held = !(n == 1 && move == best);
    } else {
      int n = CL_ParseMove(epd_bm, &move, &index);
      CL_CreateMoveStrings(best, 0);
      held = (n == 1 && move == best) || (mvstr6[0] && strstr(epd_bm, mvstr6));
    }
  }
  if (!held)
    solution_time = NO_SOLUTION;
  else if (PB->search_time < solution_time)
    solution_time = PB->search_time;
}

// The engine's move after a game search or a book move.
static void GameMoveSteps() {
  int s = PB->score;
  int ply = Game->ply;

  // 1-4. Resign counter, score drops and the resign rule.
  if (s < RESIGN_SCORE)
    ++resign_count;
  else
    resign_count = 0;
  if (s < best_score - SCORE_DROP && ply > OOPS_MIN_PLY && best_score >= -99) {
    char fen[256];
    CL_GetPosition(fen);
    UI_LogOnly("Oops: %s", fen);
  }
  best_score = s;
  if (ply > RESIGN_MIN_PLY && resign_count > 1) UI_ShowMessage("resign");

  // 5. The move, when it is legal in the game position of this moment. A
  // search that found no move (stopped before its first move was searched)
  // must still move: the first legal move stands in.
  CL_ClearBeyond();
  unsigned move = PB->pv[1];
  if (!CL_IsLegalMove(move)) {
    move = 0;
    if (boardstatus == BOARD_PLAY && (computer == Game->side || computer == PLAYS_BOTH))
      move = CL_FirstLegalMove();
  }
  if (move) UI_MakeMove(move);
  AnswerHeldPings();

  // 6. Pondering on the expected reply.
  if (PB->ponder && (Game->side ^ 1) == computer && PB->pv[2] && !PB->ui_command) {
    PB->ponder_move = PB->pv[2];
    PB->ui_command = UICMD_PONDER;
  }

  // 7. Autoplay makes one move per run.
  if (autoplay) PB->ui_command = UICMD_QUIT;
}

// The game's next move during a game analysis; 0, and the analysis over,
// at the game's end or at a stored move that is not legal here.
static unsigned NextAnalysedMove() {
  unsigned next = Game->ply < MAX_GAME_PLY ? Game->moves[Game->ply] : 0;
  if (!next || !CL_IsLegalMove(next)) {
    analyze_game = 0;
    return 0;
  }
  return next;
}

static void AnalysisSteps() {
  if (analyze_epd) {
    if (solution_time < NO_SOLUTION)
      UI_Print("Problem %s solved in %0.1f seconds\n", epd_id, solution_time);
    else
      UI_Print("Problem %s incorrect\n", epd_id);
    UI_NewPosition(0);
    return;
  }
  if (analyze_game) {
    unsigned next = NextAnalysedMove();
    if (!next) return;
    char pv[256];
    CL_GetPVstring(PB->pv, pv, 0);
    char text[320];
    snprintf(text, sizeof text, "depth=%d, score=%d  %s", PB->depth, PB->score, pv);
    UI_MakeMove(next);
    CL_SetComment(Game->ply, text);
    PB->ui_command = UICMD_GO;
  }
}

void PassFinishedPosition() {
  // A GUI that asks for a move when the game is over gets the result, which
  // it takes as the end of the game; it would wait for a move otherwise.
  if (xboard && !PB->analysis_search) {
    if (boardstatus == BOARD_CHECKMATE)
      UI_ShowMessage(Game->side == 0 ? "0-1 {Black mates}" : "1-0 {White mates}");
    else if (boardstatus == BOARD_STALEMATE)
      UI_ShowMessage("1/2-1/2 {Stalemate}");
  }
  // At the console a move asked for ("go") is answered with the words that
  // ended the game, which a loaded game never showed: no move comes, and
  // the user is told why.
  if (!xboard && !PB->analysis_search && !analyze_epd && !analyze_game && GameEndWords())
    UI_ShowMessage(GameEndWords());
  if (analyze_epd) {
    // No move can be shown in a mate, a stalemate or a drawn position.
    UI_Print("Problem %s incorrect\n", epd_id);
    UI_NewPosition(0);
    return;
  }
  if (analyze_game) {
    unsigned next = NextAnalysedMove();
    if (!next) return;
    UI_MakeMove(next);
    PB->ui_command = UICMD_GO;
  }
}

void ReportEngineError() {
  if (!xerror[0] || enginestatus == ENGSTAT_FAILED) return;
  // A GUI must not read the text as a reply ("Illegal move ..."): a line
  // that begins with "#" is a comment to it.
  if (xboard)
    UI_Print("# %s", xerror);
  else
    UI_ShowMessage(xerror);
  xerror[0] = '\0';
}

void UI_FinishSearch(int reason) {
  ReportEngineError();
  if (reason == FINISH_PONDER || reason == FINISH_EVAL) return;
  // The finish reason follows the analysis flag as it is when the search
  // ends, which "exit", "go" or "analyze" change while it runs. Such a search
  // was discarded; should its result come all the same, it belongs to a mode
  // that is gone: an analysis never plays its move, and a game search
  // stopped for an analysis plays nothing either.
  if ((reason == FINISH_SEARCH || reason == FINISH_ANALYSIS) && (reason == FINISH_ANALYSIS) != think_is_analysis)
    return;
  if (reason == FINISH_SEARCH || reason == FINISH_ANALYSIS) UI_ShowSearchInfo(3);
  if (reason == FINISH_BOOK || reason == FINISH_SEARCH)
    GameMoveSteps();
  else if (reason == FINISH_ANALYSIS)
    AnalysisSteps();
}
