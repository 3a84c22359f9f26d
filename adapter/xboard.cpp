#include "adapter/xboard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/log.h"
#include "adapter/movegen.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/uci.h"

namespace tolvex {

int g_engine_state = STATE_IDLE;
bool g_searching = false;
bool g_bestmove_owed = false;
ChessMove g_best_move;
ChessMove g_ponder_move;
ChessMove g_hint_move;
ChessMove g_expected_ponder;
bool g_hint_agrees = false;
int g_last_depth = 1;
int g_last_score = 1;
int g_depth_limit = -1;
bool g_engine_resigned = false;
bool g_stop_move = false;
std::atomic<int> g_poll_state{0};
ChessBoard g_work_board;

bool g_san_moves = false;
bool g_colors = true;
bool g_time_feature = true;
bool g_usermove = false;
bool g_name_feature = true;
bool g_done_pending = false;
bool g_done_seen = false;
bool g_ping_feature = false;
bool g_nps_feature = false;
int g_awaited_pong = 0;
static int ping_counter = 0;
// The move texts sent to the engine since it was last set up afresh (under
// the state lock). An "Illegal move" answer is a refused move only when it
// names one of them: engines answer commands they do not know the same way
// ("Illegal move: sd 3").
static std::vector<std::string> sent_moves;
// The lines of the position set-up sent since the engine was last set up
// afresh, until the engine has played a move from that position (under the
// state lock). While there are any, an error the engine reports is its
// refusal of the position.
static std::vector<std::string> setup_lines;
// The move texts sent since the engine last played a move or was set up
// afresh (under the state lock): the moves to the position it is to search.
// An error line that names one of them refuses that position (an engine
// whose game record is full: "Error (game too long): Ng8").
static std::vector<std::string> moves_to_position;
// The engine refused the position it was set up with, and that search has
// its answer; cleared by the next set-up afresh (under the state lock). The
// engine's resignations and result claims until then belong to the refused
// search: an engine that refuses each move of a long game resigns as often.
static bool position_refused = false;

TimerThread g_ticker;

// The longest wait for an engine that asked for more time to start (done=0).
static constexpr int kDonePendingWaitMs = 59 * 1000;
// How long an engine move waits for the GUI side to mark the engine thinking.
static constexpr int kLateMoveWaitMs = 10 * 50;

void ResetEngineProtocol() {
  g_engine_state = STATE_IDLE;
  g_searching = false;
  g_bestmove_owed = false;
  g_best_move.Clear();
  g_ponder_move.Clear();
  g_hint_move.Clear();
  g_expected_ponder.Clear();
  g_hint_agrees = false;
  g_last_depth = 1;
  g_last_score = 1;
  g_depth_limit = -1;
  g_engine_resigned = false;
  g_stop_move = false;
  g_poll_state = 0;
  g_san_moves = false;
  g_colors = true;
  g_time_feature = true;
  g_usermove = false;
  g_name_feature = true;
  g_done_pending = false;
  g_done_seen = false;
  g_ping_feature = false;
  g_nps_feature = false;
  g_awaited_pong = 0;
  ForgetSentMoves();
}

void NoteMoveSent(const std::string &text) {
  sent_moves.push_back(text);
  moves_to_position.push_back(text);
}

void ForgetSentMoves() {
  sent_moves.clear();
  setup_lines.clear();
  moves_to_position.clear();
  position_refused = false;
}

void NotePositionSetUp(const std::string &block) {
  for (const std::string &part : SplitTokens(block, "\n")) {
    std::string line = Trim(part);
    // "new" and "force" start the block for a side to move; they set up nothing.
    if (!line.empty() && line != "new" && line != "force") setup_lines.push_back(line);
  }
}

void SendHash() {
  if (!EngineRuns() || g_opt.hash_on_commandline || IsEmptySetting(g_opt.hash_command)) return;
  std::string command;
  if (FormatHashCommand(&command)) SendToEngine(command);
}

void SendPost() {
  if (EngineRuns()) SendToEngine(g_opt.noise < 0 ? "nopost" : "post");
}

void SendHardness() {
  if (EngineRuns()) SendToEngine(g_opt.ponder ? "hard" : "hard\neasy");
}

void SendQueuedLines() {
  for (const std::string &line : g_engine_queue) SendToEngine(line);
  g_engine_queue.clear();
}

void RunStartSequence(std::unique_lock<std::mutex> &lk) {
  SendToEngine(g_opt.protocol == 1 ? "xboard" : "xboard\nprotover 2");
  SendToEngine("new");
  SendKeptLevel(0, 5, 0);
  if (!IsEmptySetting(g_opt.init_string)) SendToEngine(g_opt.init_string);
  SendPost();
  SendHash();
  SendHardness();
  SendQueuedLines();
  // A quit ends every wait: the engine has been told to quit.
  if (g_opt.protocol == 1) {
    StateWait(lk, g_opt.init_time * 1000, [] { return g_quitting; });
    return;
  }
  // An engine that has said done=1 is ready: the waits end there.
  auto ready = [] { return (g_done_seen && !g_done_pending) || g_quitting; };
  StateWait(lk, 1000, ready);
  if (!g_done_pending && !ready() && g_opt.init_time > 1)
    StateWait(lk, (g_opt.init_time - 1) * 1000, [&] { return ready() || g_done_pending; });
  if (g_done_pending) StateWait(lk, kDonePendingWaitMs, [] { return !g_done_pending || g_quitting; });
}

// Sets a flag from a feature value "1" or "0"; other values leave it.
static void SetFlag(bool &flag, const std::string &value) {
  if (value == "1") flag = true;
  if (value == "0") flag = false;
}

void ParseFeature(const std::string &line) {
  size_t i = line.find("feature");
  i = i == std::string::npos ? line.size() : i + 7;
  while (i < line.size()) {
    while (i < line.size() && IsOneOf(line[i], kWhite)) i++;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != '=' && !IsOneOf(line[i], kWhite)) i++;
    std::string name = line.substr(start, i - start);
    std::string value;
    if (i < line.size() && line[i] == '=') {
      i++;
      if (i < line.size() && line[i] == '"') {
        // A quoted value runs to the next double quote, blanks and all.
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) close = line.size();
        value = line.substr(i + 1, close - i - 1);
        i = close < line.size() ? close + 1 : close;
      } else {
        size_t vs = i;
        while (i < line.size() && !IsOneOf(line[i], kWhite)) i++;
        value = line.substr(vs, i - vs);
      }
    }
    if (name.empty()) continue;

