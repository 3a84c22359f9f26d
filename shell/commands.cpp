// The command interpreter: tokenising and dispatch of ShellProcessCommand,
// the commands of the run and the search, and the commands of the game and
// the position with their queries.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/position.h"
#include "engine/velmor.h"
#include "shell/shell.h"
#include "text/textutil.h"
#include "shell/shellint.h"

namespace shell {

static const char VERSION_LINE[] = "version Velmor 1.0 shell protocol, Linux build";
constexpr int HINT_ANALYSIS_SECONDS = 2;
// Material of "get_result" by piece type, and the lead that decides it.
constexpr int RESULT_VALUE[7] = {0, 100, 300, 300, 500, 900, 0};
constexpr int RESULT_MARGIN = 310;

// Depth of nested ShellProcessCommand calls now running.
static int nesting;
// The refusal mark of the client's command being carried out (the
// innermost one); null between the client's commands.
static bool* command_refused;

// ---- Numbers and texts ----

// The command as a refusal names it: "set_options" and "set_level" with
// the option or the level kind they were given.
static std::string RefusedCommand(const CommandLine& c) {
  const ShellCommandKind kind = ShellCommandKindOf(c.word);
  if (kind == COMMAND_SET_OPTIONS || kind == COMMAND_SET_LEVEL) return std::string(c.word) + " " + c.arg[0];
  return c.word;
}

bool IntegerArgument(const CommandLine& c, int i, const char* what, long long lo, long long hi, long long* value) {
  if (WordInteger(c.arg[i], lo, hi, value)) return true;
  ReplyError("%s",
             RangeRefusal(RefusedCommand(c).c_str(), what, static_cast<double>(lo), static_cast<double>(hi), c.arg[i])
                 .c_str());
  return false;
}

bool DecimalArgument(const CommandLine& c, int i, const char* what, double lo, double hi, double* value) {
  if (WordDecimal(c.arg[i], lo, hi, value)) return true;
  ReplyError("%s", RangeRefusal(RefusedCommand(c).c_str(), what, lo, hi, c.arg[i]).c_str());
  return false;
}

bool CopyFits(char* dst, int size, const char* text) {
  const size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(size)) return false;
  std::memcpy(dst, text, n + 1);
  return true;
}

// ---- Tokenising and dispatch ----

// Splits the line at blanks into the command word and up to four arguments.
// A blank inside double quotes separates nothing: a quoted word keeps its
// blanks and its quotes (the file commands drop the quotes), and every other
// character of it stays as it was typed.
static void Tokenise(const char* line, CommandLine& c) {
  std::strcpy(c.whole, line);
  c.line = c.whole;
  std::strcpy(c.buf, line);
  const char* piece[5] = {"", "", "", "", ""};
  int pieces = 0;
  bool quoted = false;
  for (char* s = c.buf; *s && pieces < 5;) {
    // Between pieces no quote is open: a piece ends only at a blank outside
    // quotes, or at the end of the line.
    while (ShellCommandBlank(*s)) *s++ = '\0';
    if (!*s) break;
    piece[pieces++] = s;
    for (; *s; s++) {
      if (*s == '"')
        quoted = !quoted;
      else if (!quoted && ShellCommandBlank(*s))
        break;
    }
    if (*s) *s++ = '\0';
  }
  c.word = piece[0];
  c.argc = pieces > 0 ? pieces - 1 : 0;
  for (int i = 0; i < 4; i++) c.arg[i] = piece[i + 1];
}

static const CommandDef* const command_tables[] = {run_commands,  game_commands,  record_commands,
                                                   file_commands, option_commands, batch_commands};

static void Dispatch(const char* line) {
  if (!*line) return;
  // Also the lines the shell sends itself (made from a file's text).
  if (std::strlen(line) > static_cast<size_t>(SHELL_LINE_MAX)) {
    ReplyError("command line longer than %d characters: refused: %.40s...", SHELL_LINE_MAX, line);
    return;
  }
  CommandLine c;
  Tokenise(line, c);
  const ShellCommandKind kind = ShellCommandKindOf(c.word);
  if (kind == COMMAND_OTHER) return;
  for (const CommandDef* table : command_tables) {
    for (const CommandDef* d = table; d->run; d++) {
      if (d->kind != kind) continue;
      if (c.argc < d->min_args) return;
      if (d->accept && !d->accept(c)) return;
      // The batch jobs end by the command's rule, announced before any
      // line of the command's own.
      if (ShellCommandJobRule(c.line) != JOBS_KEPT) EndBatchJobs();
      d->run(c);
      return;
    }
  }
}

void RunOwnCommand(const char* line) {
  nesting++;
  Dispatch(line);
  nesting--;
}

void MarkCommandRefused() {
  if (command_refused) *command_refused = true;
}

