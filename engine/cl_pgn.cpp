// The game library's PGN reader, writer and copier.
#include "engine/chesslib.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clint.h"
#include "platform/files.h"

// ---- PGN reader and writer ----

constexpr size_t PGN_COMMENT_MAX = 3999;   // characters of one comment
constexpr int PGN_LINE_WRAP = 66;          // move text wraps after this many characters
constexpr int PGN_COMMENT_WRAP = 67;       // a comment line wraps at a blank from here on

FILE* CL_OpenTextFile(const char* name) {
  std::string error;
  FILE* f = plat::OpenTextFile(name, error);
  // A name that is not there is the callers' to report.
  if (!f && errno != ENOENT) CL_Output((error + "\n").c_str());
  return f;
}

bool CL_ReadLine(FILE* f, std::string& line, bool* long_line) {
  const int got = plat::ReadTextLine(f, line);
  if (long_line) *long_line = got == plat::TEXT_LONG_LINE;
  return got != plat::TEXT_END;
}

// The message for a line too long to be text: what became of it, then why.
static void ReportLongLine(const std::string& file, long number, const char* outcome) {
  const std::string text = file + ": line " + std::to_string(number) + " " + outcome + ": longer than " +
                           std::to_string(CL_LINE_MAX) + " characters\n";
  CL_Output(text.c_str());
}

static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the move of a token starts: its first letter, or a "0-" of castling
// written with zeros; null for move numbers, results and other tokens
// without a move.
const char* CL_MoveTextStart(const char* token) {
  if (!std::strcmp(token, "0-1")) return nullptr;
  for (const char* p = token; *p; p++) {
    if (IsLetter(*p)) return p;
    if (p[0] == '0' && p[1] == '-') return p;
  }
  return nullptr;
}

// Annotation marks of a move text: 2 "?", 4 "??", 8 "!", 0x10 "!!".
static uint8_t MoveMarks(const char* text) {
  if (std::strstr(text, "!?") || std::strstr(text, "?!")) return 2 | 8;
  uint8_t marks = 0;
  if (std::strstr(text, "??")) marks |= 4;
  else if (std::strchr(text, '?')) marks |= 2;
  if (std::strstr(text, "!!")) marks |= 0x10;
  else if (std::strchr(text, '!')) marks |= 8;
  return marks;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A move number: digits and a dot, alone ("1.", "1...") or with its move
// ("1.e4", "1...e5").
static bool IsMoveNumber(const char* token) {
  const char* p = token;
  while (IsDigit(*p)) p++;
  return p > token && *p == '.';
}

// The decimal number a tag value begins with (blanks skipped: sign, digits,
// fraction, exponent), or `fallback` when there is none or it is too large
// to hold. Hexadecimal, "inf" and "nan" are no numbers here.
static double LeadingNumber(const char* s, double fallback) {
  while (*s == ' ' || *s == '\t') s++;
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  const char* mantissa = p;
  while (IsDigit(*p)) p++;
  if (*p == '.') p++;
  while (IsDigit(*p)) p++;
  if (p == mantissa || (p == mantissa + 1 && *mantissa == '.')) return fallback;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) q++;
      p = q;
    }
  }
  const double v = std::strtod(std::string(s, p).c_str(), nullptr);
  return std::isfinite(v) ? v : fallback;
}

// TimeControl value: "40/7200", "GAME/300+5", "300+5". Values that name no
// control ("-", "?") leave the time control as it is.
static void ReadTimeControl(const char* value) {
  if (!(value[0] >= '1' && value[0] <= '9') && value[0] != 'G') return;
  tTIMECONTROL& tc = *TimeControl;
  tc.moves = 1;
  tc.increment = 0;
  const char* plus = std::strchr(value, '+');
  const char* slash = std::strchr(value, '/');
  if (plus) tc.increment = LeadingNumber(plus + 1, 0);
  if (slash) tc.seconds = LeadingNumber(slash + 1, tc.seconds);
  if (value[0] == 'G') {
    tc.mode = TC_GAME;
    return;
  }
  tc.mode = TC_TOURNAMENT;
  const double moves = LeadingNumber(value, 1);
  tc.moves = moves >= INT_MAX ? INT_MAX : static_cast<int>(moves);
  if (!slash) tc.seconds = LeadingNumber(value, tc.seconds);  // "300+5": 300 seconds
}