    if (name == "setboard") {
      if (value == "1") g_opt.edit = 0;
      if (value == "0") g_opt.edit = 1;
    } else if (name == "san") {
      SetFlag(g_san_moves, value);
    } else if (name == "colors") {
      SetFlag(g_colors, value);
    } else if (name == "time") {
      SetFlag(g_time_feature, value);
    } else if (name == "usermove") {
      SetFlag(g_usermove, value);
    } else if (name == "analyze") {
      SetFlag(g_opt.analyze, value);
    } else if (name == "name") {
      SetFlag(g_name_feature, value);
    } else if (name == "ping") {
      SetFlag(g_ping_feature, value);
    } else if (name == "nps") {
      SetFlag(g_nps_feature, value);
    } else if (name == "done") {
      if (value == "0") g_done_pending = true;
      if (value == "1") {
        g_done_pending = false;
        g_done_seen = true;
      }
      StateChanged();
    } else if (name == "myname") {
      // The words of the name, joined by one blank.
      g_opt.name = JoinTokens(value, 1);
    }
    SendToEngine((name == "reuse" && value != "1" ? "rejected " : "accepted ") + name);
  }
}

std::string SendPositionSetup(int edit_mode, const std::string &fen) {
  if (edit_mode == 0) return "setboard " + fen + "\n";
  ChessBoard board;
  board.SetFen(fen.c_str());
  std::string out;
  if (board.side == 1) {
    out += "new\nforce\n";
    if (g_usermove) out += "usermove ";
    const char *move = g_san_moves ? "a3" : "a2a3";
    out += move;
    out += '\n';
    NoteMoveSent(move);
    out += "edit\n#\n";
  } else {
    out += "new\nedit\n#\n";
  }
  static const char kLetters[] = " PNBRQK";
  for (int colour = 0; colour < 2; colour++) {
    for (int rank = 0; rank < 8; rank++) {
      for (int file = 0; file < 8; file++) {
        int piece = board.squares[rank * 16 + file];
        if (piece == EMPTY || (IsBlackPiece(piece) ? 1 : 0) != colour) continue;
        out += kLetters[PieceType(piece)];
        out += static_cast<char>('a' + file);
        out += static_cast<char>('1' + rank);
        out += '\n';
      }
    }
    out += "c\n";
  }
  if (edit_mode == 2) {
    out += (board.castling & WHITE_SHORT) ? "+w00\n" : "-w00\n";
    out += (board.castling & WHITE_LONG) ? "+w000\n" : "-w000\n";
    out += (board.castling & BLACK_SHORT) ? "+b00\n" : "-b00\n";
    out += (board.castling & BLACK_LONG) ? "+b000\n" : "-b000\n";
    if (OnBoard(board.ep_square)) {
      out += "ep ";
      out += static_cast<char>('a' + (board.ep_square & 7));
      out += static_cast<char>('1' + (board.ep_square >> 4));
      out += '\n';
    }
  }
  if (board.side == 0) out += "c\n";
  out += ".\n";
  return out;
}