// ---- Commands of the run and of the search ----

// A new game, without stopping a search first: the position change drops
// it. The batch jobs have ended with the game they worked on.
static void CmdInit(const CommandLine&) {
  ShellStartNewGame();
  ShellNewPosition(0);
}

static void CmdGetVersion(const CommandLine&) { ReplyText(VERSION_LINE); }

static void CmdExit(const CommandLine&) {
  RunOwnCommand("abort_search");
  QueueRequest(ENGCMD_QUIT);
}

static void CmdBeginSearch(const CommandLine&) {
  StopSearch(STOP_ABORT);
  if (analysis_mode == ANALYSIS_PLAY && Game->ply < MAX_GAME_PLY && Game->moves[Game->ply]) CL_ClearBeyond();
  if (initialized) QueueRequest(ENGCMD_THINK);
}

static void CmdEndSearch(const CommandLine&) {
  // A game search or analysis answers with its finish lines; a stopped
  // ponder search makes no finish call, so its "idle" comes now.
  const bool finish_follows = SearchRuns() && searchstatus != SEARCH_PONDERING;
  StopSearch(STOP_ABORT);
  if (!finish_follows) Reply("idle");
}

void CmdAbortSearch(const CommandLine&) {
  StopSearch(STOP_ABORT);
  Reply("idle");
}

static void CmdPauseSearch(const CommandLine& c) {
  long long n;
  if (IntegerArgument(c, 0, "value", INT_MIN, INT_MAX, &n)) pause_search = static_cast<int>(n);
}

// Self-play changes the game: the batch jobs under way have ended (a
// self-play game too, which starts afresh).
static void CmdSelfPlay(const CommandLine&) {
  StopSearch(STOP_ABORT);
  self_play = 1;
  CL_ClearBeyond();
  const unsigned gen = position_gen;
  ShellNewPosition(0);
  QueueRequest(ENGCMD_THINK);
  // In a position where the game is over it ends at once.
  if (!self_play && position_gen == gen + 1) SendBatchEnd(JOB_SELF_PLAY);
}

int ParseGameMove(const char* text, unsigned* move) {
  CL_GenerateMoveList(Game->side);
  int index;
  return CL_ParseMove(text, move, &index);
}

void TakeMoveWords(const char* text, const std::function<bool(unsigned)>& take) {
  const char* s = text;
  for (;;) {
    while (ShellCommandBlank(*s)) s++;
    if (!*s) return;
    const char* start = s;
    while (*s && !ShellCommandBlank(*s)) s++;
    const std::string word(start, s);
    unsigned move;
    if (ParseGameMove(word.c_str(), &move) != 1 || !take(move)) return;
  }
}

static void CmdIgnoreMoves(const CommandLine& c) {
  int n = 0;
  TakeMoveWords(TextAfterWord(c), [&n](unsigned move) {
    PB->ignore_moves[n++] = static_cast<uint16_t>(move);
    return n < MAX_IGNORE_MOVES;
  });
  PB->ignore_moves[n] = 0;
}

void SendHint(unsigned move) {
  CL_CreateMoveStrings(move, 0);
  Reply("hint %s %s", mvstr0, mvstr1);
}

void StartHintSearch() {
  char line[48];
  std::snprintf(line, sizeof line, "set_options analysis_mode %d", ANALYSIS_TIMED);
  RunOwnCommand(line);
  std::snprintf(line, sizeof line, "set_options analysis_time %d", HINT_ANALYSIS_SECONDS);
  RunOwnCommand(line);
  RunOwnCommand("begin_search");
  hint_search = 1;
}

static void CmdGetHint(const CommandLine&) {
  if (PB->ponder_move && CL_IsLegalMove(PB->ponder_move)) {
    SendHint(PB->ponder_move);
    return;
  }
  // The engine searches for its own move (or analyses): the hint is that
  // search's best move, which its end gives when no report has named one.
  if (searchstatus == SEARCH_THINKING || searchstatus == SEARCH_ANALYZING) {
    if (PB->pv[1] && CL_IsLegalMove(PB->pv[1]))
      SendHint(PB->pv[1]);
    else
      hint_search = 1;
    return;
  }
  StartHintSearch();
}

static void CmdGetReport(const CommandLine&) { ShellSendReport(1); }
static void CmdGetPV(const CommandLine&) { ShellSendPV(1); }
static void CmdGetKibitz(const CommandLine&) { Reply("kibitz %d", kibitz); }