static void StoreTag(char* field, size_t size, size_t max_chars, const std::string& value) {
  const size_t n = std::min(value.size(), std::min(max_chars, size - 1));
  std::memcpy(field, value.data(), n);
  field[n] = 0;
}

bool CL_TagOf(const std::string& line, std::string* name, std::string* value) {
  std::string first;
  if (!NextToken(line.c_str(), first)) return false;
  const size_t q1 = line.find('"');
  if (q1 == std::string::npos) return false;
  *name = first[0] == '[' ? first.substr(1) : first;
  // The value ends at the first double quote that no backslash escapes;
  // inside it a backslash before '"' or '\\' stands for that character.
  value->clear();
  bool closed = false;
  for (size_t i = q1 + 1; i < line.size() && !closed; i++) {
    const bool escaped = line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\');
    if (escaped) value->push_back(line[++i]);
    else if (line[i] == '"') closed = true;
    else value->push_back(line[i]);
  }
  if (!closed) {
    // Files written without escapes may end a value in a backslash: then the
    // value runs up to the next double quote, or to the end of the line less
    // its bracket when there is none.
    const size_t q2 = line.find('"', q1 + 1);
    *value = line.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
    if (q2 == std::string::npos)
      while (!value->empty() && (value->back() == ']' || value->back() == ' ')) value->pop_back();
  }
  return true;
}

// One tag line of the game being loaded.
static void ReadTag(const std::string& line) {
  std::string name, value;
  if (!CL_TagOf(line, &name, &value)) return;
  tPGNHEADER& h = pgn_header;
  if (name == "Title") StoreTag(h.Title, sizeof h.Title, CL_TAG_TITLE_CHARS, value);
  else if (name == "Event") StoreTag(h.Event, sizeof h.Event, CL_TAG_EVENT_CHARS, value);
  else if (name == "Site") StoreTag(h.Site, sizeof h.Site, CL_TAG_SITE_CHARS, value);
  else if (name == "Date") StoreTag(h.Date, sizeof h.Date, CL_TAG_DATE_CHARS, value);
  else if (name == "Round") StoreTag(h.Round, sizeof h.Round, CL_TAG_ROUND_CHARS, value);
  else if (name == "White") StoreTag(h.White, sizeof h.White, CL_TAG_PLAYER_CHARS, value);
  else if (name == "Black") StoreTag(h.Black, sizeof h.Black, CL_TAG_PLAYER_CHARS, value);
  else if (name == "Result") StoreTag(h.Result, sizeof h.Result, CL_TAG_RESULT_CHARS, value);
  else if (name == "TimeControl") ReadTimeControl(value.c_str());
  else if (name == "WhiteClock") TimeControl->clock[0] = std::max(0.0, LeadingNumber(value.c_str(), 0));
  else if (name == "BlackClock") TimeControl->clock[1] = std::max(0.0, LeadingNumber(value.c_str(), 0));
  else if (name == "FEN") {
    const tPGNHEADER kept = pgn_header;
    CL_SetPosition(value.c_str());
    pgn_header = kept;
  }
}

// A tag line that opens a game: its first tag is the Event tag. Only the
// start of the line counts, since a tag value may itself hold "[Event ".
bool CL_OpensGame(const std::string& line) { return line.compare(0, 7, "[Event ") == 0; }

int CL_PgnLines::Take(std::string& line) {
  move_text = false;
  if (!line.empty() && line[0] == ';') {
    // Inside a brace comment (a diagram there, or a comment that another
    // program wrapped before a ";") a "}" on such a line still ends the
    // comment, and what follows it is move text.
    const size_t close = comment_depth > 0 ? line.find('}') : std::string::npos;
    if (close == std::string::npos) return CL_PGN_COMMENT;
    line.erase(0, close);
  }
  if (!line.empty() && line[0] == '[' && comment_depth == 0) {
    if (CL_OpensGame(line)) {
      game++;
      variation_depth = 0;
    }
    return CL_PGN_TAG;
  }
  // The tokens as the reader takes them (CL_LoadPGN, step 4).
  std::string token;
  for (const char* p = line.c_str(); (p = NextToken(p, token));) {
    if (token == "{") {
      comment_depth++;
    } else if (token == "}") {
      if (comment_depth > 0) comment_depth--;
    } else if (comment_depth > 0) {
      continue;
    } else if (token == ";") {
      break;
    } else if (token[0] == '$') {
      continue;
    } else if (token == "(") {
      variation_depth++;
    } else if (token == ")") {
      if (variation_depth > 0) variation_depth--;
    } else if (variation_depth == 0 && !token.empty() && CL_MoveTextStart(token.c_str())) {
      move_text = true;
    }
  }
  return CL_PGN_MOVES;
}

