// Text helpers that every front-end shares and that need no game or engine
// state: command words, number words, and the node-count and variation
// layout of thinking lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Command words: a line holds at most this many words of at most
// WORD_CHARS characters each; missing words are empty.
constexpr int MAX_WORDS = 10;
constexpr int WORD_CHARS = 63;

struct CommandWords {
  char w[MAX_WORDS][WORD_CHARS + 1];
};

// Splits line at blanks (and tabs) into words; longer words are cut.
void SplitWords(const char* line, CommandWords& words);

// What separates the words of a line: a blank or a tab. (The engine's learn
// file reader splits its lines with it too.)
bool IsBlank(char c);

// The next word of a line at or after text, as SplitWords takes the words
// (blanks and tabs before it are skipped): its start, with its whole length
// in *length; nullptr when only blanks are left. The word after it starts at
// the return value + *length. (The game library's token reader NextWord is
// another thing: it keeps its place in a text of its own.)
const char* FindWord(const char* text, size_t* length);

// Word n of a line (0 the first) as it was typed, whole, where SplitWords
// keeps WORD_CHARS characters of it: a number or a text that goes on as the
// user gave it. Empty when the line has no such word.
std::string WholeWord(const char* line, int n);

// Removes the line end (CR and LF characters) from the end of a line as
// fgets gave it.
void TrimLineEnd(char* line);

// Pasted text as the file a game is loaded from: every line end of any kind
// (CR LF, CR or LF) becomes one LF, and the text ends with one more LF.
std::string PastedTextFile(const std::string& text);

// Boards of the position editors: 64 characters, a1 first and h8 last, a
// piece letter (upper case White) or ' ' for an empty square.
// The FEN piece placement of such a board ("rnbqkbnr/.../RNBQKBNR").
std::string BoardPlacement(const char board[64]);
// The FEN castling rights that the kings and rooks on their home squares
// allow ("KQkq" or a part of it), "-" for none.
std::string HomeCastling(const char board[64]);

// The numbers of the time commands of velmorx and velmor-shell ("level",
// "st", "sd", "time", "otim", "clock", the time of "an" and "ag") are taken
// whole and within a range; any other word is refused with the range. The
// ranges, the same in both programs:
constexpr long long LEVEL_MOVES_MAX = 32767;       // moves of a period (the block's 16 bits)
constexpr double COMMAND_SECONDS_MAX = 1e9;        // a base, an increment, a clock, a time per move
constexpr double LEVEL_MINUTES_MAX = 1e7;          // a base in minutes (a GUI's "level")
constexpr double MOVE_SECONDS_MIN = 0.01;          // the least time of a search
constexpr long long SEARCH_DEPTH_MAX = 32768;      // "sd": one more than the block's 16-bit depth
constexpr long long CLOCK_CENTISECONDS_MAX = 100000000000;  // "time", "otim"; below zero a flag has fallen
// A number word taken whole: an optional sign and digits, for a decimal
// also a point with digits on either side of it (no exponent, no "inf" or
// "nan", nothing after the number). True, with the number in *value, when
// the word is one and lies within lo..hi; a number too long to hold lies
// within no range.
bool WordInteger(const char* word, long long lo, long long hi, long long* value);
bool WordDecimal(const char* word, double lo, double hi, double* value);
// A base of "level" taken whole: a decimal number, or two joined by ":"
// (the second without a sign) for minutes:seconds, which gives the first
// plus a sixtieth of the second.
bool WordLevelBase(const char* word, double lo, double hi, double* value);
// How both programs refuse such a word: "<command>: the <what> must be <lo>
// to <hi>, not <word>" ("none given" for an empty word). A word whose value
// lies within lo..hi is refused for its form, and the line says so: an
// exponent ("1e9": "... written out in digits; the exponent form 1e9 is not
// taken"), or a fraction where a whole number is wanted ("1.5": "...; the
// fraction 1.5 is not taken").
std::string RangeRefusal(const char* command, const char* what, double lo, double hi, const std::string& word);
// How both programs refuse a number of their settings file, which leaves
// the setting as it was: "<file>: the value of <key> must be <lo> to <hi>,
// not <value>; the setting is left as it was".
std::string SettingRefusal(const char* file, const char* key, double lo, double hi, const std::string& value);

// Node count of a console thinking line: "%5.0fK", "%5.2fM", "%5.1fM" or
// "%5.1fB" by size. out holds at least 16 chars.
void NodeCountText(int64_t nodes, char* out, size_t size);

// Breaks a variation into lines: a line ends at the first blank at or after
// its column-th character (the blank is dropped), and each continuation line
// starts with indent blanks. Never writes past size.
void WrapVariation(const char* text, char* out, size_t size, int column, int indent);

