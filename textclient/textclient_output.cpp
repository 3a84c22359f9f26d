// velmor-shell output: the reply hook UI_Notify, the search printer
// UI_ShowSearch and the text board UI_DrawBoard. UI_Notify also drives play:
// a "position" reply with the engine's side to move asks the shell to search.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/velmor.h"
#include "platform/clock.h"
#include "shell/replies.h"
#include "textclient/textclient.h"
#include "textclient/textclient_int.h"

namespace textclient {

char epdstr[EPDSTR_SIZE];
char game_result[32];
int board[64];
int peval[64];
char hint[32];
char lastmv[32];
std::string move_history;
int ply = 0;
double wclock = 0, bclock = 0, target_time = 0;
double solution_time = 0;
long solution_nodes = 0;
int idle_replies = 0;

// Memory of the search printer between reports.
constexpr int64_t FIRST_OLD_ACN = 10000;
static int64_t old_acn = FIRST_OLD_ACN;
static int old_acd = 0, old_ce = 0, old_mvn = 0;
static int early_score = 0;

constexpr int PV_CHARS = 255;          // a report's variation is cut to this
constexpr int WRAP_COLUMN = 47;        // console variation lines break at a blank from this column
constexpr int WRAP_INDENT = 27;        // continuation lines start with this many blanks
constexpr int64_t EARLY_NODES = 499999;     // reports up to this count give the early score
constexpr int64_t SWING_NODES = 1000000;    // a score swing is logged for searches beyond this
constexpr int SWING_SCORE = 69;
constexpr int SWING_NEAR_ZERO = 99;
constexpr int MVN_LAST = REPORT_MVN_FAIL_LOW - 1;  // the highest move number

void ResetOutput() {
  epdstr[0] = '\0';
  for (int i = 0; i < 64; ++i) board[i] = ' ';
  memset(peval, 0, sizeof peval);
  hint[0] = lastmv[0] = game_result[0] = '\0';
  move_history.clear();
  ply = 0;
  wclock = bclock = target_time = 0;
  solution_time = 0;
  solution_nodes = 0;
  old_acn = FIRST_OLD_ACN;
  old_acd = old_ce = old_mvn = 0;
  early_score = 0;
}

// --- Reports ---------------------------------------------------------------------------

static void SearchHeader() {
  target_time = 0;
  Send("get_clock");
  Send("get_target");
  double c = computer == SIDE_WHITE ? wclock : computer == SIDE_BLACK ? bclock : 0;
  long secs = c > 0 ? static_cast<long>(c) : 0;
  if (xboard) {
    LogOnly("Wclock= %0.1f, Bclock= %0.1f, Target= %0.1f\n", wclock, bclock, target_time);
    return;
  }
  Printf("\nMove# %d   Clock= %.2ld:%.2ld:%.2ld   Target= %7.1f", ply / 2 + 1, secs / 3600, secs / 60 % 60,
         secs % 60, target_time);
}

void UI_ShowSearch(const char* fields) {
  const ShellReport r = ShellReadReport(fields);
  bool final = r.it == REPORT_FINAL;
  // 1. Mate scores back to the engine's scale.
  int score = ShellScoreOfCode(r.ce);
  // 2, 3, 4. Early score, a new search, the node memory.
  if (r.acn <= EARLY_NODES) early_score = score;
  if (static_cast<uint64_t>(r.acn) < static_cast<uint64_t>(old_acn)) SearchHeader();
  old_acn = r.acn;
  // 5. Reports that show nothing new.
  if (!final) {
    if (prefs.noise > r.acs || r.acd == 0 || r.mvn == old_mvn) return;
    if (r.mvn >= 1 && r.mvn <= MVN_LAST && r.acd == old_acd && score == old_ce) return;
  }
  // 6. Depth text.
  char depth[16];
  const char* mark = r.mvn == REPORT_MVN_FAIL_LOW ? "--" : r.mvn == 0 ? ". " : "  ";
  snprintf(depth, sizeof depth, "%2d%s", r.acd, mark);
  // The variation is shown with a blank before it.
  std::string pv = r.mvn == 0 ? std::string(" ") : (" " + r.pv).substr(0, PV_CHARS);
  // 7. Nodes per second.
  long nps = r.acs < 0.5 ? 0 : static_cast<long>(static_cast<double>(r.acn) / r.acs);
  const char* bare_pv = pv.empty() ? "" : pv.c_str() + (pv[0] == ' ' ? 1 : 0);
  if (!xboard) {
    // 8. Console line.
    long minutes = static_cast<long>(r.acs / 60);
    double secs = r.acs - 60.0 * static_cast<double>(minutes);
    char head[96];
    if (r.mvn == 0)
      snprintf(head, sizeof head, "%02ld:%04.1f %6ld %s ", minutes, secs, static_cast<long>(r.acn / 1000), depth);
    else
      snprintf(head, sizeof head, "%02ld:%04.1f %6ld %s %5d ", minutes, secs, static_cast<long>(r.acn / 1000), depth,
               score);
    char wrapped[1024];
    WrapVariation(pv.c_str(), wrapped, sizeof wrapped, WRAP_COLUMN, WRAP_INDENT);
    if (post) Print((std::string(head) + wrapped).c_str());
  } else if (r.acn > 5 && post && bare_pv[0]) {
    // 9. Thinking line of the xboard protocol; the end of an iteration,
    // which has no variation, makes none (a GUI would show a depth and a
    // score without moves).
    Printf("%2d %5d %6.0f %7ld   %s", r.acd, score, r.acs * 100, static_cast<long>(r.acn), bare_pv);
  }
  if (final) {
    double acn = r.acn ? static_cast<double>(r.acn) : 1.0;
    if (!xboard) {
      // 10. Statistics of the search.
      Printf("N: %ld  Q: %0.1f%c  E: %0.1f%c  H: %0.1f%c/%d%c  L: %ld  NPS= %ld  CPU= %0.1f\n",
             static_cast<long>(r.acn), static_cast<double>(r.acq) * 100 / acn, '%',
             static_cast<double>(r.ace) * 100 / acn, '%', static_cast<double>(r.ach) * 100 / static_cast<double>(r.achp + 1),
             '%', r.acttf, '%', static_cast<long>(r.acl), nps, r.acs);
      if (prefs.epd_batch) Printf("\nSolution: time= %0.1f  nodes=%ld\n\n", solution_time, solution_nodes);
    } else if (r.acs > 0 && r.acn != 0) {
      // 11. Kibitz line. Its speed is worked out for any time it shows, as
      // velmorx's is: a search after a ponder hit often ends within half a
      // second, where the statistics above show none.
      int a = std::abs(score);
      const double speed = static_cast<double>(r.acn) / r.acs;
      const long kibitz_nps = !(speed > 0) ? 0 : speed < static_cast<double>(LONG_MAX) ? static_cast<long>(speed) : LONG_MAX;
      Printf("tellics kibitz score=%c%d.%02d, depth=%d, time=%0.1f, nps=%ldK, (%s)", score < 0 ? '-' : '+', a / 100,
             a % 100, r.acd, r.acs, kibitz_nps / 1000, bare_pv);
    }
    // 12. A score that swung late in a long search.
    if (r.acn > SWING_NODES && std::abs(score - early_score) > SWING_SCORE &&
        (std::abs(score) <= SWING_NEAR_ZERO || std::abs(early_score) <= SWING_NEAR_ZERO))
      LogOnly("## %s\n", epdstr);
  }
  // 13. Memory of the last shown report.
  old_acd = r.acd;
  old_ce = score;
  old_mvn = r.mvn;
}

// --- The promotion hint -----------------------------------------------------------------

// The move the user typed, with a queen as its promotion piece: what
// followed the move's last rank is dropped (a letter that names no
// promotion piece, as in "e8k", or an "=" with one), and a pawn capture
// written by files alone ("axb") takes its piece after "=".
static std::string PromotionExample(const std::string& typed) {
  const size_t rank = typed.find_last_of("12345678");
  if (rank != std::string::npos) return typed.substr(0, rank + 1) + "q";
  std::string move = typed.substr(0, typed.find('='));
  if (move.size() >= 3 && move[1] == 'x')
    move.resize(3);
  else if (move.size() >= 2)
    move.resize(2);
  else
    return move + "q";
  return move + "=q";
}

// --- A full game record -------------------------------------------------------------

bool RecordAtEnd() { return ply >= MAX_GAME_PLY - 1; }
bool RecordFull() { return xboard && RecordAtEnd(); }

void ResignFullRecord() {
  computer = SIDE_NONE;
  DiscardSearch();
  Protocol("resign");
}

// --- Text board --------------------------------------------------------------------------

void UI_DrawBoard(int values) {
  if (xboard)
    LogOnly("fen %s\n", epdstr);
  else
    Printf("%s\n", epdstr);
  for (int rank = 7; rank >= 0; --rank) {
    std::string row;
    for (int file = 0; file < 8; ++file) {
      int sq = prefs.flip ? 63 - (8 * rank + file) : 8 * rank + file;
      int c = board[sq];
      row += ' ';
      if (c == ' ' || c == 0)
        row += (rank + file) % 2 == 0 ? '+' : '-';
      else
        row += c == 'p' ? 'o' : static_cast<char>(c);
    }
    if (values) {
      row += "   ";
      for (int file = 0; file < 8; ++file) {
        int sq = prefs.flip ? 63 - (8 * rank + file) : 8 * rank + file;
        char v[16];
        if (board[sq] == ' ' || board[sq] == 0)
          snprintf(v, sizeof v, "   - ");
        else
          snprintf(v, sizeof v, "%4d ", peval[sq]);
        row += v;
      }
    }
    if (xboard)
      LogOnly("%s", row.c_str());
    else
      Print(row.c_str());
  }
  const char* side = player == SIDE_WHITE ? "white\n" : "black\n";
  if (xboard)
    LogOnly("%s", side);
  else
    Print(side);
}

// --- Replies -----------------------------------------------------------------------------

// The position sequence of a "position" reply.
static void NewPosition(const std::string& text) {
  snprintf(epdstr, sizeof epdstr, "%s", text.c_str());
  // The game-end words of a position follow its "position" reply.
  game_result[0] = '\0';
  // 2. The board from the FEN board field.
  char squares[64];
  const size_t i = ShellReadBoard(text, squares);
  for (int sq = 0; sq < 64; ++sq) board[sq] = squares[sq];
  // 3. The side to move.
  player = i + 1 < text.size() ? text[i + 1] : 0;
  hint[0] = '\0';
  // The position that a discard announces again is not shown again.
  if (quiet) return;
  // 4-6. Comment, board and book moves.
  Send("get_comment");
  if (autoplay == AUTOPLAY_OFF || init) UI_DrawBoard(0);
  Send("get_book_moves");
  // 7. A search when the engine is to move, or in analyze mode.
  if (computer == SIDE_NONE && analyze == 1) {
    SetAnalysisMode(ANALYSIS_TIMED);
    BeginSearch();
  } else if (computer == player) {
    SetAnalysisMode(ANALYSIS_PLAY);
    BeginSearch();
  }
}

// The engine's move or the opponent's as the xboard protocol has it: the
// coordinate text, a promotion as a lower-case letter without "=".
static std::string XboardMove(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == '.') c = ' ';
  // The second word.
  size_t a = t.find_first_not_of(' ');
  a = a == std::string::npos ? t.size() : t.find(' ', a);
  a = a == std::string::npos ? t.size() : t.find_first_not_of(' ', a);
  if (a == std::string::npos) return "";
  size_t b = t.find(' ', a);
  std::string move = t.substr(a, b == std::string::npos ? std::string::npos : b - a);
  std::string out;
  for (char c : move)
    if (c != '=') out += static_cast<char>(out.size() >= 4 ? tolower(static_cast<unsigned char>(c)) : c);
  return out;
}