int CL_LoadPGN(const char* file, int n, std::string* why) {
  if (!Game || !file) return CL_LOAD_NO_FILE;
  std::string name;
  for (const char* p = file; *p; p++)
    if (*p != '"') name.push_back(*p);
  FILE* f = why ? plat::OpenTextFile(name.c_str(), *why) : CL_OpenTextFile(name.c_str());
  if (!f) return CL_LOAD_NO_FILE;

  // 1. A new game; the reader's state.
  ReleaseComment(0);
  CL_InitGame(CL_STARTPOS, 15, -1);
  std::string comment;
  CL_PgnLines lines;
  bool failed = false, done = false;
  // The move text has begun: a move number was read. Before that, words
  // that match no legal move are passed over (text before the moves, such
  // as the quick-save's header line, which has no move number); after it,
  // such a word ends the moves as it does after the first move.
  bool moves_begun = false;
  // No move could be made and the moves ended at a word that matched no
  // legal move: one of the move text, or one of the form of a move before
  // it. The rest of the game's lines are passed over.
  bool first_move_failed = false, stopped = false;
  // Game n is there once a tag line of it is read or a move of it made.
  bool found = false;
  auto add = [&](const std::string& text) {
    if (comment.size() + text.size() <= PGN_COMMENT_MAX) comment += text;
  };
  auto store = [&]() {
    std::string text = comment;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    CL_SetComment(Game->ply, text.c_str());
  };

  // 2. Line by line, by the rule of CL_PgnLines: rest-of-line comments
  // (diagram lines too) are skipped; a comment line beginning with "[" is
  // no tag line. A line too long to be text is passed over.
  std::string line;
  bool long_line = false;
  long number = 0;
  while (!done && CL_ReadLine(f, line, &long_line)) {
    number++;
    if (long_line) {
      ReportLongLine(name, number, "skipped");
      continue;
    }
    const CL_PgnLines before = lines;
    const int kind = lines.Take(line);
    if (kind == CL_PGN_COMMENT) continue;

    // 3. Tag lines; those before the first "[Event " belong to game 1. Tags
    // that follow the moves of game n open the next game.
    const int game = lines.game;
    if (kind == CL_PGN_TAG) {
      if (game == n || (game == 0 && n == 1)) {
        if (Game->ply > 0) break;
        // The game's tags come before its moves: words before them that
        // matched no move (text in front of the first game) were none of it.
        moves_begun = first_move_failed = stopped = false;
        found = true;
        ReadTag(line);
      }
      continue;
    }

    // 4. Move text of game n.
    if (game < n && n > 1) continue;
    if (game > n) break;
    if (stopped) continue;
    int comment_depth = before.comment_depth, variation_depth = before.variation_depth;
    for (char* t = NextWord(line.c_str()); t && !done && !stopped; t = NextWord(nullptr)) {
      const std::string token = t;
      if (token == "{") {
        if (!comment.empty()) {
          while (!comment.empty() && comment.back() == ' ') comment.pop_back();
          add("\n");
        }
        comment_depth++;
      } else if (token == "}") {
        if (comment_depth > 0) comment_depth--;
        if (comment_depth == 0 && !comment.empty()) store();
      } else if (comment_depth > 0) {
        add(token + " ");
      } else if (token == ";") {
        break;
      } else if (token[0] == '$') {
        add(token);
        store();
      } else if (token == "(") {
        variation_depth++;
        add("(");
      } else if (token == ")") {
        if (variation_depth > 0) variation_depth--;
        add(") ");
        if (variation_depth == 0) store();
      } else if (variation_depth > 0) {
        add(token + " ");
      } else if (!token.empty()) {
        if (IsMoveNumber(t)) moves_begun = true;
        const char* text = CL_MoveTextStart(t);
        if (!text) continue;
        unsigned move = 0;
        int index = 0;
        if (CL_ParseMove(text, &move, &index) == 1 && CL_PerformMove(move) == 0) {
          Game->annotations[Game->ply - 1] = MoveMarks(text);
          CL_GenerateMoveList(Game->side);
          comment.clear();
          failed = false;
          found = true;
          if (Game->ply >= MAX_GAME_PLY - 1) done = true;
        } else {
          failed = true;
          if (Game->ply > 0) done = true;
          else if (moves_begun) first_move_failed = stopped = true;
          else if (CL_LooksLikeMove(text)) first_move_failed = true;
        }
      }
    }
  }

  // 5. The end of the game.
  std::fclose(f);
  Game->moves[Game->ply] = 0;
  if (!found) {
    // A comment of text that is no game goes with it.
    ReleaseComment(0);
    return CL_LOAD_NO_GAME;
  }
  // Moves of which none could be made stop at the first as a later move
  // that is not legal stops the game; a game without move text has none.
  if (Game->ply == 0) return first_move_failed ? CL_LOAD_BAD_MOVE : CL_LOAD_NO_MOVES;
  CL_GenerateMoveList(Game->side);
  return failed ? CL_LOAD_BAD_MOVE : CL_LOADED;
}