const CommandDef run_commands[] = {
    {COMMAND_INIT, 0, CmdInit},
    {COMMAND_GET_VERSION, 0, CmdGetVersion},
    {COMMAND_EXIT, 0, CmdExit},
    {COMMAND_BEGIN_SEARCH, 0, CmdBeginSearch},
    {COMMAND_END_SEARCH, 0, CmdEndSearch},
    {COMMAND_ABORT_SEARCH, 0, CmdAbortSearch},
    {COMMAND_PAUSE_SEARCH, 1, CmdPauseSearch},
    {COMMAND_SELF_PLAY, 0, CmdSelfPlay},
    {COMMAND_IGNORE_MOVES, 0, CmdIgnoreMoves},
    {COMMAND_GET_HINT, 0, CmdGetHint},
    {COMMAND_GET_REPORT, 0, CmdGetReport},
    {COMMAND_GET_PV, 0, CmdGetPV},
    {COMMAND_GET_KIBITZ, 0, CmdGetKibitz},
    {COMMAND_OTHER, 0, nullptr},
};

// ---- Commands of the game and the position ----

static void CmdNewGame(const CommandLine&) {
  RunOwnCommand("abort_search");
  ShellStartNewGame();
  ShellNewPosition(0);
}

// The move of "make_move", with a capital first letter when it names none
// as it is: CL_ParseMove's result.
static int MoveArgument(const CommandLine& c, unsigned* move) {
  char text[SHELL_LINE_MAX + 1];
  std::snprintf(text, sizeof text, "%s", c.arg[0]);
  int found = ParseGameMove(text, move);
  if (found == 0) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    found = ParseGameMove(text, move);
  }
  return found;
}

// 1. A move that is not legal, or a promotion without its piece, is
// refused; so is any move once the record is full (there a move text cannot
// even be matched: matching plays the move to learn its check marks).
static bool AcceptMakeMove(CommandLine& c) {
  if (RefuseFullRecord()) return false;
  unsigned move = 0;
  const int found = MoveArgument(c, &move);
  if (found == -1) Reply("promote");
  else if (found != 1) Reply("illegal_move");
  return found == 1;
}

static void CmdMakeMove(const CommandLine& c) {
  // 2. The running search ends first; a command that answered its "idle"
  // may have changed the game, so the text is parsed again.
  RunOwnCommand("abort_search");
  unsigned move = 0;
  if (MoveArgument(c, &move) != 1) {
    Reply("illegal_move");
    return;
  }
  CL_ClearBeyond();
  ShellMakeMove(move);
}

static void CmdBack(const CommandLine&) {
  RunOwnCommand("abort_search");
  CL_PerformUnmove();
  ShellNewPosition(0);
}

static void CmdForward(const CommandLine&) {
  RunOwnCommand("abort_search");
  ShellMakeMove(Game->ply < MAX_GAME_PLY ? Game->moves[Game->ply] : 0);
}

// The replay's rhythm in milliseconds; 0 stops it.
static void CmdAnimate(const CommandLine& c) {
  long long ms;
  if (IntegerArgument(c, 0, "milliseconds", 0, INT_MAX, &ms)) animate = static_cast<int>(ms);
}

// A ply beyond the game's last move goes to that move.
static bool AcceptSetPly(CommandLine& c) {
  long long n;
  if (!IntegerArgument(c, 0, "ply", 0, SHELL_PLY_MAX, &n)) return false;
  c.taken[0] = static_cast<int>(n);
  return true;
}

static void CmdSetPly(const CommandLine& c) {
  RunOwnCommand("abort_search");
  CL_JumpToPly(c.taken[0]);
  ShellNewPosition(1);
}

static void CmdGetPly(const CommandLine&) { Reply("ply %d", Game->ply); }

static void CmdGetPrevMove(const CommandLine&) {
  const int ply = Game->ply;
  if (ply <= 0) {
    Reply("prev_move none");
    return;
  }
  CL_CreateMoveStrings(Game->moves[ply - 1], Game->move_info[ply - 1]);
  Reply("prev_move %s", mvstr8);
}

const char* TextAfterWord(const CommandLine& c) {
  const char* s = c.line;
  while (*s && ShellCommandBlank(*s)) s++;
  s += std::strlen(c.word);
  if (*s) s++;
  return s;
}

static bool AcceptSetPosition(CommandLine& c) {
  const char* text = TextAfterWord(c);
  // The game library reads the operations of at most this much text.
  if (std::strlen(text) >= static_cast<size_t>(CL_EPD_VALUE_SIZE)) {
    ReplyError("set_position: text longer than %d characters refused", CL_EPD_VALUE_SIZE - 1);
    return false;
  }
  // A position no game can be played from is refused; the client hears the
  // position that stays.
  if (const char* bad = CheckPositionText(text)) {
    ReplyError("set_position: illegal position: %s", bad);
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    Reply("position %s", fen);
    Reply("ply %d", Game->ply);
    return false;
  }
  return true;
}