static void Pondering(const std::string& rest) {
  size_t end = rest.find(' ');
  std::string move = rest.substr(0, end);
  if (move.empty()) return;
  snprintf(hint, sizeof hint, "%s", move.c_str());
  search_running = 1;
  game_search = 0;
  search_pending = 0;
  if (xboard) {
    Printf("Hint: %s", hint);
    return;
  }
  // The move just played, as the shell names the last move of the game: the
  // history would not do, since the shell cuts a long one short of the
  // game's end.
  Send("get_prev_move");
  Printf("\nPlayed %s,  Pondering %s", lastmv, hint);
}

// The last move of the game in coordinates, as "Played" shows it: an
// en-passant capture without the "ep" the shell adds to it.
static void PreviousMove(const std::string& rest) {
  std::string move(ShellReplyWord(rest, 0));
  if (move.empty() || move == "none") return;
  if (move.size() > 4 && move.compare(move.size() - 2, 2, "ep") == 0) move.resize(move.size() - 2);
  snprintf(lastmv, sizeof lastmv, "%s", move.c_str());
}

// A search has started: the client's limits count from now.
static void Searching() {
  // The limits count from the request when there was one.
  search_start_ms = search_pending ? search_request_ms : plat::NowMs();
  search_running = 1;
  search_pending = 0;
  game_search = analysis_mode_sent == ANALYSIS_PLAY && !batch_job;
  search_reports = 0;
  stop_sent = 0;
}