void ClearBestMoves(bool reset) {
  g_best_move.Clear();
  g_ponder_move.Clear();
  if (reset) {
    g_last_depth = 1;
    g_last_score = 1;
  } else {
    if (g_last_score == 0) g_last_score = 1;
    if (g_last_depth < 1) g_last_depth = 1;
  }
}

bool MoveNowAndWait(StateGuard &lk, int ms) {
  // An engine that the "?" could not reach once the quit was noted (its
  // input took nothing more) is not waited for.
  if (!SendToEngine("?") && QuitNoted()) return g_engine_state != STATE_THINKING;
  return StateWait(lk, ms, [] { return g_engine_state != STATE_THINKING; });
}

void SendPingForDiscard() {
  if (!g_ping_feature || !EngineRuns()) return;
  g_awaited_pong = ++ping_counter;
  SendToEngine("ping " + std::to_string(g_awaited_pong));
}

void ThinkingMoveTick() {
  // Never waits for the state lock: whoever holds it may be stopping this ticker.
  std::unique_lock<std::mutex> lk(g_state_lock, std::try_to_lock);
  if (lk.owns_lock() && g_poll_state == 2) SendToEngine(".");
}

static std::string Coord(const ChessMove &m) {
  char buf[8];
  return MoveToCoord(m, buf);
}

// A depth above 999 is in thousandths; below 1 it is 1.
static int NormalDepth(long long depth) {
  if (depth > 999) depth /= 1000;
  if (depth < 1) depth = 1;
  return depth > 1000000 ? 1000000 : static_cast<int>(depth);
}

static void DepthLimitTest(int depth) {
  if (g_depth_limit > 0 && g_engine_state == STATE_THINKING && depth > g_depth_limit) SendToEngine("?");
}

// An engine without a node limit of its own is told to move once it
// reports the nodes of the search's limit.
static void NodeLimitTest(int64_t nodes) {
  if (g_node_limit > 0 && g_engine_state == STATE_THINKING && nodes >= g_node_limit) {
    g_node_limit = -1;
    SendToEngine("?");
  }
}

// Arithmetic on the engine's numbers saturates instead of wrapping.
static int64_t SatAdd(int64_t a, int64_t b) {
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
  return a + b;
}
static int64_t SatSub(int64_t a, int64_t b) {
  if (b < 0 && a > INT64_MAX + b) return INT64_MAX;
  if (b > 0 && a < INT64_MIN + b) return INT64_MIN;
  return a - b;
}
// a * k for a factor k above 0.
static int64_t SatMul(int64_t a, int64_t k) {
  if (a > INT64_MAX / k) return INT64_MAX;
  if (a < INT64_MIN / k) return INT64_MIN;
  return a * k;
}

// What the GUI's fields hold: times, move numbers, scores and mate
// distances are 32-bit, node counts and speeds 64-bit; a time, a count, a
// move number or a mate distance is never negative.
static std::string IntField(int64_t v, int64_t lo = 0) { return std::to_string(std::clamp<int64_t>(v, lo, INT32_MAX)); }

// The time of a centisecond count, in ms.
static std::string TimeField(int64_t centis) { return IntField(SatMul(centis, 10)); }

