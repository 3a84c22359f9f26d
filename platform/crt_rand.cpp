/*
 * One shared state, 1 until CrtSrand sets it, advances once per CrtRand call.
 */
#include "crt_rand.h"

namespace plat {

static uint32_t crt_state = 1;

void CrtSrand(uint32_t seed) { crt_state = seed; }

int CrtRand() {
  crt_state = crt_state * 214013u + 2531011u;
  return static_cast<int>((crt_state >> 16) & 0x7FFF);
}

}  // namespace plat
