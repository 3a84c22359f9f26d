// velmor-shell output: the reply hook UI_Notify, the search printer
// UI_ShowSearch and the text board UI_DrawBoard. UI_Notify also drives play:
// a "position" reply with the engine's side to move asks the shell to search.
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/velmor.h"
#include "platform/clock.h"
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
int shell_errors = 0;
int idle_replies = 0;

// Memory of the search printer between reports.
constexpr int64_t FIRST_OLD_ACN = 10000;
static int64_t old_acn = FIRST_OLD_ACN;
static int old_acd = 0, old_ce = 0, old_mvn = 0;
static int early_score = 0;

constexpr int PV_CHARS = 255;          // a report's variation is cut to this
constexpr int WRAP_COLUMN = 47;        // console variation lines break at a blank from this column
constexpr int WRAP_INDENT = 27;        // continuation lines start with this many blanks
constexpr int MATE_REPORT = 30000;     // report scores beyond this stand for mates
constexpr int MATE_SHIFT = 22768;      // the shell's shift of mate scores
constexpr int64_t EARLY_NODES = 499999;     // reports up to this count give the early score
constexpr int64_t SWING_NODES = 1000000;    // a score swing is logged for searches beyond this
constexpr int SWING_SCORE = 69;
constexpr int SWING_NEAR_ZERO = 99;
constexpr int MVN_FAIL_LOW = 254;
constexpr int MVN_LAST = 253;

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

// The fields of a "report" reply.
struct Report {
  int ce, it, acd, mvn, acttf;
  double acs;
  int64_t acn, acq, ace, achp, ach, acl;
  std::string pv;  // with its leading blank
};

