// Move generation, legality test, make and unmake: perft of the start
// position to depth 6 and of a middle-game position to depth 5. Every leaf
// move is made and taken back (no bulk counting).
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/toolpos.h"

struct BenchCase {
  const char* fen;
  int depth;
  uint64_t expected;
};

static const BenchCase cases[] = {
    {"startpos", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
};

int main() {
  uint64_t all_nodes = 0;
  double all_seconds = 0;
  int bad = 0;
  for (const BenchCase& c : cases) {
    std::string err;
    if (!LoadPosition(c.fen, err)) {
      std::fprintf(stderr, "bench_perft: %s\n", err.c_str());
      return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t n = Perft(SideToMove(), 1, c.depth);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("perft %d %s: %llu nodes, %.2f s, %.1f Mnps%s\n", c.depth, c.fen,
                static_cast<unsigned long long>(n), s, n / s / 1e6, n == c.expected ? "" : " WRONG COUNT");
    bad += n != c.expected;
    all_nodes += n;
    all_seconds += s;
  }
  std::printf("total: %llu nodes, %.2f s, %.1f Mnps\n", static_cast<unsigned long long>(all_nodes), all_seconds,
              all_nodes / all_seconds / 1e6);
  return bad ? 1 : 0;
}
