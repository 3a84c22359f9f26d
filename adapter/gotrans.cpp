#include "adapter/gotrans.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/log.h"
#include "adapter/movegen.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"

namespace tolvex {

int g_own_time = -1;
int g_opp_time = -1;
int g_kept_movestogo = -1;
int g_level_moves = 0;
int g_level_minutes = 5;
int g_level_inc = 0;
CountDown g_move_clock;
CountDown g_opp_clock;
GameRecord g_engine_game;
bool g_analysed_since_play = false;

int64_t g_node_limit = -1;

// The engine holds the depth limit or the node rate of an earlier search;
// "new" lifts both.
static bool engine_depth_limited = false;
static bool engine_nps_set = false;
// The engine has searched since its last "new": it may still be printing
// that search's lines and move, or its pondering after the move.
static bool searched_since_new = false;

// An infinite search gets clocks of a day (in ms).
static constexpr int kInfiniteTime = 8640000;
// How long a full set-up waits for a thinking engine's move: 21 steps of 250 ms.
static constexpr int kSetupWaitMs = 21 * 250;
// The engine's clock may lag the GUI's by this much before the level is re-sent.
static constexpr int kLagMs = 20000;
// A movetime search is told to move this much before its time is up
// (at most half of it), so that its answer arrives within the time.
static constexpr int kMoveNowLeadMs = 20;
// After that it gets as long as "stop" gives it before the adapter answers.
static constexpr int kMoveNowWaitMs = 41 * 250;
// The node speed taken for an engine without a node limit of its own, and
// the shortest time a node limit becomes.
static constexpr int64_t kAssumedNodesPerMs = 1000;
static constexpr int64_t kShortestNodeTimeMs = 100;

void ResetGoState() {
  g_own_time = g_opp_time = -1;
  g_kept_movestogo = -1;
  g_level_moves = 0;
  g_level_minutes = 5;
  g_level_inc = 0;
  g_move_clock.Reset();
  g_opp_clock.Reset();
  g_engine_game.Clear();
  g_analysed_since_play = false;
  engine_depth_limited = false;
  engine_nps_set = false;
  searched_since_new = false;
  g_node_limit = -1;
}

void SendDepth(int depth) {
  SendToEngine((g_opt.level_type == 2 ? "setlevel 0 " : "sd ") + std::to_string(depth));
}

void SendMoveTime(int ms) {
  // Below a second the engine still gets one: "st 0" would mean no limit at all.
  int seconds = ms / 1000;
  if (seconds < 1) seconds = 1;
  SendToEngine((g_opt.level_type == 2 ? "setlevel 2 " : "st ") + std::to_string(seconds));
}

void SendLevel(int moves, int seconds, int increment) {
  char buf[96];
  if (g_opt.level_type == 2) {
    if (seconds == 86400) {
      SendDepth(99);
      return;
    }
    if (moves != 0)
      snprintf(buf, sizeof buf, "setlevel 1 %d %d %d %d", moves, seconds, moves, seconds);
    else
      snprintf(buf, sizeof buf, "setlevel 5 %d %d", seconds, increment);
  } else if (seconds < 60) {
    snprintf(buf, sizeof buf, "level %d 0:%02d %d", moves, seconds, increment);
  } else {
    snprintf(buf, sizeof buf, "level %d %d %d", moves, seconds / 60, increment);
  }
  SendToEngine(buf);
}

void SendKeptLevel(int moves, int minutes, int increment) {
  SendLevel(moves, minutes * 60, increment);
  g_level_moves = moves;
  g_level_minutes = minutes;
  g_level_inc = increment;
}

static std::string MoveText(const ChessBoard &board, const ChessMove &m) {
  char buf[16];
  if (g_san_moves)
    board.MoveToText(m, buf, FORM_SAN);
  else
    MoveToCoord(m, buf);
  return buf;
}

// The clock values of a go line; a clock given as negative counts as run out (0).
struct GoParams {
  int wtime = -1, btime = -1, winc = -1, binc = -1, movestogo = -1, depth = -1, movetime = -1;
  int64_t nodes = -1;
  bool ponder = false, infinite = false;
  std::string searchmoves;  // the command, empty when none
};

static int ClockValue(const std::string &text) {
  int v = ReadInt(text);
  return v < 0 ? 0 : v;
}

static GoParams ReadGoLine(const std::string &line) {
  GoParams p;
  for (int i = 2;; i++) {
    std::string tok = GetToken(line, i);
    if (tok.empty()) break;
    std::string next = GetToken(line, i + 1);
    if (tok == "wtime") p.wtime = ClockValue(next), i++;
    else if (tok == "btime") p.btime = ClockValue(next), i++;
    else if (tok == "winc") p.winc = ReadInt(next), i++;
    else if (tok == "binc") p.binc = ReadInt(next), i++;
    else if (tok == "movestogo") p.movestogo = ReadInt(next), i++;
    else if (tok == "depth") p.depth = ReadInt(next), i++;
    else if (tok == "movetime") p.movetime = ReadInt(next), i++;
    else if (tok == "nodes") p.nodes = ReadInt64(next), i++;
    else if (tok == "mate") i++;
    else if (tok == "ponder") p.ponder = true;
    else if (tok == "infinite") p.infinite = true;
    else if (tok == "searchmoves" && (!g_opt.search.empty() || !g_opt.discard.empty())) {
      // Only the move list needs the GUI's position: it is replayed here, not on every "go".
      ChessBoard board;
      g_gui_game.ReplayOnto(board);
      MoveGenerator gen;
      MoveList legal, given;
      gen.GenerateLegalMoves(board, legal);
      for (;;) {
        ChessMove m;
        std::string t = GetToken(line, i + 1);
        if (!ParseCoordMove(board, m, t.c_str())) break;
        int at = legal.Find(m);
        if (at >= legal.count) break;
        given.Add(legal.moves[at]);
        i++;
      }
      const std::string &tmpl = g_opt.search.empty() ? g_opt.discard : g_opt.search;
      std::string text;
      const MoveList &list = g_opt.search.empty() ? legal : given;
      for (int k = 0; k < list.count; k++) {
        if (g_opt.search.empty() && given.Find(list.moves[k]) < given.count) continue;
        if (!text.empty()) text += ' ';
        text += MoveText(board, list.moves[k]);
      }
      if (!text.empty()) FormatOrLog(tmpl, 's', text, &p.searchmoves);
    }
  }
  return p;
}

// Whether the first k moves of the two games are equal.
static bool SamePrefix(int k) {
  for (int i = 0; i < k; i++)
    if (!(g_gui_game.moves[i] == g_engine_game.moves[i])) return false;
  return true;
}

// One "go" as it is worked through: its parameters, the two games' lengths
// and what the steps have decided so far.
struct GoRun {
  GoParams p;
  int count = 0;             // moves of the GUI game
  int n = 0;                 // moves of the engine game
  bool white = true;         // White to move in the GUI game
  int depth = -1;            // depth command of this search; -1 none
  bool full = false;         // the engine is set up afresh
  bool force_mode = false;   // the engine is in force mode
  bool must_force = false;   // the engine must be in force mode before the moves
  int nps = -1;              // node rate for an engine that takes "nps"; -1 none
};

// The clocks and limits that go with the move or "go" that starts the engine.
static void SendClocks(const GoRun &go) {
  if (g_time_feature) {
    if (g_own_time >= 0) SendToEngine("time " + std::to_string(g_own_time / 10));
    if (g_opp_time >= 0) SendToEngine("otim " + std::to_string(g_opp_time / 10));
  }
  if (go.depth > 0) {
    SendDepth(go.depth);
    engine_depth_limited = true;
  }
  if (go.p.movetime > 0) SendMoveTime(go.p.movetime);
  if (go.nps > 0) {
    SendToEngine("nps " + std::to_string(go.nps));
    engine_nps_set = true;
  }
}

// The games' lengths, the side to move and the clocks.
static GoRun StartGoRun(const GoParams &p) {
  GoRun go;
  go.p = p;
  go.count = g_gui_game.CountMoves();
  go.n = g_engine_game.CountMoves();
  go.white = GuiWhiteToMove();
  g_own_time = go.white ? p.wtime : p.btime;
  g_opp_time = go.white ? p.btime : p.wtime;
  return go;
}

// The depth limit of this search. A limit the engine still holds from an
// earlier "go" is lifted by the "new" of a full set-up (see NeedsFullSetUp),
// not by a large depth: some engines never end a search whose depth limit
// they cannot reach, as in a mate position.
static void TakeDepthLimit(GoRun &go) {
  g_depth_limit = go.p.depth >= 0 ? go.p.depth : -1;
  go.depth = g_depth_limit;
}

// A node limit: an engine that takes "nps" gets a node rate with a time
// limit of whole seconds whose product is the limit; any other engine
// searches for the time the nodes would take at an assumed speed, and is
// told to move once it reports that many nodes.
static void TakeNodeLimit(GoRun &go) {
  g_node_limit = -1;
  int64_t nodes = go.p.nodes;
  if (nodes <= 0) return;
  if (g_nps_feature) {
    int seconds = go.p.movetime >= 1000 ? go.p.movetime / 1000 : 1;
    go.p.movetime = seconds * 1000;
    go.nps = static_cast<int>(std::clamp<int64_t>(nodes / seconds, 1, INT32_MAX));
    return;
  }
  int64_t ms = std::clamp<int64_t>(nodes / kAssumedNodesPerMs, kShortestNodeTimeMs, INT32_MAX);
  if (go.p.movetime <= 0 || ms < go.p.movetime) go.p.movetime = static_cast<int>(ms);
  g_node_limit = nodes;
  SendToGui("info string The engine has no node limit: " + std::to_string(nodes) + " nodes approximated by " +
            std::to_string(go.p.movetime) + " ms");
}

// The engine ponders by itself after its move: nothing to tell it.
static void StartPondering(const GoParams &p) {
  if (g_opp_time > 0) {
    g_opp_clock.Start();
    g_opp_clock.Set(g_opp_time);
  } else {
    g_opp_clock.Reset();
  }
  g_kept_movestogo = p.movestogo;
  g_engine_state = STATE_PONDERING;
  g_searching = true;
  g_bestmove_owed = true;
  StateChanged();
}

// Whether the engine must be set up afresh to hold the GUI's game. An
// analysis that went back in the game is followed with "undo" instead.
static bool NeedsFullSetUp(GoRun &go) {
  if (g_gui_game.start.Compare(g_engine_game.start) != 0) return true;
  if (engine_depth_limited && go.depth <= 0) return true;
  if (engine_nps_set && go.nps <= 0) return true;
  if (go.count > go.n) return !SamePrefix(go.n) || go.n < 1;
  if (go.p.infinite && g_opt.use_undo) {
    if (!SamePrefix(go.count)) return true;
    if (go.n > go.count) {
      SendToEngine("force");
      go.force_mode = true;
      for (int k = go.n; k > go.count; k--) {
        SendToEngine("undo");
        g_engine_game.moves[k - 1].Clear();
      }
      go.n = go.count;
    }
    return go.n < 1;
  }
  LogLine("clear", "3");
  return true;
}

// The opponent the GUI names: title, rating, computer or human, name.
static void SendOpponent() {
  if (IsEmptySetting(g_opt.uci_opponent)) return;
  const std::string &o = g_opt.uci_opponent;
  g_opt.computer = GetToken(o, 3) == "computer";
  std::string rating = GetToken(o, 2);
  if (rating != "none" && ReadInt(rating) != 0) SendToEngine("rating 0 " + std::to_string(ReadInt(rating)));
  std::string name = JoinTokens(o, 4);
  if (g_name_feature && !name.empty()) SendToEngine("name " + name);
}

// In edit mode an engine takes castling as allowed wherever king and rook
// stand at home, and learns of no en-passant square; a position that says
// otherwise is noted in the log (a move the engine then makes in error
// sets it up afresh).
static void NoteWhatEditModeCannotSay(const ChessBoard &b) {
  static const struct {
    int right, king_square, king, rook_square, rook;
  } kCorners[] = {{WHITE_SHORT, 0x04, WKING, 0x07, WROOK},
                  {WHITE_LONG, 0x04, WKING, 0x00, WROOK},
                  {BLACK_SHORT, 0x74, BKING, 0x77, BROOK},
                  {BLACK_LONG, 0x74, BKING, 0x70, BROOK}};
  for (const auto &c : kCorners) {
    if (!(b.castling & c.right) && b.squares[c.king_square] == c.king && b.squares[c.rook_square] == c.rook) {
      LogLine("Edit mode cannot tell the engine this position's castling rights.", "- ");
      break;
    }
  }
  if (OnBoard(b.ep_square)) LogLine("Edit mode cannot tell the engine this position's en-passant square.", "- ");
}

// The engine game takes the GUI game's start position; one that is not the
// standard start position is set up in force mode.
static void SetUpStartPosition(GoRun &go) {
  g_engine_game.start.CopyFrom(g_gui_game.start);
  g_engine_game.start_move_number = g_gui_game.start_move_number;
  ChessBoard standard;
  standard.SetFen(kStartFen);
  if (g_engine_game.start.Compare(standard) == 0) return;
  if (g_opt.edit == 1) NoteWhatEditModeCannotSay(g_engine_game.start);
  char fen[128];
  std::string block = SendPositionSetup(g_opt.edit, g_engine_game.StartFen(fen));
  if (!go.force_mode) {
    SendToEngine("force");
    go.force_mode = true;
  }
  SendToEngine(block);
  NotePositionSetUp(block);
  // The edit block for White to move begins with "new", which leaves force mode.
  if (g_opt.edit != 0 && g_engine_game.start.side == 0) go.force_mode = false;
}

// Full set-up: empties the engine game, stops a thinking or analysing engine
// and starts a new game from the GUI game's start position.
static void FullSetUp(StateGuard &lk, GoRun &go) {
  g_engine_game.Clear();
  go.n = 0;
  g_hint_move.Clear();
  g_expected_ponder.Clear();
  g_engine_resigned = false;
  ClearBestMoves(true);
  g_poll_state = 0;
  if (g_engine_state == STATE_THINKING) {
    g_stop_move = true;
    MoveNowAndWait(lk, kSetupWaitMs);
    SendToEngine("force");
    go.force_mode = true;
  } else if (g_engine_state == STATE_ANALYZING) {
    SendToEngine("exit");
  }
  SendToEngine("new");
  // What an engine that has searched still prints before it reads "new"
  // (that search's lines and late move, or its pondering after the move)
  // belongs to no search of the GUI's: it is known by the pong that follows.
  if (searched_since_new) SendPingForDiscard();
  searched_since_new = false;
  ForgetSentMoves();
  engine_depth_limited = false;
  engine_nps_set = false;
  go.force_mode = false;
  g_analysed_since_play = false;
  SendPost();
  SendHardness();
  if (g_opt.show_thinking_move) g_poll_state = 1;
  go.must_force = !go.white || go.count > 0;
  SendOpponent();
  if (EngineRuns() && g_opt.computer) SendToEngine("computer");
  SetUpStartPosition(go);
  if (go.p.infinite && !g_opt.analyze) SendKeptLevel(1, 1440, 0);
  g_move_clock.Reset();
  g_opp_clock.Reset();
}

// Whether the engine's clock has fallen so far behind the GUI's that the
// level is to be worked out again.
static bool EngineClockLags() {
  return g_opt.level_extend != 3 &&
         static_cast<int64_t>(g_move_clock.Read()) + 1000LL * g_level_inc < int64_t{g_own_time} - kLagMs;
}

static void RunGo(StateGuard &lk, const GoParams &p, bool from_ponderhit);

// The GUI's "go" lines are counted; the move-time timer acts only for the
// search it was armed for. Its token is that count times two, plus one
// for the second stage.
static int go_serial = 0;
static DeadlineTimer::Clock::time_point go_began;
// The parameters of the GUI's last "go", for one more run when the engine
// has to be set up afresh during its search.
static GoParams last_go;
static bool retry_left = false;

static void MoveTimeUp(int token);
static DeadlineTimer move_timer(MoveTimeUp);

// A movetime search is told to move when its time is up; an engine that
// still has not moved kMoveNowWaitMs later is answered for, as "stop" does.
static void MoveTimeUp(int token) {
  StateGuard lk(g_state_lock);
  if (token / 2 != go_serial || !g_bestmove_owed || g_engine_state != STATE_THINKING) return;
  if (token % 2 == 0) {
    LogLine("Move time is up.", "- ");
    SendToEngine("?");
    move_timer.Arm(DeadlineTimer::Clock::now() + std::chrono::milliseconds(kMoveNowWaitMs), token + 1);
  } else {
    LogLine("No move after move time; the adapter answers.", "- ");
    EmitBestMove();
    SendPingForDiscard();
  }
}

static void ArmMoveTimer(const GoRun &go) {
  int ms = go.p.movetime;
  if (ms <= 0 || g_engine_state != STATE_THINKING) return;
  int lead = std::min(kMoveNowLeadMs, ms / 2);
  move_timer.Arm(go_began + std::chrono::milliseconds(ms - lead), go_serial * 2);
}

void StopGoTimers() { move_timer.Stop(); }

// The level for the GUI's clocks, sent when it differs from the
// last one. False when a Failsafe level change ran the whole "go" again.
static bool SendGoLevel(StateGuard &lk, GoRun &go, bool from_ponderhit) {
  const GoParams &p = go.p;
  if (p.infinite) {
    if (g_opt.noise == -1) SendToEngine("post");
    return true;
  }
  if (!go.full && !EngineClockLags()) return true;
  int own_inc = go.white ? p.winc : p.binc;
  // Worked out in 64 bits; the fields of the level command are ints.
  int64_t moves = p.movestogo >= 0 ? int64_t{p.movestogo} + (go.count - go.n) / 2 : 0;
  int64_t increment = own_inc > 0 ? (int64_t{own_inc} + 500) / 1000 : 0;
  int64_t bonus = go.full ? int64_t{go.count / 2} * increment * 1000 : 0;
  int64_t minutes = 1440, seconds = 0;
  if (g_own_time >= 0) {
    int64_t rem = g_move_clock.Read();
    // Worked out in signed arithmetic: a clock below what the engine has
    // spent gives the shortest level, never a wrapped-around huge one.
    minutes = (int64_t{g_own_time} + 3000 - 1000LL * g_level_inc - rem - bonus) / 60000;
    if (minutes < 0) minutes = 0;
    if (minutes == 0) {
      seconds = (int64_t{g_own_time} - 1000LL * g_level_inc - rem + 500) / 1000;
      if (seconds < 1) seconds = 1;
    }
  }
  if (g_opt.level_extend == 1 && moves > 0 && (go.count / 2) % moves != 0) moves = go.count / 2 + int64_t{p.movestogo};
  moves = std::min<int64_t>(moves, INT32_MAX);
  if (moves != g_level_moves || minutes != g_level_minutes || increment != g_level_inc || go.full) {
    if (g_opt.level_extend == 2 && !go.full) {
      g_engine_game.Clear();
      RunGo(lk, p, from_ponderhit);
      return false;
    }
    SendLevel(static_cast<int>(moves), static_cast<int>(minutes * 60 + seconds), static_cast<int>(increment));
  }
  g_level_moves = static_cast<int>(moves);
  g_level_inc = static_cast<int>(increment);
  if (minutes < g_level_minutes) g_level_minutes = static_cast<int>(minutes);
  return true;
}

// The first move the engine lacks, and whether it must be in force
// mode for the moves from there on.
static int FirstMissingMove(GoRun &go) {
  int first = 0;
  while (first < go.count && first < go.n && g_gui_game.moves[first] == g_engine_game.moves[first]) first++;
  int to_send = go.count - first;
  if (go.force_mode) return first;
  // An engine that may still be in force mode after an analysis would not
  // answer the move by itself.
  if (to_send > 1 || (to_send == 1 && ((go.p.infinite && g_opt.analyze) || g_analysed_since_play))) {
    SendToEngine("force");
    go.force_mode = true;
  } else if (to_send <= 0) {
    go.force_mode = true;
  }
  return first;
}

// The missing moves; the last one starts the engine unless it is in force mode.
static void SendMissingMoves(const GoRun &go, int first) {
  g_engine_game.ReplayOnto(g_work_board);
  for (int i = first; i < go.count; i++) {
    if (i == go.count - 1 && !go.force_mode) SendClocks(go);
    const ChessMove &m = g_gui_game.moves[i];
    g_engine_game.moves[i] = m;
    std::string text = MoveText(g_work_board, m);
    SendToEngine((g_usermove ? "usermove " : "") + text);
    NoteMoveSent(text);
    g_work_board.PlayMove(m, true);
  }
}

// The engine searches; an engine in force mode is started here.
static void StartSearch(const GoRun &go) {
  const GoParams &p = go.p;
  g_engine_state = p.infinite && g_opt.analyze ? STATE_ANALYZING : STATE_THINKING;
  g_stop_move = false;
  searched_since_new = true;
  if (go.force_mode) {
    if (g_engine_state == STATE_ANALYZING) {
      SendToEngine(p.searchmoves.empty() ? std::string("analyze") : p.searchmoves);
    } else {
      SendClocks(go);
      if (g_colors) SendToEngine(go.white ? "white" : "black");
      SendToEngine(p.searchmoves.empty() ? std::string("go") : p.searchmoves);
      if (!p.searchmoves.empty()) g_engine_state = STATE_ANALYZING;
    }
  }
  if (g_engine_state == STATE_ANALYZING)
    g_analysed_since_play = true;
  else if (go.force_mode)
    g_analysed_since_play = false;
  g_move_clock.Start();
  g_move_clock.Set(g_own_time >= 0 ? g_own_time : 0);
  g_searching = true;
  g_bestmove_owed = true;
  ArmMoveTimer(go);
  StateChanged();
}

static void RunGo(StateGuard &lk, const GoParams &p, bool from_ponderhit) {
  g_searching = false;
  GoRun go = StartGoRun(p);
  // A search of a position that holds a move that is not legal in turn (or
  // cannot be read at all), or of a game longer than its record keeps, is
  // answered at once with UCI's null move and the reason: the engine is not
  // asked, since no engine can be told that move (one that takes moves in
  // SAN would not even be sent it, and would search the position without
  // it), nor the moves the record lacks. So is a position whose side to move
  // has neither a king nor a move (an empty board): no game is over there,
  // and there is nothing to search. Pondering waits for "ponderhit",
  // which comes here again, or for "stop", which EmitBestMove answers the
  // same way. A game search in a finished position is answered at once with
  // UCI's null move too; analysis waits for "stop" as ever.
  if (!p.ponder) {
    GuiGameCheck check = CheckGuiGame();
    if (AnswerGuiGameFault(check)) return;
    if (!p.infinite && check.no_move) {
      LogLine("No legal move: the game is over.", "- ");
      SendBestMove("0000");
      return;
    }
  }
  g_poll_state = g_opt.show_thinking_move ? 1 : 0;
  TakeDepthLimit(go);
  if (!from_ponderhit) SendToGui("info depth 1 score cp 1");
  if (p.ponder) {
    StartPondering(p);
    return;
  }
  if (p.infinite)
    g_own_time = g_opp_time = kInfiniteTime;
  else
    TakeNodeLimit(go);
  go.full = NeedsFullSetUp(go);
  if (go.full) FullSetUp(lk, go);
  if (!SendGoLevel(lk, go, from_ponderhit)) return;
  if (go.must_force && !go.force_mode) {
    SendToEngine("force");
    go.force_mode = true;
  }
  if (g_engine_resigned) {
    EmitBestMove();
    return;
  }
  SendMissingMoves(go, FirstMissingMove(go));
  StartSearch(go);
}

void HandleGo(StateGuard &lk, const std::string &line, bool from_ponderhit) {
  g_searching = false;
  // Until this "go" starts a search, what the engine says (while a set-up
  // waits for it) belongs to an earlier one, which the GUI no longer waits for.
  g_bestmove_owed = false;
  go_began = DeadlineTimer::Clock::now();
  go_serial++;
  move_timer.Disarm();
  last_go = ReadGoLine(line);
  retry_left = true;
  RunGo(lk, last_go, from_ponderhit);
}

bool RetryGo(StateGuard &lk) {
  if (!retry_left) return false;
  retry_left = false;
  // A move the engine may still send for the abandoned search is known by
  // the pong that follows the set-up's "new"; the set-up does not wait for it.
  if (g_engine_state == STATE_THINKING) g_engine_state = STATE_IDLE;
  // The clock of the side to move has run since the "go"; a movetime
  // keeps its deadline.
  GoParams p = last_go;
  int &own = GuiWhiteToMove() ? p.wtime : p.btime;
  if (own > 0) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(DeadlineTimer::Clock::now() - go_began);
    own = static_cast<int>(std::max<int64_t>(int64_t{own} - spent.count(), 0));
  }
  RunGo(lk, p, true);
  return true;
}

void HandlePonderHit(StateGuard &lk) {
  // Only a ponder search that still waits for its answer goes on as a
  // search; one that "stop" has answered is over (a search now would give
  // its "go" a second best move).
  if (!last_go.ponder || !g_bestmove_owed) {
    LogLine("No ponder search waits for the ponder hit: ignored.", "- ");
    return;
  }
  std::string line = "go";
  if (g_kept_movestogo >= 0) {
    line += " movestogo " + std::to_string(g_kept_movestogo);
    g_kept_movestogo = -1;
  }
  if (g_depth_limit > 0) line += " depth " + std::to_string(g_depth_limit);
  if (g_own_time >= 0) {
    bool white = GuiWhiteToMove();
    line += (white ? " wtime " : " btime ") + std::to_string(g_own_time);
    int64_t opp = int64_t{g_opp_clock.Read()} + 1000LL * g_level_inc;
    if (opp != 0) {
      line += (white ? " btime " : " wtime ") + std::to_string(opp);
      g_opp_clock.Reset();
    }
  }
  HandleGo(lk, line, true);
}

}  // namespace tolvex