// " nodes N nps M" for a node count and a time in centiseconds (a time of
// 0 counts as 1 ms).
static std::string NodesAndNps(int64_t nodes, int64_t centis) {
  if (nodes < 0) nodes = 0;
  int64_t nps;
  if (centis <= 0)
    nps = SatMul(nodes, 1000);
  else if (nodes <= INT64_MAX / 100)
    nps = nodes * 100 / centis;
  else
    nps = static_cast<int64_t>(static_cast<long double>(nodes) * 100 / centis);
  return " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps);
}

// " currmove <move>" for a move text read on the engine game's current
// position (with the expected ponder move made first while pondering).
static std::string CurrMove(const std::string &text) {
  ChessBoard board;
  g_engine_game.ReplayOnto(board);
  if (g_engine_state != STATE_THINKING && g_engine_state != STATE_ANALYZING && !g_expected_ponder.IsEmpty())
    board.PlayMove(g_expected_ponder, true);
  ChessMove m = board.ParseMoveText(text.c_str());
  return m.IsEmpty() ? std::string() : " currmove " + Coord(m);
}

// The engine's game and the adapter's differ: the engine played a move
// that is illegal here, or refused one of the adapter's. A search under
// way is set up afresh and run once more; when that fails too, or the GUI
// has sent another position since its "go" (there is nothing to search
// again), the GUI is answered with UCI's null move and the reason, so that
// every "go" still ends with one best move.
static void EngineOutOfStep(StateGuard &lk, const std::string &why) {
  g_engine_game.Clear();
  if (!g_bestmove_owed) return;
  if (g_searching && RetryGo(lk)) {
    LogLine("Engine out of step (" + why + "): set up afresh, searching again.", "- ");
    return;
  }
  LogLine("Engine out of step again (" + why + "): no best move.", "- ");
  SendToGui("info string No best move: " + why);
  g_searching = false;
  g_move_clock.Stop();
  g_engine_state = STATE_IDLE;
  SendBestMove("0000");
  StateChanged();
}

// The engine refused the position it was set up with, and searches one
// of its own: the GUI is answered with UCI's null move and the engine's
// reason, and nothing of that search is passed on. A thinking engine is
// told to move now; its move is dropped, and so is anything else it says
// of that search (a resignation, a late move): the "go" has had its answer.
static void PositionRefused(const std::string &reason) {
  LogLine("The engine refused the position.", "- ");
  setup_lines.clear();
  moves_to_position.clear();
  position_refused = true;
  g_engine_game.Clear();
  if (!g_bestmove_owed) return;
  SendToGui("info string No best move: the engine refuses the position: " + reason);
  g_searching = false;
  g_move_clock.Stop();
  g_poll_state = 0;
  if (g_engine_state == STATE_THINKING) {
    g_stop_move = true;
    SendToEngine("?");
  } else {
    if (g_engine_state == STATE_ANALYZING) SendToEngine("exit");
    g_engine_state = STATE_IDLE;
  }
  SendBestMove("0000");
  StateChanged();
}

