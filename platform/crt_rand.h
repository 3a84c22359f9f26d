// The classic C run-time's random generator: x = x * 214013 + 2531011,
// output (x >> 16) & 0x7FFF. The book's choice odds are stated in terms of
// this sequence, so it is reproduced exactly and is seedable.
#pragma once
#include <cstdint>

namespace plat {

constexpr int CRT_RAND_MAX = 32767;

void CrtSrand(uint32_t seed);
int CrtRand();

}  // namespace plat
