// The shell's reply lines as its clients read them: the keywords, the
// fields of the key-value replies ("report", "info", "pgnheader"), the
// numbers in replies, the board of a "position" and the mate coding of the
// report's score. Every client takes replies apart with these, so that a
// reply reads the same in each of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A reply line is its keyword, a blank and the reply's text (which may be
// empty). The keywords, by what they answer:
enum ShellReplyKind {
  REPLY_OTHER,  // a word that is none of the shell's keywords
  // The engine's state.
  REPLY_SEARCHING,
  REPLY_PONDERING,
  REPLY_IDLE,
  // The game: a move was made, the position, its ply, the clocks, its end.
  REPLY_MOVE,
  REPLY_POSITION,
  REPLY_PLY,
  REPLY_CLOCK,
  REPLY_DRAW,
  REPLY_STALEMATE,
  REPLY_CHECKMATE,
  REPLY_RESIGN,
  // Answers to queries and to moves the shell refused.
  REPLY_VERSION,
  REPLY_RESULT,
  REPLY_HISTORY,
  REPLY_PREV_MOVE,
  REPLY_ILLEGAL_MOVE,
  REPLY_PROMOTE,
  REPLY_HINT,
  REPLY_COMMENT,
  REPLY_DIAGRAM,
  REPLY_LEGAL_MOVES,
  REPLY_BOOK_MOVES,
  REPLY_PGNHEADER,
  REPLY_KIBITZ,
  REPLY_LEVEL,
  REPLY_TARGET,
  // The running search and the static evaluation.
  REPLY_REPORT,
  REPLY_PV,
  REPLY_INFO,
  REPLY_PIECE_VALUES,
  REPLY_SOLUTION,
  // The text lines of shell.h.
  REPLY_ERROR,
  REPLY_MESSAGE,
  REPLY_BATCH_END,
  REPLY_KINDS
};

// The keyword of a kind; "" for REPLY_OTHER.
const char* ShellReplyName(ShellReplyKind kind);
// The kind of a keyword (matched whole and with case); REPLY_OTHER for any
// other word.
ShellReplyKind ShellReplyKindOf(std::string_view keyword);

// A reply line without its line end (the "solution" line ends in one);
// null reads as "".
std::string_view ShellReplyLine(const char* line);

// A reply line taken apart: the first blank-separated word is the keyword,
// the text is all that follows the blank after it (blanks in it are kept).
// Both are views into the line; a line of blanks only has an empty keyword
// and the kind REPLY_OTHER.
struct ShellReply {
  ShellReplyKind kind;
  std::string_view keyword;
  std::string_view text;
};
ShellReply ShellSplitReply(std::string_view line);

// The n-th blank-separated word of a reply's text, counted from 0; empty
// when there is none.
std::string_view ShellReplyWord(std::string_view text, int n);

// Finds the value of key in a list of "key value;" operations, as the
// "report", "info" and "pgnheader" replies write them (`ce 25; pv e2e4
// e7e5;`, `Event "Open"; Round "3";`). Keys are whole words at the start of
// an operation (a key inside a value is not found); the blanks around a
// value go; a value in double quotes loses them and may hold ';' and quotes
// itself. Returns false, with value empty, when the key is not in the list.
bool ShellReplyField(std::string_view fields, std::string_view key, std::string* value);

// Numbers in replies, read as the shell's printf writes them in this
// process. What cannot be read is 0 ("nan" too); a number beyond the range
// of its result is held to that range, so that a client may convert it
// further without overflow. Reading stops at the first character that
// cannot continue the number.
int ShellReplyInt(std::string_view text);
int64_t ShellReplyCount(std::string_view text);  // node counts and the like
// Seconds ("clock", "target", "solution", the report's acs) are held to
// +-SHELL_SECONDS_MAX, so that they can be cut into whole hours, minutes
// and seconds.
constexpr double SHELL_SECONDS_MAX = 2147483647.0;
double ShellReplySeconds(std::string_view text);

// The fields of a "report" reply. A field that is missing reads as 0 (pv
// as empty).
struct ShellReport {
  int ce = 0;                          // the score, mate-coded (ShellScoreOfCode)
  int se = 0;                          // the static evaluation
  int it = 0;                          // the iteration; REPORT_FINAL in the search's final report
  int acd = 0;                         // the depth
  double acs = 0;                      // seconds used, 0 to SHELL_SECONDS_MAX
  int mvn = 0;                         // the root move being searched, or a REPORT_MVN_* marker
  int mvc = 0;                         // the number of root moves
  int64_t acn = 0, acq = 0, ace = 0;   // nodes, quiescence nodes, evaluations
  int64_t achp = 0, ach = 0, acl = 0;  // hash probes, hash hits, learn hits
  int acttf = 0;                       // the hash table's fill, in per cent
  std::string pv;                      // the variation, without the blanks around it
};
constexpr int REPORT_FINAL = -1;
// mvn of a report after the first root move failed low, and after a fail
// high or a re-search.
constexpr int REPORT_MVN_FAIL_LOW = 254;
constexpr int REPORT_MVN_FAIL_HIGH = 255;
// Takes the text of a "report" reply (behind its keyword).
ShellReport ShellReadReport(std::string_view fields);

// The mate coding of the report's score: an engine score of
// SHELL_MATE_FROM or more (a mate in k plies is 9999 - k) is sent
// SHELL_MATE_SHIFT higher, as 32767 - k; being mated (from -10000 to
// -SHELL_MATE_FROM) that much lower; a score below -10000 is no score and
// is sent as 0. So a score sent beyond +-SHELL_MATE_CODED is a mate.
constexpr int SHELL_MATE_FROM = 9001;
constexpr int SHELL_MATED_LOW = -10000;
constexpr int SHELL_MATE_SHIFT = 22768;
constexpr int SHELL_MATE_CODED = 30000;
constexpr int ShellCodeScore(int score) {
  if (score >= SHELL_MATE_FROM) return score + SHELL_MATE_SHIFT;
  if (score >= SHELL_MATED_LOW && score <= -SHELL_MATE_FROM) return score - SHELL_MATE_SHIFT;
  if (score < SHELL_MATED_LOW) return 0;
  return score;
}
// The engine's score of a score sent; any int is taken without overflow.
constexpr int ShellScoreOfCode(int ce) {
  if (ce > SHELL_MATE_CODED) return ce - SHELL_MATE_SHIFT;
  if (ce < -SHELL_MATE_CODED) return ce + SHELL_MATE_SHIFT;
  return ce;
}

// The board of a "position" reply: from the FEN board field at the start
// of text into board (a1 = 0, h8 = 63), a piece letter or ' ' for an empty
// square. Walking from a8: a letter fills a square, a digit leaves that many
// squares empty, "/" goes to the a-file of the next rank down; any other
// character is passed over, and nothing is written outside the board.
// Returns the index of the blank that ends the field (or the text's length).
size_t ShellReadBoard(std::string_view text, char board[64]);

// The values of a "piece_values" reply, a1 to h8: each word as an int (the
// "-" of an empty square reads as 0). Returns how many words there were, at
// most 64; the entries after them are left as they are.
int ShellReadSquareValues(std::string_view text, int values[64]);