static void EngineMove(StateGuard &lk, const std::string &text) {
  if (g_awaited_pong != 0) {
    LogLine("Move discarded, it answers an abandoned search.", "- ");
    return;
  }
  if (g_engine_state != STATE_THINKING) {
    if (StateWait(lk, kLateMoveWaitMs, [] { return g_engine_state == STATE_THINKING; })) {
      LogLine("Move accepted after a delay.", "- ");
    } else {
      LogLine("Move discarded, engine is not thinking.", "- ");
      return;
    }
  }
  g_engine_state = STATE_IDLE;
  g_poll_state = 0;
  StateChanged();
  if (g_engine_resigned) {
    LogLine("Move discarded, engine already resigned.", "- ");
    return;
  }
  if (g_stop_move) {
    LogLine("Move discarded, stop-move flag set.", "- ");
    return;
  }
  if (!g_bestmove_owed) {
    // No search of the GUI's waits for this move: its "go" has had its best
    // move without the engine (the engine still searched for an earlier
    // "go" when the GUI's next one was answered at once). A move now would
    // be a second answer. The engine has played it all the same, so its
    // game is set up afresh next time.
    LogLine("Move discarded, its search has had its best move.", "- ");
    g_engine_game.Clear();
    return;
  }
  if (g_last_score == 0 && g_last_depth == 1) SendToGui("info depth 1 score cp 1");
  g_move_clock.Stop();
  g_engine_game.ReplayOnto(g_work_board);
  ChessMove m = g_work_board.ParseMoveText(text.c_str());
  if (m.IsEmpty()) {
    LogLine("Move discarded, illegal move from engine.", "- ");
    EngineOutOfStep(lk, "the engine played the illegal move " + text);
    return;
  }
  g_engine_game.Append(m);
  // An engine that plays from the position it was set up with has taken it.
  setup_lines.clear();
  moves_to_position.clear();
  std::string reply = Coord(m);  // the best move, with its ponder move
  g_expected_ponder.Clear();
  g_hint_agrees = false;
  if (m == g_best_move) {
    g_work_board.PlayMove(m, true);
    if (!g_ponder_move.IsEmpty()) {
      MoveGenerator gen;
      MoveList legal;
      gen.GenerateLegalMoves(g_work_board, legal);
      if (legal.Find(g_ponder_move) < legal.count) {
        reply += " ponder " + Coord(g_ponder_move);
        g_expected_ponder = g_ponder_move;
        g_hint_agrees = true;
      }
    }
  }
  SendBestMove(reply);
  ClearBestMoves(false);
  if (g_opt.simulate_hint && g_hint_agrees)
    g_hint_move = g_expected_ponder;
  else
    g_hint_move.Clear();
  g_searching = false;
}

// A result claim or resignation that belongs to no search of the GUI's:
// one of a search whose position the engine refused (an engine that
// refuses each move of a game too long for it resigns after each), or one
// of an abandoned search before the awaited pong. It is not passed on, nor
// answered with "result". A resignation or win claim of the refused search
// ends that search: the next set-up waits for no move of it.
static void StaleResultClaim(bool ends_search) {
  if (g_awaited_pong != 0) {
    LogLine("Result claim discarded, it answers an abandoned search.", "- ");
    return;
  }
  LogLine("Result claim discarded, the engine refused the position.", "- ");
  if (ends_search && g_engine_state == STATE_THINKING) {
    g_engine_state = STATE_IDLE;
    g_poll_state = 0;
    StateChanged();
  }
}

// A result claim or resignation: the search is over. A search the GUI
// still waits for is answered; one that has had its best move already
// (the engine refused its position) is not answered again.
static void ResultClaimed() {
  g_hint_move.Clear();
  ClearBestMoves(true);
  g_expected_ponder.Clear();
  g_engine_resigned = true;
  if (g_engine_state == STATE_THINKING && g_bestmove_owed)
    EmitBestMove();
  else
    g_engine_state = STATE_IDLE;
  StateChanged();
}

