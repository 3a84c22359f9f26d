// velmorx output: the board, the search header, the thinking lines and the
// final statistics, each in a console form and an xboard form.
#include <cinttypes>
#include <cstring>
#include <string>

#include "console/text.h"
#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/engine.h"
#include "engine/velmor.h"

// Square character by piece type (index 0: no piece).
static const char kPieceLetters[] = " PNBRQK";

// Text for the person at the console: shown there, and only logged under a
// GUI, which would read it as commands.
static void ShowAtConsole(const char* text) {
  if (xboard)
    UI_LogOnly("%s", text);
  else
    UI_ShowMessage(text);
}

void UI_DrawBoard() {
  // 1. Debug: the evaluation parts of the game position.
  if (prefs.debug) {
    CL_UpdateParamBlock();
    Query();
  }

  // 2. The position as FEN.
  CL_GetPosition(epd_string);
  std::string fen = std::string("fen ") + epd_string;
  if (analyze_game && Game->ply < MAX_GAME_PLY && Game->moves[Game->ply] &&
      CL_IsLegalMove(Game->moves[Game->ply])) {
    CL_CreateMoveStrings(Game->moves[Game->ply], 0);
    fen += std::string(" bm ") + mvstr6 + ";";
  }
  ShowAtConsole(fen.c_str());
  ShowAtConsole("");

  // 3. Eight rows; screen row 7 is the top one.
  for (int y = 7; y >= 0; --y) {
    int rank = prefs.flip ? 7 - y : y;
    std::string row;
    for (int x = 0; x < 8; ++x) {
      unsigned piece = Game->board[rank * 16 + x];
      int type = piece & 7;
      char ch;
      if (type == 0 || type > 6)
        ch = (y % 2) == (x % 2) ? '+' : '-';
      else if (piece & 0x20)
        ch = type == 1 ? 'o' : static_cast<char>(kPieceLetters[type] - 'A' + 'a');
      else
        ch = kPieceLetters[type];
      row += ' ';
      row += ch;
    }
    if (prefs.debug) {
      row += "   ";
      for (int x = 0; x < 8; ++x) {
        int sq = rank * 16 + x;
        char cell[16];
        if (Game->board[sq] & 7)
          snprintf(cell, sizeof cell, "%4d ", PB->square_eval[sq]);
        else
          snprintf(cell, sizeof cell, "   - ");
        row += cell;
      }
    }
    ShowAtConsole(row.c_str());
  }

  // 4. Side to move.
  ShowAtConsole(Game->side ? "black\n" : "white\n");

  // 5. Debug: the evaluation breakdown, in both modes.
  if (prefs.debug) {
    UI_Print("  mtl=     %4d   %4d", PB->mtl[0], PB->mtl[1]);
    UI_Print("  pawns=   %4d   %4d", PB->pawns[0], PB->pawns[1]);
    UI_Print("  knights= %4d   %4d", PB->knights[0], PB->knights[1]);
    UI_Print("  bishops= %4d   %4d", PB->bishops[0], PB->bishops[1]);
    UI_Print("  rooks=   %4d   %4d", PB->rooks[0], PB->rooks[1]);
    UI_Print("  queens=  %4d   %4d", PB->queens[0], PB->queens[1]);
    UI_Print("  kings=   %4d   %4d", PB->kings[0], PB->kings[1]);
    UI_Print("  kdefects=%4d   %4d", PB->kdefects[0], PB->kdefects[1]);
    int white = PB->mtl[0] + PB->pawns[0] + PB->knights[0] + PB->bishops[0] + PB->rooks[0] +
                PB->queens[0] + PB->kings[0];
    int black = PB->mtl[1] + PB->pawns[1] + PB->knights[1] + PB->bishops[1] + PB->rooks[1] +
                PB->queens[1] + PB->kings[1];
    int other = Game->side == 0 ? PB->eval - (white - black) : PB->eval + (white - black);
    UI_Print("  stage= %d, other= %d", PB->stage, other);
    UI_Print("  eval= %d", PB->eval);
    int score = 0, depth = 0, bound = 0;
    char move[16] = "NONE";
    GetHashInfo(&score, &depth, &bound, move);
    char letter = bound == 1 ? 'E' : bound == 2 ? 'L' : bound == 3 ? 'U' : ' ';
    UI_Print("Hash: score=%d %c,  depth=%d, bestmv=%s", score, letter, depth, move);
  }
}