// Takes the fields by name; each is a name, a blank and a value, ended by
// "; ". The variation runs from its name to the next ";".
static Report ParseReport(const char* fields) {
  Report r{};
  const char* p = fields;
  while (*p) {
    while (*p == ' ') ++p;
    const char* name = p;
    while (*p && *p != ' ' && *p != ';') ++p;
    std::string key(name, static_cast<size_t>(p - name));
    const char* end = strchr(p, ';');
    if (!end) end = p + strlen(p);
    std::string value(p, static_cast<size_t>(end - p));
    if (key == "pv") {
      r.pv = value.substr(0, PV_CHARS);
    } else {
      const char* v = value.c_str();
      long long n = ParseInteger(v, INT64_MIN, INT64_MAX);
      if (key == "ce") r.ce = static_cast<int>(n);
      else if (key == "it") r.it = static_cast<int>(n);
      else if (key == "acd") r.acd = static_cast<int>(n);
      else if (key == "acs") r.acs = ReadDecimal(v);
      else if (key == "mvn") r.mvn = static_cast<int>(n);
      else if (key == "acn") r.acn = n;
      else if (key == "acq") r.acq = n;
      else if (key == "ace") r.ace = n;
      else if (key == "achp") r.achp = n;
      else if (key == "ach") r.ach = n;
      else if (key == "acl") r.acl = n;
      else if (key == "acttf") r.acttf = static_cast<int>(n);
    }
    p = *end ? end + 1 : end;
  }
  return r;
}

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
  Report r = ParseReport(fields);
  bool final = r.it == -1;
  // 1. Mate scores back to the engine's scale.
  int score = r.ce;
  if (score > MATE_REPORT) score -= MATE_SHIFT;
  if (score < -MATE_REPORT) score += MATE_SHIFT;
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
  const char* mark = r.mvn == MVN_FAIL_LOW ? "--" : r.mvn == 0 ? ". " : "  ";
  snprintf(depth, sizeof depth, "%2d%s", r.acd, mark);
  std::string pv = r.mvn == 0 ? std::string(" ") : r.pv;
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
      // 11. Kibitz line.
      int a = std::abs(score);
      Printf("tellics kibitz score=%c%d.%02d, depth=%d, time=%0.1f, nps=%ldK, (%s)", score < 0 ? '-' : '+', a / 100,
             a % 100, r.acd, r.acs, nps / 1000, bare_pv);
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
  // 2. The board from the FEN board field, from a8 on.
  for (int i = 0; i < 64; ++i) board[i] = ' ';
  int sq = 56;
  size_t i = 0;
  for (; i < text.size() && text[i] != ' '; ++i) {
    char c = text[i];
    if (c == '/') {
      sq -= 16;
    } else if (c >= '1' && c <= '8') {
      sq += c - '0';
    } else {
      if (sq >= 0 && sq < 64) board[sq] = c;
      ++sq;
    }
  }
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
  Send("set_options notation 0");
  Send("get_history");
  Sendf("set_options notation %d", prefs.notation);
  // The last word of the history (the only one after the game's first
  // move), without the blank that ends it.
  const std::string& h = move_history;
  size_t last = h.find_last_not_of(' ');
  if (last != std::string::npos) {
    size_t first = h.find_last_of(' ', last);
    first = first == std::string::npos ? 0 : first + 1;
    snprintf(lastmv, sizeof lastmv, "%s", h.substr(first, last + 1 - first).c_str());
  }
  Printf("\nPlayed %s,  Pondering %s", lastmv, hint);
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
  Report r = ParseReport(rest.c_str());
  if (r.it != -1 && r.pv.find_first_not_of(' ') != std::string::npos) ++search_reports;
  // The depth limit of an xboard "sd": once n iterations are complete the
  // game search is ended, and nothing deeper is shown.
  if (xboard && sd_limit > 0 && game_search && (r.it > sd_limit || r.acd > sd_limit)) {
    if (r.it != -1 && !stop_sent && search_reports > 0) {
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

// The second blank-separated word of a text ("" when there is none).
static const char* SecondWord(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  while (*p && *p != ' ') ++p;
  while (*p == ' ') ++p;
  return p;
}

void UI_Notify(const char* reply) {
  if (!reply || !reply[0]) return;
  // A copy: the reply may be long (a history), and nested replies reuse the
  // shell's buffers.
  std::string line(reply);
  size_t blank = line.find(' ');
  std::string key = line.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);

  if (key == "report") {
    ReportReply(rest);
  } else if (key == "solution") {
    if (rest.empty()) return;
    solution_time = ReadDecimal(rest.c_str());
    const char* nodes = SecondWord(rest);
    if (*nodes) solution_nodes = static_cast<long>(ParseInteger(nodes, 0, INT64_MAX));
  } else if (key == "move") {
    if (!xboard) {
      Print(rest.c_str());
      return;
    }
    // The engine's move goes to the GUI; the opponent's, which the GUI
    // sent itself, only as a note for a person reading along.
    std::string move = XboardMove(rest);
    if (player == computer)
      Printf("move %s", move.c_str());
    else
      Notef("opponent_move %s", move.c_str());
  } else if (key == "illegal_move" || key == "promote") {
    if (xboard)
      Printf("Illegal move: %s", last_move);
    else if (key == "illegal_move")
      Print("?");
    else
      Printf("Promotion: say which piece with q, r, b or n after the move, as in %sq", last_move);
  } else if (key == "pondering") {
    Pondering(rest);
  } else if (key == "searching") {
    Searching();
  } else if (key == "idle") {
    ++idle_replies;
    search_running = 0;
    game_search = 0;
  } else if (key == "batch_end") {
    // A batch job ended by itself: the next searches are the game's again.
    batch_job = 0;
  } else if (key == "position") {
    NewPosition(rest);
  } else if (key == "comment") {
    ConsoleOnly(rest);
  } else if (key == "history") {
    move_history = rest;
  } else if (key == "ply") {
    ply = ReadInt(rest.c_str());
    // The engine to move in a full record could not play its move.
    if (!quiet && RecordFull() && computer == player) ResignFullRecord();
  } else if (key == "clock") {
    wclock = ReadDecimal(rest.c_str());
    bclock = ReadDecimal(SecondWord(rest));
  } else if (key == "target") {
    target_time = ReadDecimal(rest.c_str());
  } else if (key == "book_moves") {
    if (line.size() > 12) ConsoleOnly(line);
  } else if (key == "info") {
    ConsoleOnly(line);
  } else if (key == "piece_values") {
    memset(peval, 0, sizeof peval);
    const char* p = rest.c_str();
    for (int k = 0; k < 64 && *p; ++k) {
      while (*p == ' ') ++p;
      if (!*p) break;
      peval[k] = ReadInt(p);
      while (*p && *p != ' ') ++p;
    }
    UI_DrawBoard(1);
  } else if (key == "checkmate") {
    Claim(line, player == SIDE_WHITE ? "0-1 {Black mates}" : "1-0 {White mates}");
  } else if (key == "draw") {
    // A GUI judges draws itself: a claim it finds false (the material rule
    // of the shell is wider than the rules of the game) forfeits the game.
    ConsoleOnly(line);
  } else if (key == "stalemate") {
    Claim(line, "1/2-1/2 {Stalemate}");
  } else if (key == "error") {
    // A command the shell refused, or a problem the engine reported.
    ++shell_errors;
    Note(rest.c_str());
  } else if (key == "message") {
    // The game library's own text (the "?" of an ambiguous move text, the
    // progress of a book build).
    ConsoleOnly(rest);
  } else if (key == "resign") {
    if (xboard) Print("tellics resign");
    Print(line.c_str());
  }
}

}  // namespace textclient