static void CmdSetPosition(const CommandLine& c) {
  const char* text = TextAfterWord(c);
  // 1. No search, no comment at the current ply.
  RunOwnCommand("abort_search");
  CL_SetComment(Game->ply, nullptr);
  // 2-4. The text, its operations and the position: a new game, which
  // starts with no comment (the game library leaves the one before the
  // first move to its caller).
  std::snprintf(epd_string, sizeof epd_string, "%s", text);
  CL_ParseOperation(epd_string, "id ", epd_id);
  CL_ParseOperation(epd_string, "bm ", epd_bm);
  CL_ParseOperation(epd_string, "am ", epd_am);
  CL_SetPosition(epd_string);
  CL_SetComment(0, nullptr);
  // 5. An EPD id becomes the position's comment.
  if (epd_id[0]) {
    std::string comment = std::string("id ") + epd_id;
    if (epd_bm[0]) comment += std::string(" bm ") + epd_bm;
    if (epd_am[0]) comment += std::string(" am ") + epd_am;
    CL_SetComment(Game->ply, comment.c_str());
  }
  // 6, 7. No key moves; the new position announced.
  for (unsigned& k : keymove) k = 0;
  ShellNewPosition(1);
}

static void CmdGetPosition(const CommandLine&) {
  CL_GetPosition(epd_string);
  Reply("position %s", epd_string);
  Reply("ply %d", Game->ply);
}

static void CmdGetResult(const CommandLine&) {
  const char* result = "1/2-1/2";
  if (boardstatus == BOARD_CHECKMATE) {
    result = Game->side == 0 ? "0-1" : "1-0";
  } else if (boardstatus == BOARD_PLAY) {
    int material[2] = {0, 0};
    for (int sq = 0; sq < 128; sq++) {
      const int w = (sq & 0x88) ? 0 : Game->board[sq];
      const int type = w & 7;
      if (!w || type > 6) continue;
      material[(w & 0x20) ? 1 : 0] += RESULT_VALUE[type];
    }
    if (material[0] > material[1] + RESULT_MARGIN)
      result = "1-0";
    else if (material[1] > material[0] + RESULT_MARGIN)
      result = "0-1";
  }
  Reply("result %s", result);
}

static void CmdGetLegalMoves(const CommandLine&) {
  char list[CL_LEGAL_TEXT_SIZE];
  CL_CreateLegalMoveList(list);
  Reply("legal_moves %s", list);
}

static void CmdGetBookMoves(const CommandLine&) {
  // The block stays as it was: a running search and its end read it.
  BookCandidates();
  std::string line = "book_moves ";
  char entry[CL_MOVE_TEXT_SIZE + 16];
  for (int i = 0; i < Game->legal_count; i++) {
    if (Game->book_weights[i] == 0) continue;
    CL_CreateMoveStrings(Game->legal_moves[i], 0);
    std::snprintf(entry, sizeof entry, "%s(%d) ", mvstr0, Game->book_weights[i]);
    line += entry;
  }
  ReplyText(line.c_str());
}

const CommandDef game_commands[] = {
    {COMMAND_NEW_GAME, 0, CmdNewGame},
    {COMMAND_MAKE_MOVE, 1, CmdMakeMove, AcceptMakeMove},
    {COMMAND_BACK, 0, CmdBack},
    {COMMAND_FORWARD, 0, CmdForward},
    {COMMAND_ANIMATE, 1, CmdAnimate},
    {COMMAND_SET_PLY, 1, CmdSetPly, AcceptSetPly},
    {COMMAND_GET_PLY, 0, CmdGetPly},
    {COMMAND_GET_PREV_MOVE, 0, CmdGetPrevMove},
    {COMMAND_SET_POSITION, 1, CmdSetPosition, AcceptSetPosition},
    {COMMAND_GET_POSITION, 0, CmdGetPosition},
    {COMMAND_GET_RESULT, 0, CmdGetResult},
    {COMMAND_GET_LEGAL_MOVES, 0, CmdGetLegalMoves},
    {COMMAND_GET_BOOK_MOVES, 0, CmdGetBookMoves},
    {COMMAND_OTHER, 0, nullptr},
};

}  // namespace shell

using namespace shell;

bool ShellProcessCommand(const char* line) {
  if (!line || !PB || !Game) return false;
  // Each call has its mark: the errors of a command the client sends from
  // a hook meanwhile mark that command, not this one.
  bool refused = false;
  bool* const outer = command_refused;
  command_refused = &refused;
  if (nesting >= NEST_MAX) {
    // Refused, and said; a command sent in answer to the refusal itself is
    // dropped without a word.
    static bool refusing = false;
    refused = true;
    if (!refusing) {
      refusing = true;
      ReplyError("commands nested deeper than %d: refused: %.60s", NEST_MAX, line);
      refusing = false;
    }
  } else {
    nesting++;
    Dispatch(line);
    nesting--;
  }
  command_refused = outer;
  return !refused;
}
