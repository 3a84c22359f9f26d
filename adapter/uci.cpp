#include "adapter/uci.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/log.h"
#include "adapter/movegen.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/xboard.h"
#include "platform/files.h"

namespace tolvex {

GameRecord g_gui_game;
plat::Lock g_gui_send_lock;
int g_gui_fd = 1;
InputThread g_gui_reader;
// The GUI took no more while the adapter was quitting: the rest of its lines
// is dropped (said once in the log; under the GUI-send lock).
static bool gui_loss_logged = false;

// How long "stop" waits for the engine's move: 41 steps of 250 ms.
static constexpr int kStopWaitMs = 41 * 250;

void LookAtGuiLine(const std::string &line) {
  if (Trim(line) == "quit") NoteQuit();
}

void SendToGui(const std::string &line) {
  if (line.empty()) return;
  plat::LockGuard g(g_gui_send_lock);
  LogLine(line, "C<");
  std::string out = line;
  if (out.back() != '\n') out += '\n';
  if (!plat::WriteUntilQuit(g_gui_fd, out.data(), out.size(), QuitNoteFd()) && errno == EAGAIN &&
      !gui_loss_logged) {
    gui_loss_logged = true;
    LogLine("Quitting: the GUI takes nothing more; what it does not take is dropped.", "--");
  }
}

void SendBestMove(const std::string &move) {
  g_bestmove_owed = false;
  SendToGui("bestmove " + move);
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

// The first move of the last "position" command that could not be read as
// a move of its position: malformed, empty, or from an empty square.
// Nothing after it is kept, and no search runs on such a position.
static std::string gui_unreadable_move;
// The last "position" command held more moves than the GUI game keeps.
// Nothing after the last move kept is read, and no search runs on such a
// position either: without its last moves it is another position, often
// with the other side to move.
static bool gui_game_too_long = false;

// Whether a move text has the form of a UCI move: from-square, to-square
// and, for a promotion, one piece letter.
static bool HasCoordMoveForm(const std::string &t) {
  if (t.size() == 4) return true;
  return t.size() == 5 && PieceTypeOfLetter(static_cast<char>(toupper(static_cast<unsigned char>(t[4])))) != 0;
}

void HandlePosition(const std::string &line) {
  g_searching = false;
  g_gui_game.Clear();
  gui_unreadable_move.clear();
  gui_game_too_long = false;
  ChessBoard board;
  bool in_moves = false;
  int kept = 0;
  for (int i = 2;; i++) {
    std::string tok = GetToken(line, i);
    if (tok.empty()) break;
    if (in_moves) {
      if (!gui_unreadable_move.empty() || gui_game_too_long) continue;
      if (kept >= GameRecord::kMaxMoves) {
        gui_game_too_long = true;
        continue;
      }
      ChessMove m;
      if (!HasCoordMoveForm(tok) || !ParseCoordMove(board, m, tok.c_str()) || m.IsEmpty()) {
        gui_unreadable_move = tok;
        continue;
      }
      kept++;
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

// What is wrong with the kings of the board, the side to move's first: the
// number of each side's kings where it is not one ("no white king", "two
// black kings"); empty when each side has one.
static std::string KingFault(const ChessBoard &board) {
  std::string fault;
  for (int side : {board.side, 1 - board.side}) {
    int kings = 0;
    for (int sq = 0; sq < 128; sq++)
      if (OnBoard(sq) && board.squares[sq] == MakePiece(6, side)) kings++;
    if (kings == 1) continue;
    const char *colour = side == 0 ? "white" : "black";
    if (!fault.empty()) fault += " and ";
    if (kings == 0)
      fault += std::string("no ") + colour + " king";
    else
      fault += (kings == 2 ? std::string("two") : std::to_string(kings)) + " " + colour + " kings";
  }
  return fault;
}

GuiGameCheck CheckGuiGame() {
  GuiGameCheck c;
  ChessBoard board;
  board.CopyFrom(g_gui_game.start);
  MoveGenerator gen;
  MoveList legal;
  int count = g_gui_game.CountMoves();
  for (int i = 0; i < count; i++) {
    const ChessMove &m = g_gui_game.moves[i];
    gen.GenerateLegalMoves(board, legal);
    int at = legal.Find(m);
    if (at >= legal.count) {
      char text[8];
      c.illegal = MoveToCoord(m, text);
      return c;
    }
    board.PlayMove(legal.moves[at], false);
  }
  if (!gui_unreadable_move.empty()) {
    c.illegal = gui_unreadable_move;
    return c;
  }
  if (gui_game_too_long) {
    c.too_long = true;
    return c;
  }
  gen.GenerateLegalMoves(board, legal);
  c.no_move = legal.count == 0;
  // The start position's kings, then those of the position reached (a king
  // taken on the way).
  c.kings = KingFault(g_gui_game.start);
  if (c.kings.empty()) c.kings = KingFault(board);
  return c;
}

bool AnswerGuiGameFault(const GuiGameCheck &check) {
  std::string fault;
  if (!check.illegal.empty())
    fault = "the position's move " + check.illegal + " is illegal";
  else if (check.too_long)
    fault = "the position's game is longer than " + std::to_string(GameRecord::kMaxMoves) + " half-moves";
  else if (!check.kings.empty())
    fault = "the position has " + check.kings;
  else
    return false;
  std::string logged = fault;
  logged[0] = static_cast<char>(toupper(static_cast<unsigned char>(logged[0])));
  LogLine(logged + ": no search.", "- ");
  SendToGui("info string No best move: " + fault);
  g_searching = false;
  g_move_clock.Stop();
  SendBestMove("0000");
  // A ponder search, which only waited for this answer, is over.
  if (g_engine_state == STATE_PONDERING) g_engine_state = STATE_IDLE;
  StateChanged();
  return true;
}

// The best move the adapter gives of its own, in the GUI game's position:
// the engine's best move or ponder move when one is legal there, else the
// first legal move; UCI's null move when there is none, or when the
// position cannot be played to.
static void AnswerFromGuiGame() {
  g_searching = false;
  g_move_clock.Stop();
  if (AnswerGuiGameFault(CheckGuiGame())) return;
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
  SendBestMove(text);
}

void EmitBestMove() {
  AnswerFromGuiGame();
  g_engine_state = STATE_IDLE;
  StateChanged();
}

// "stop" when no search waits for its best move: the GUI's last "go" has
// had its answer (from the engine, or without it: a position the engine
// refused, or one that cannot be searched), or there was no "go". Another
// best move would be a second answer to one "go", so there is none, unless
// AlwaysMoveOnStop asks for one all the same. An engine still searching
// from then is stopped; its move answers nothing. A thinking engine stays
// marked thinking: its move is still to come, and is dropped when it does.
static void StopAnsweredSearch() {
  if (g_engine_state == STATE_THINKING) {
    SendToEngine("?");
  } else if (g_engine_state == STATE_ANALYZING) {
    SendToEngine("exit");
    g_engine_state = STATE_IDLE;
  } else {
    g_engine_state = STATE_IDLE;
  }
  if (g_opt.always_move_on_stop) AnswerFromGuiGame();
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
    // Once the adapter is quitting no engine is started, nor once its "quit"
    // has been read (ahead of this line) or a quit signal came.
    if (!EngineRuns() && !g_quitting && !QuitNoted() && !StartEngine(lk)) {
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
    if (!g_bestmove_owed) {
      StopAnsweredSearch();
      return true;
    }
    switch (g_engine_state) {
      case STATE_THINKING: {
        bool moved = MoveNowAndWait(lk, kStopWaitMs);
        // Normally the engine's move has answered the search. When it did
        // not come in time the adapter answers, unless the search was
        // answered meanwhile without it (the engine refused its position).
        if (g_bestmove_owed) EmitBestMove();
        // The move of the abandoned search may still come: it must not
        // answer the next search.
        if (!moved) SendPingForDiscard();
        break;
      }
      case STATE_ANALYZING:
        SendToEngine("exit");
        EmitBestMove();
        break;
      default:
        // Pondering, or a search the engine gave up (a result claim).
        EmitBestMove();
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
