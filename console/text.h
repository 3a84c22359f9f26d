// Text helpers of the console front-end that need no game or engine state:
// number words, command words, move texts, the node-count and variation
// layout of the thinking lines, and a position check for FEN text.
#pragma once
#include <cstddef>
#include <cstdint>

// Command words: a line holds at most this many words of at most
// WORD_CHARS characters each; missing words are empty.
constexpr int MAX_WORDS = 10;
constexpr int WORD_CHARS = 63;

struct CommandWords {
  char w[MAX_WORDS][WORD_CHARS + 1];
};

// Splits line at blanks (and tabs) into words; longer words are cut.
void SplitWords(const char* line, CommandWords& words);

// Removes the line end (CR and LF characters) from the end of a line as
// fgets gave it.
void TrimLineEnd(char* line);

// A decimal integer with an optional sign; reading stops at the first other
// character; no digits give 0. Saturates at lo and hi instead of overflowing.
long long ParseInteger(const char* text, long long lo, long long hi);
// A decimal number (sign, digits, point, digits: no exponent, no "inf" or
// "nan"); no digits give 0; the result is kept within +-limit.
double ParseDecimal(const char* text, double limit);
// A base of the "level" command: minutes, or minutes:seconds.
double ParseLevelBase(const char* text);

// Coordinate text of a move word as in the quick-save file: e2e4, e7e8Q,
// e7e8N (upper-case promotion letter, no "="). out holds at least 6 chars.
void MoveCoordText(unsigned move, char* out);
// The same with a lower-case promotion letter, as the xboard protocol has it.
void MoveXboardText(unsigned move, char* out);

// Node count of a console thinking line: "%5.0fK", "%5.2fM", "%5.1fM" or
// "%5.1fB" by size. out holds at least 16 chars.
void NodeCountText(int64_t nodes, char* out, size_t size);

// Breaks a variation into console lines: a line ends at the first blank at or
// after its WRAP_COLUMN-th character (the blank is dropped), and each
// continuation line starts with WRAP_INDENT blanks. Never writes past size.
constexpr int WRAP_COLUMN = 47;
constexpr int WRAP_INDENT = 26;
void WrapVariation(const char* text, char* out, size_t size);

// True when text looks like a move (coordinate, SAN or castling form), so
// that an unmatched line can be answered as an illegal move rather than as an
// unknown command.
bool LooksLikeMove(const char* text);

// Checks FEN text (at least the board and side fields) for a position that a
// game can be played from: eight ranks of eight squares, known piece letters,
// one king a side, no pawn on the first or last rank, at most 16 men and 8
// pawns a side, the side not to move not in check, an en-passant square that
// a double step can have made. Returns nullptr when it is sound, else the
// reason.
const char* CheckPositionText(const char* fen);