// The principal variation as SAN text, read from the position the engine
// searches (after the expected reply while pondering).
static void VariationText(char* out, size_t size) {
  out[0] = '\0';
  char text[CL_PV_TEXT_SIZE];
  if (PB->engine_command == ENGCMD_PONDER) {
    // The game library makes the expected reply on the board alone, so a
    // full record serves as well.
    if (!CL_IsLegalMove(PB->ponder_move)) return;
    CL_GetPVstring(PB->pv, text, 0, PB->ponder_move);
  } else {
    CL_GetPVstring(PB->pv, text, 0);
  }
  snprintf(out, size, "%s", text);
}

// One thinking line: the GUI's form under xboard, the console's otherwise.
static void ThinkingLine(const char* pv) {
  if (xboard) {
    UI_Print("%2d %5d %6.0f %7" PRId64 "   %s", PB->depth, PB->score, PB->search_time * 100,
             static_cast<int64_t>(PB->nodes), pv);
  } else {
    int minutes = static_cast<int>(PB->search_time) / 60;
    double seconds = PB->search_time - 60.0 * minutes;
    char nodes[32];
    NodeCountText(PB->nodes, nodes, sizeof nodes);
    char wrapped[256];
    WrapVariation(pv, wrapped, sizeof wrapped, WRAP_COLUMN, WRAP_INDENT);
    const char* flag = " ";
    const char* shown = wrapped;
    if (PB->result_flags & RF_NEWITERATION) {
      flag = ".";
      shown = "";
    } else if (PB->result_flags & RF_FAILLOW) {
      flag = "-";
    } else if (PB->result_flags & RF_FAILHIGH) {
      flag = "+";
    }
    UI_Print("%02d:%04.1f %s %2d%s %5d  %s", minutes, seconds, nodes, PB->depth, flag, PB->score, shown);
  }
}

void UI_ShowSearchInfo(int code) {
  // Search start: the header.
  if (code == NOTIFY_START) {
    long secs = 0;
    if (computer == PLAYS_WHITE || computer == PLAYS_BLACK) {
      double c = TimeControl->clock[computer];
      secs = c > 0 ? static_cast<long>(c) : 0;
    }
    char line[128];
    snprintf(line, sizeof line, "\nMove# %d   Clock= %.2ld:%.2ld:%.2ld   Target= %7.1f",
             PB->ply / 2 + 1, secs / 3600, secs / 60 % 60, secs % 60, PB->target_time);
    ShowAtConsole(line);
    return;
  }
  if (code != NOTIFY_PV && code != 3) return;

  if (analyze_epd && !(PB->result_flags & RF_RESEARCH)) TrackEpdSolution();
  if (code == NOTIFY_PV && PB->search_time < prefs.noise) return;
  // After "nopost" no thinking line; the end of a search still prints its
  // statistics.
  if (code == NOTIFY_PV && !prefs.post) return;

  // The thinking line. The variation is made only here, for a line that is
  // printed: a poll, the header and a line under the noise level need none.
  char pv[256];
  VariationText(pv, sizeof pv);
  if (prefs.post) ThinkingLine(pv);

  // The statistics at the end of a search.
  if (code == 3) {
    double t = PB->search_time;
    int64_t nodes = PB->nodes;
    long nps = t >= 0.1 ? static_cast<long>(static_cast<double>(nodes) / t) : 0;
    double q = 0, e = 0, h = 0;
    if (nodes > 0) {
      q = 100.0 * PB->qnodes / static_cast<double>(nodes);
      e = 100.0 * PB->evals / static_cast<double>(nodes);
      h = 100.0 * PB->hash_hits / static_cast<double>(nodes);
    }
    char line[256];
    snprintf(line, sizeof line,
             "N: %" PRId64 "  Q: %0.1f%%  E: %0.1f%%  H: %0.1f%%/%d%%  L: %ld  NPS= %ldK  CPU= %0.1fs\n",
             nodes, q, e, h, PB->hash_fill, static_cast<long>(PB->learn_hits), nps / 1000, t);
    ShowAtConsole(line);
    if (xboard && !analyze_pos)
      UI_Print("tellics kibitz score=%0.2f, depth=%d, time=%0.1f, nps=%ldK, (%s)", PB->score / 100.0,
               PB->depth, t, nps / 1000, pv);
  }
}