// True when the board, side, rights and en-passant square are those of the
// standard start position.
static bool IsStandardStart(const uint16_t* board, int side, int castling, int ep) {
  if (side != WHITE || castling != 15 || ep >= 0) return false;
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq)) continue;
    int expected = 0;
    const int rank = RankOf(sq), file = FileOf(sq);
    if (rank == 0) expected = MakePiece(START_RANK[file], WHITE);
    else if (rank == 1) expected = MakePiece(PAWN, WHITE);
    else if (rank == 6) expected = MakePiece(PAWN, BLACK);
    else if (rank == 7) expected = MakePiece(START_RANK[file], BLACK);
    if (board[sq] != expected) return false;
  }
  return true;
}

// Brings the record to the start of its game with its own rights.
static void GoToGameStart() {
  std::memcpy(Game->board, Game->start_board, sizeof Game->board);
  Game->side = Game->start_side;
  CL_InitGame(CL_REPLAY, Game->start_castling, Game->start_ep);
}

// A comment inside braces; braces of the text itself become parentheses so
// that the comment ends where it should, and a comment line that would begin
// with ";" gets a blank in front, since readers skip such a line whole.
// A diagram goes inside the braces in front of the text: its lines begin with
// ";", so our reader skips them, and readers that know no rest-of-line
// comments take them as comment text instead of failing on them.
static void WriteComment(FILE* f, const char* text, bool diagram) {
  std::fputs("\n\n{", f);
  if (diagram) CL_WriteDGM(f);
  int count = 0;
  bool line_start = diagram;
  for (const char* p = text; *p; p++) {
    char c = *p;
    if (c == '{') c = '(';
    if (c == '}') c = ')';
    if (line_start && c == ';') {
      std::fputc(' ', f);
      count++;
    }
    line_start = false;
    std::fputc(c, f);
    if (c == '\n') {
      count = 1;
      line_start = true;
      continue;
    }
    count++;
    if (c == ' ' && count >= PGN_COMMENT_WRAP) {
      std::fputc('\n', f);
      count = 0;
      line_start = true;
    }
  }
  std::fputs("}\n\n", f);
}

// A tag line; '"' and '\\' in the value get a backslash in front, so that
// the value ends at its own closing quote for every reader.
static void WriteTag(FILE* f, const char* name, const char* value) {
  std::fprintf(f, "[%s \"", name);
  for (const char* p = value; *p; p++) {
    if (*p == '"' || *p == '\\') std::fputc('\\', f);
    std::fputc(*p, f);
  }
  std::fputs("\"]\n", f);
}

// The game termination marker: the Result tag when it is one of the four
// results that may end a move text, otherwise "*" (result unknown); readers
// take any other text there as moves and drop a game that has none.
static const char* TerminationMarker(const char* result) {
  for (const char* r : {"1-0", "0-1", "1/2-1/2", "*"})
    if (!std::strcmp(result, r)) return r;
  return "*";
}

bool CL_SavePGN(const char* file, int flags) {
  std::string why;
  return CL_SavePGN(file, flags, why);
}

