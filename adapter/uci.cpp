#include "adapter/uci.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/log.h"
#include "adapter/movegen.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/xboard.h"

namespace tolvex {

GameRecord g_gui_game;
plat::Lock g_gui_send_lock;
int g_gui_fd = 1;

// How long "stop" waits for the engine's move: 41 steps of 250 ms.
static constexpr int kStopWaitMs = 41 * 250;

void SendToGui(const std::string &line) {
  if (line.empty()) return;
  plat::LockGuard g(g_gui_send_lock);
  LogLine(line, "C<");
  std::string out = line;
  if (out.back() != '\n') out += '\n';
  const char *p = out.data();
  size_t left = out.size();
  while (left > 0) {
    ssize_t n = write(g_gui_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool GuiWhiteToMove() {
  int count = g_gui_game.CountMoves();
  return (count % 2 == 0) == (g_gui_game.start.side == 0);
}

static bool IsSideField(const std::string &t) { return t == "w" || t == "b"; }
static bool IsCastlingField(const std::string &t) { return !t.empty() && IsOneOf(t[0], "KQkq-"); }
static bool IsEnPassantField(const std::string &t) {
  return t.size() >= 2 && IsOneOf(t[0], "abcdefgh") && IsOneOf(t[1], "36");
}

static bool IsNumberField(const std::string &t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// The FEN's move counters after its castling field (token i) or its
// en-passant square: they go to the GUI game's start, so that a position
// set up with "setboard" keeps them. Tokens i advances over are taken.
static void ReadMoveCounters(const std::string &line, int &i) {
  if (GetToken(line, i + 1) == "-") i++;
  if (!IsNumberField(GetToken(line, i + 1))) return;
  g_gui_game.start.halfmove_clock = ReadInt(GetToken(line, ++i));
  if (!IsNumberField(GetToken(line, i + 1))) return;
  g_gui_game.start_move_number = std::max(1, ReadInt(GetToken(line, ++i)));
}

void HandlePosition(const std::string &line) {
  g_searching = false;
  g_gui_game.Clear();
  ChessBoard board;
  bool in_moves = false;
  for (int i = 2;; i++) {
    std::string tok = GetToken(line, i);
    if (tok.empty()) break;
    if (in_moves) {
      ChessMove m;
      if (!ParseCoordMove(board, m, tok.c_str()) || m.IsEmpty()) continue;
      if (g_gui_game.CountMoves() >= GameRecord::kMaxMoves) continue;
      board.PlayMove(m, false);
      g_gui_game.Append(m);
      continue;
    }
    if (tok == "startpos") {
      g_gui_game.start.SetFen(kStartFen);
      board.CopyFrom(g_gui_game.start);
    } else if (tok == "fen") {
      std::string fen = GetToken(line, i + 1);
      if (fen.empty()) continue;
      i++;
      // The side, castling and en-passant fields are taken in turn while each looks like one.
      int fields = 0;
      for (bool (*fits)(const std::string &) : {IsSideField, IsCastlingField, IsEnPassantField}) {
        std::string t = GetToken(line, i + 1);
        if (!fits(t)) break;
        fen += " " + t;
        i++;
        fields++;
      }
      g_gui_game.start.SetFen(fen.c_str());
      if (fields >= 2) ReadMoveCounters(line, i);
      board.CopyFrom(g_gui_game.start);
    } else if (tok == "moves") {
      in_moves = true;
    }
  }
}

void EmitBestMove() {
  g_searching = false;
  g_move_clock.Stop();
  ChessBoard board;
  g_gui_game.ReplayOnto(board);
  MoveGenerator gen;
  MoveList list;
  gen.GenerateLegalMoves(board, list);
  std::string text;
  if (list.count > 0) {
    const ChessMove *m = &list.moves[0];
    if (!g_best_move.IsEmpty() && list.Find(g_best_move) < list.count)
      m = &g_best_move;
    else if (!g_ponder_move.IsEmpty() && list.Find(g_ponder_move) < list.count)
      m = &g_ponder_move;
    char buf[8];
    text = MoveToCoord(*m, buf);
  } else {
    // Mate or stalemate: UCI's null move.
    text = "0000";
  }
  SendToGui("bestmove " + text);
  g_engine_state = STATE_IDLE;
  StateChanged();
}

bool HandleGuiLine(const std::string &raw, int) {
  std::string line = Trim(raw);
  if (line.empty()) return true;
  StateGuard lk(g_state_lock);
  LogLine(line, "C>");
  if (line == "uci") {
    SendToGui("id name " + g_opt.name);
    SendToGui("id author " + g_opt.author);
    AnnounceOptions();
    SendToGui("uciok");
    return true;
  }
  if (line == "isready") {
    LogEndBuffering();
    if (!EngineRuns() && !StartEngine(lk)) {
      SendToGui("info string Error starting engine.");
      g_engine_start_failed = true;
      SignalStartEvent();
      return false;
    }
    SendToGui("readyok");
    return true;
  }
  if (line == "quit") {
    QuitEngine(lk);
    return true;
  }
  if (line == "stop") {
    g_poll_state = 0;
    switch (g_engine_state) {
      case STATE_THINKING:
        if (!MoveNowAndWait(lk, kStopWaitMs)) {
          EmitBestMove();
          // The move of the abandoned search may still come: it must not
          // answer the next search.
          SendPingForDiscard();
        }
        break;
      case STATE_ANALYZING:
        SendToEngine("exit");
        EmitBestMove();
        break;
      case STATE_PONDERING:
        EmitBestMove();
        break;
      default:
        // A search that has not been answered yet always is.
        if (g_opt.always_move_on_stop || g_searching) EmitBestMove();
        break;
    }
    return true;
  }
  std::string cmd = GetToken(line, 1, " \t");
  if (cmd == "setoption")
    HandleSetOption(line);
  else if (cmd == "go")
    HandleGo(lk, line, false);
  else if (cmd == "position")
    HandlePosition(line);
  else if (cmd == "ponderhit")
    HandlePonderHit(lk);
  else if (cmd == "ucinewgame")
    g_engine_game.Clear();
  return true;
}

}  // namespace tolvex