static bool StartsWithDigit(const std::string &s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
static bool StartsWithSigned(const std::string &s) {
  return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+');
}

static void ThinkingLine(const std::string &line) {
  std::string f1 = GetToken(line, 1), f2 = GetToken(line, 2), f3 = GetToken(line, 3), f4 = GetToken(line, 4);
  if (g_engine_state == STATE_IDLE) g_engine_state = STATE_PONDERING;
  g_engine_game.ReplayOnto(g_work_board);
  int state = g_engine_state;
  bool hint = !g_hint_move.IsEmpty();

  int depth = NormalDepth(ReadInt64(f1));
  g_last_depth = depth;
  std::string out = "info depth " + std::to_string(depth);
  DepthLimitTest(depth);

  int64_t score = ReadInt(f2);
  if (g_opt.white_score) {
    int reported_side;
    if (state == STATE_THINKING || state == STATE_ANALYZING || !hint)
      reported_side = g_work_board.side;
    else
      reported_side = 1 - g_work_board.side;
    if (reported_side == 1) score = -score;
  }
  score = std::clamp<int64_t>(score, INT32_MIN, INT32_MAX);
  g_last_score = static_cast<int>(score);
  int64_t mate = g_opt.mate_score;
  if (mate != 0 && score > mate - 400)
    out += " score mate " + IntField((mate - score + 1) / 2);
  else if (mate != 0 && score < 400 - mate)
    out += " score mate -" + IntField((mate + score + 2) / 2);
  else
    out += " score cp " + std::to_string(score);

  int64_t centis = ReadInt64(f3);
  out += " time " + TimeField(centis);
  int64_t nodes = ReadInt64(f4);
  if (nodes < 0)
    LogLine("negative movecount", "S>");
  else
    out += NodesAndNps(nodes, centis);
  NodeLimitTest(nodes);

  if (state == STATE_ANALYZING || (depth >= g_opt.noise && (state == STATE_THINKING || g_hint_agrees))) {
    int count = 5;
    if (state == STATE_PONDERING && hint) {
      g_work_board.PlayMove(g_hint_move, true);
      count = 6;
    }
    bool first = true;
    for (int k = 5;; k++) {
      std::string field = GetToken(line, k, " \t\r\n;");
      if (field.empty()) break;
      ChessMove m = g_work_board.ParseMoveText(field.c_str());
      if (m.IsEmpty()) continue;
      if (state != STATE_PONDERING) {
        if (count == 5) g_best_move = m;
        if (count == 6) g_ponder_move = m;
      }
      g_work_board.PlayMove(m, false);
      if (state == STATE_THINKING || state == STATE_ANALYZING || count > 5) {
        out += first ? " pv " : " ";
        out += Coord(m);
        first = false;
      }
      count++;
    }
  }
  SendToGui(out);
  if (g_poll_state == 1) g_poll_state = 2;
}

static void Stat01Line(const std::string &line) {
  std::string f2 = GetToken(line, 2);
  if (f2.empty()) return;
  int64_t centis = ReadInt64(f2);
  std::string out = "info time " + TimeField(centis);
  std::string f3 = GetToken(line, 3);
  if (!f3.empty()) {
    out += NodesAndNps(ReadInt64(f3), centis);
    NodeLimitTest(ReadInt64(f3));
    std::string f4 = GetToken(line, 4);
    if (!f4.empty()) {
      int depth = NormalDepth(ReadInt64(f4));
      out += " depth " + std::to_string(depth);
      DepthLimitTest(depth);
      std::string f5 = GetToken(line, 5), f6 = GetToken(line, 6);
      if (!f5.empty() && !f6.empty()) {
        out += " currmovenumber " + IntField(SatSub(ReadInt64(f6), ReadInt64(f5)));
        std::string f7 = GetToken(line, 7);
        if (!f7.empty()) out += CurrMove(f7);
      }
    }
  }
  SendToGui(out);
}

static void CurMovLine(const std::string &line) {
  const char *delims = "= \t\r\n";
  std::string f2 = GetToken(line, 2, delims);
  if (f2.empty()) return;
  int depth = ReadInt(f2);
  if (depth < 1) depth = 1;
  std::string out = "info depth " + std::to_string(depth);
  DepthLimitTest(depth);
  std::string f3 = GetToken(line, 3, delims);
  if (!f3.empty()) out += " currmovenumber " + IntField(SatAdd(ReadInt64(f3), 2));
  std::string f5 = GetToken(line, 5, delims);
  if (!f5.empty()) out += CurrMove(f5);
  SendToGui(out);
}

// What an error answer names: the text after the colon that follows the
// word ending at p and an optional reason in parentheses, as in
// "Illegal move (reason): e2e4" or "Error (unknown command): edit"; empty
// when there is no such colon.
static std::string NamedText(const std::string &line, size_t p) {
  p = line.find_first_not_of(kWhite, p);
  if (p != std::string::npos && line[p] == '(') {
    int depth = 0;
    for (; p < line.size(); p++) {
      if (line[p] == '(') depth++;
      if (line[p] == ')' && --depth == 0) break;
    }
    if (p < line.size()) p++;
  }
  p = line.find_first_not_of(kWhite, p);
  if (p == std::string::npos || line[p] != ':') return std::string();
  return Trim(line.substr(p + 1));
}

// A move text as the engine names it, without "usermove " in front.
static std::string WithoutUsermove(const std::string &named) {
  return named.compare(0, 9, "usermove ") == 0 ? Trim(named.substr(9)) : named;
}

static bool Holds(const std::vector<std::string> &lines, const std::string &text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Whether an "Illegal move" line names a move the engine was sent, with or
// without "usermove " in front.
static bool NamesSentMove(const std::string &line) {
  std::string named = WithoutUsermove(NamedText(line, line.find("move") + 4));
  return !named.empty() && Holds(sent_moves, named);
}

// Whether a line is the engine's refusal of the position set up for it
// ("tellusererror Illegal position", "Illegal position: ...", or "Error
// (...): " naming a line of the set-up or a move to the position, as an
// engine whose game record is full names each move past it); reason is
// what the engine gives as its reason.
static bool RefusesPosition(const std::string &line, std::string &reason) {
  std::string t1 = GetToken(line, 1);
  if (!setup_lines.empty() && t1 == "tellusererror") {
    reason = Trim(line.substr(t1.size()));
    if (reason.empty()) reason = line;
    return true;
  }
  if (!setup_lines.empty() && t1 == "Illegal" && GetToken(line, 2).compare(0, 8, "position") == 0) {
    reason = line;
    return true;
  }
  if (line.compare(0, 5, "Error") == 0 && line.find('(') != std::string::npos) {
    std::string named = NamedText(line, 5);
    if (named.empty()) return false;
    // A setboard line may be named without its position text, a move with
    // "usermove " in front.
    std::string move = WithoutUsermove(named);
    bool names_setup = Holds(setup_lines, named) || Holds(moves_to_position, move) ||
                       (!setup_lines.empty() && GetToken(named, 1) == "setboard" &&
                        GetToken(setup_lines.front(), 1) == "setboard");
    if (names_setup) reason = line;
    return names_setup;
  }
  return false;
}

bool HandleEngineLine(const std::string &raw, int) {
  std::string line = Trim(raw);
  if (line.empty()) return true;
  StateGuard lk(g_state_lock);
  LogLine(line, "S>");
  std::string t1 = GetToken(line, 1);
  if ((StartsWithDigit(t1) || t1[0] == '.') && GetToken(line, 2) == "...") {
    line = "move " + GetToken(line, 3);
    t1 = "move";
  }
  if (t1 == "move") {
    EngineMove(lk, GetToken(line, 2));
  } else if (t1 == "Hint:") {
    g_engine_game.ReplayOnto(g_work_board);
    g_hint_move = g_work_board.ParseMoveText(GetToken(line, 2).c_str());
    g_hint_agrees = g_hint_move == g_expected_ponder;
  } else if ((line == "resign" || t1 == "1-0" || t1 == "0-1" || t1 == "1/2-1/2") &&
             (position_refused || g_awaited_pong != 0)) {
    StaleResultClaim(t1 != "1/2-1/2");
  } else if (line == "resign" || t1 == "1-0" || t1 == "0-1") {
    g_poll_state = 0;
    SendToGui("info string " + line);
    // A resignation loses the game for the side to move.
    std::string result = line == "resign" ? (GuiWhiteToMove() ? "0-1" : "1-0") : t1;
    SendToEngine("result " + result);
    ResultClaimed();
  } else if (t1 == "1/2-1/2") {
    g_poll_state = 0;
    SendToGui("info string " + line);
  } else if (t1 == "feature") {
    ParseFeature(line);
  } else if (t1 == "pong") {
    if (g_awaited_pong != 0 && ReadInt(GetToken(line, 2)) == g_awaited_pong) {
      g_awaited_pong = 0;
      StateChanged();
    }
  } else if (g_awaited_pong != 0) {
    // Until the awaited pong the engine answers the commands of an
    // abandoned search: its errors and thinking output concern no search
    // of the GUI's.
  } else if (std::string reason; RefusesPosition(line, reason)) {
    PositionRefused(reason);
  } else if (t1 == "Illegal" && GetToken(line, 2).compare(0, 4, "move") == 0) {
    if (NamesSentMove(line)) {
      LogLine("The engine refused a move.", "- ");
      EngineOutOfStep(lk, "the engine refused a move (" + line + ")");
    } else {
      LogLine("The engine refused a command; ignored.", "- ");
    }
  } else if (!g_searching) {
    // Thinking output outside a search is passed on to no one.
  } else if (t1 == "stat01:") {
    Stat01Line(line);
  } else if (line.compare(0, 10, "var:curmov") == 0) {
    CurMovLine(line);
  } else if (StartsWithDigit(t1) && StartsWithSigned(GetToken(line, 2)) && StartsWithDigit(GetToken(line, 3)) &&
             StartsWithSigned(GetToken(line, 4))) {
    ThinkingLine(line);
  }
  return true;
}

}  // namespace tolvex
