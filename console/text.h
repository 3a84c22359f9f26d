// The console front-end's text layout; the shared text helpers come from
// the text library.
#pragma once
#include "text/textutil.h"

// Continuation lines of a variation in a console thinking line: a line ends
// at the first blank from its WRAP_COLUMN-th character on, and the next one
// starts with WRAP_INDENT blanks.
constexpr int WRAP_COLUMN = 47;
constexpr int WRAP_INDENT = 26;
