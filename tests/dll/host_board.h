// Test helpers shared by the Velmor5 tests: square names as host and engine
// squares, and the board field of a FEN text as the squares of a host
// position. Only the host records are used, so the dlopen host test can
// include this too.
#pragma once
#include <cstdint>
#include <string>

#include "dll/velmor5.h"

namespace dlltest {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Host square (a8 = 0 .. h1 = 63) of a square name such as "e2".
inline int HostSq(const char* name) { return (7 - (name[1] - '1')) * 8 + (name[0] - 'a'); }
// Engine square (0x88, a1 = 0) of a square name.
inline int EngineSq(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

// Sets the squares of p from the board field of a FEN text; the rest of p
// is left as it is.
inline void SetPlacement(HostPosition& p, const char* placement) {
  for (uint8_t& s : p.squares)
    s = 0;
  int rank = 7, file = 0;
  for (const char* c = placement; *c; c++) {
    if (*c == '/') {
      rank--;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      static const std::string kinds = "pknbrq";
      static const uint8_t codes[] = {HOST_PAWN, HOST_KING, HOST_KNIGHT, HOST_BISHOP, HOST_ROOK, HOST_QUEEN};
      char lower = (char)(*c | 0x20);
      uint8_t code = codes[kinds.find(lower)];
      if (lower == *c)
        code |= HOST_BLACK;
      p.squares[(7 - rank) * 8 + file] = code;
      file++;
    }
  }
}

}  // namespace dlltest