static void ReportReply(const std::string& rest) {
  const ShellReport r = ShellReadReport(rest);
  if (r.it != REPORT_FINAL && !r.pv.empty()) ++search_reports;
  // The depth limit of an xboard "sd": once n iterations are complete the
  // game search is ended, and nothing deeper is shown.
  if (xboard && sd_limit > 0 && game_search && (r.it > sd_limit || r.acd > sd_limit)) {
    if (r.it != REPORT_FINAL && !stop_sent && search_reports > 0) {
      stop_sent = 1;
      Send("end_search");
    }
    if (r.acd > sd_limit) return;
  }
  UI_ShowSearch(rest.c_str());
}

// A text that only the console shows: a GUI could take it for a command,
// so in xboard mode it goes to the log alone.
static void ConsoleOnly(const std::string& text) {
  if (xboard)
    LogOnly("%s", text.c_str());
  else
    Print(text.c_str());
}

// A result: the reply's word at the console, the protocol's claim to a GUI
// (not for the position a discard announces again). It is kept for a
// request to move in that position.
static void Claim(const std::string& word, const char* claim) {
  snprintf(game_result, sizeof game_result, "%s", xboard ? claim : word.c_str());
  if (!quiet) Print(game_result);
}

void UI_Notify(const char* reply) {
  if (!reply || !reply[0]) return;
  // A copy: the reply may be long (a history), and nested replies reuse the
  // shell's buffers.
  const std::string line(ShellReplyLine(reply));
  const ShellReply r = ShellSplitReply(line);
  const std::string rest(r.text);

  switch (r.kind) {
    case REPLY_REPORT: ReportReply(rest); break;
    case REPLY_SOLUTION: {
      if (rest.empty()) break;
      solution_time = ShellReplySeconds(rest);
      const std::string_view nodes = ShellReplyWord(rest, 1);
      if (!nodes.empty()) solution_nodes = static_cast<long>(std::max<int64_t>(ShellReplyCount(nodes), 0));
      break;
    }
    case REPLY_MOVE: {
      if (!xboard) {
        Print(rest.c_str());
        break;
      }
      // The engine's move goes to the GUI; the opponent's, which the GUI
      // sent itself, only as a note for a person reading along.
      std::string move = XboardMove(rest);
      if (player == computer)
        Printf("move %s", move.c_str());
      else
        Notef("opponent_move %s", move.c_str());
      break;
    }
    case REPLY_ILLEGAL_MOVE:
    case REPLY_PROMOTE:
      if (xboard)
        Printf("Illegal move: %s", last_move);
      else if (r.kind == REPLY_ILLEGAL_MOVE)
        Print("?");
      else
        Printf("Promotion: say which piece with q, r, b or n after the move, as in %s",
               PromotionExample(last_move).c_str());
      break;
    case REPLY_PONDERING: Pondering(rest); break;
    case REPLY_SEARCHING: Searching(); break;
    case REPLY_IDLE:
      ++idle_replies;
      search_running = 0;
      game_search = 0;
      break;
    case REPLY_BATCH_END:
      // A batch job ended: the next searches are the game's again. The end
      // of the job that the start of the next one ended leaves that one's
      // word alone.
      if (job_start_idles < 0 || idle_replies != job_start_idles) batch_job = 0;
      break;
    case REPLY_POSITION: NewPosition(rest); break;
    case REPLY_COMMENT: ConsoleOnly(rest); break;
    case REPLY_HISTORY: move_history = rest; break;
    case REPLY_PREV_MOVE: PreviousMove(rest); break;
    case REPLY_PLY:
      ply = ShellReplyInt(rest);
      // The engine to move in a full record could not play its move.
      if (!quiet && RecordFull() && computer == player) ResignFullRecord();
      break;
    case REPLY_CLOCK:
      wclock = ShellReplySeconds(ShellReplyWord(rest, 0));
      bclock = ShellReplySeconds(ShellReplyWord(rest, 1));
      break;
    case REPLY_TARGET: target_time = ShellReplySeconds(rest); break;
    case REPLY_BOOK_MOVES:
      if (line.size() > 12) ConsoleOnly(line);
      break;
    case REPLY_INFO: ConsoleOnly(line); break;
    case REPLY_PIECE_VALUES:
      memset(peval, 0, sizeof peval);
      ShellReadSquareValues(rest, peval);
      UI_DrawBoard(1);
      break;
    case REPLY_CHECKMATE: Claim(line, player == SIDE_WHITE ? "0-1 {Black mates}" : "1-0 {White mates}"); break;
    case REPLY_DRAW:
      // A GUI judges draws itself: a claim it finds false (the material rule
      // of the shell is wider than the rules of the game) forfeits the game.
      // The position a discard announces again was said before.
      if (!quiet) ConsoleOnly(line);
      break;
    case REPLY_STALEMATE: Claim(line, "1/2-1/2 {Stalemate}"); break;
    case REPLY_ERROR:
      // A command the shell refused, or a problem the engine reported.
      Note(rest.c_str());
      break;
    case REPLY_MESSAGE:
      // The game library's own text (the "?" of an ambiguous move text, the
      // progress of a book build).
      ConsoleOnly(rest);
      break;
    case REPLY_RESIGN:
      if (xboard) Print("tellics resign");
      Print(line.c_str());
      break;
    default: break;
  }
}

}  // namespace textclient