bool CL_SavePGN(const char* file, int /*flags*/, std::string& why) {
  why.clear();
  if (!Game || !file) return false;
  plat::AppendFile out;
  std::string error;
  if (!plat::OpenForAppend(file, out, error)) {
    // The reason alone: the callers name the file themselves.
    why = plat::OpenFailureReason(error, file);
    return false;
  }
  FILE* f = out.f;

  // 1. A position (Event beginning with "*") is written as it stands; a game from its start.
  const int saved_ply = Game->ply;
  const bool position_only = pgn_header.Event[0] == '*';
  if (!position_only) GoToGameStart();

  // 2. The seven tags.
  const tPGNHEADER& h = pgn_header;
  WriteTag(f, "Event", h.Event);
  WriteTag(f, "Site", h.Site);
  WriteTag(f, "Date", h.Date);
  WriteTag(f, "Round", h.Round);
  WriteTag(f, "White", h.White);
  WriteTag(f, "Black", h.Black);
  WriteTag(f, "Result", h.Result);

  // 3. Any other start position goes into a FEN tag, with a valid move number.
  if (!IsStandardStart(Game->board, Game->side, Game->castling, Game->ep_square)) {
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    std::fprintf(f, "[SetUp \"1\"]\n[FEN \"%s 0 %d\"]\n", fen, 1 + (Game->start_side + Game->ply) / 2);
  }

  // 4. Moves, comments and marks.
  std::fputc('\n', f);
  int line = 0;
  bool after_comment = false;
  for (int i = Game->ply; i < MAX_GAME_PLY; i++) {
    const char* comment = Game->comments[i];
    if (comment) {
      WriteComment(f, comment, std::strstr(comment, "*DIAGRAM*") != nullptr);
      line = 0;
      after_comment = true;
    }
    if (Game->moves[i] == 0 || position_only || i >= MAX_GAME_PLY - 1) break;
    const int mover = Game->side;
    if (CL_PerformMove(Game->moves[i]) != 0) break;
    CL_GenerateMoveList(Game->side);
    if (line > PGN_LINE_WRAP) {
      std::fputc('\n', f);
      line = 0;
    }
    char text[48];
    const int number = (i + Game->start_side) / 2 + 1;
    int len = 0;
    if (mover == WHITE) len = std::snprintf(text, sizeof text, "%d. ", number);
    else if (line == 0 && (i == 0 || after_comment)) len = std::snprintf(text, sizeof text, "%d... ", number);
    const uint8_t marks = Game->annotations[i];
    const char* mark = (marks & 2) ? "?" : (marks & 4) ? "??" : (marks & 8) ? "!" : (marks & 0x10) ? "!!" : "";
    len += std::snprintf(text + len, sizeof text - len, "%s%s ", mvstr0, mark);
    std::fputs(text, f);
    line += len;
    after_comment = false;
  }

  // 5. The result and the end of the game.
  std::fprintf(f, "%s\n", TerminationMarker(pgn_header.Result));
  std::fputs("\n\n\n", f);
  // A game that could not be written whole is taken out of the file again.
  const bool saved = plat::CloseAppend(out);
  const int write_error = errno;

  // 6. The record as it was.
  // A full record (599 moves) comes back whole: the record takes every one.
  GoToGameStart();
  for (int i = 0; i < saved_ply; i++)
    if (CL_PerformMove(Game->moves[i]) != 0) break;
  CL_GenerateMoveList(Game->side);
  if (!saved) why = std::strerror(write_error ? write_error : EIO);
  errno = write_error;
  return saved;
}

int CL_CopyPGN(const char* src, const char* dst, unsigned from, unsigned to) {
  if (!src || !dst) return -1;
  FILE* in = CL_OpenTextFile(src);
  if (!in) return 0;
  std::string error;
  FILE* out = plat::OpenWriteFile(dst, true, error);
  if (!out) {
    std::fclose(in);
    return -1;
  }
  CL_PgnLines lines;
  std::string line;
  bool long_line = false, copied_whole = true;
  long number = 0;
  while (CL_ReadLine(in, line, &long_line)) {
    number++;
    // A line too long to be text is no part of a game, and is not kept whole
    // in memory: the copy is refused rather than made without it.
    if (long_line) {
      ReportLongLine(src, number, "stops the copy");
      copied_whole = false;
      break;
    }
    std::string taken = line;
    if (lines.Take(taken) == CL_PGN_TAG && CL_OpensGame(taken) && static_cast<unsigned>(lines.game) > to) break;
    if (static_cast<unsigned>(lines.game) >= from) {
      std::fwrite(line.data(), 1, line.size(), out);
      std::fputc('\n', out);
    }
  }
  const bool read = !std::ferror(in) && copied_whole;
  const bool written = !std::ferror(out);
  std::fclose(in);
  const bool closed = std::fclose(out) == 0;
  return read && written && closed ? 1 : -1;
}
