// Text helpers of the adapter: tokens, trimming, upper case, base names,
// escape decoding, booleans and integers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tolvex {

// Blank, tab, line feed, carriage return, vertical tab, form feed.
extern const char *const kWhite;

// The n-th token (n from 1) of text, tokens being maximal runs of characters
// not in delims; empty when there are fewer than n.
std::string GetToken(const std::string &text, int n, const char *delims = kWhite);
// Every token of text, in order (tokens as for GetToken).
std::vector<std::string> SplitTokens(const std::string &text, const char *delims = kWhite);
// The tokens of text (blank-separated) from the first-th on, joined by one
// blank; empty when there are fewer than first.
std::string JoinTokens(const std::string &text, int first);
// text without the characters of set at both ends.
std::string Trim(const std::string &text, const char *set = kWhite);
std::string ToUpper(const std::string &text);
// The file name of path without its folder and without its extension.
std::string BaseName(const std::string &path);
// C escapes (\n, \t, \x41, \101, ...) decoded; a decoded NUL ends the text.
std::string DecodeEscapes(const std::string &text);
char *DecodeEscapesInPlace(char *buffer);
// True for T..., ON, or a leading digit other than 0 (any case).
bool ParseBool(const std::string &text);
bool IsOneOf(char c, const char *set);
// A decimal integer: optional blanks and sign, then leading digits; 0 when
// there are none; clamped to the int range.
int ReadInt(const std::string &text);
// The same in 64 bits.
int64_t ReadInt64(const std::string &text);
// A real number (leading part); 0 when there is none.
double ReadReal(const std::string &text);

}  // namespace tolvex
