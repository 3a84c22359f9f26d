// Evaluation speed: evaluations per second over a fixed set of positions,
// for the full positional evaluation and for the lazy estimate.
//   bench_eval [rounds]   (default 20000 evaluations of each position per mode)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/eval.h"
#include "engine/mvgen.h"
#include "tools/toolpos.h"

namespace {

// Openings, middlegames and endings; no special endings, so every call of
// the full mode runs the positional terms.
const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/ppp2ppp/2n5/8/8/5N2/PPP2PPP/2KR3R b - - 0 14",
    "r5k1/5ppp/3b4/8/8/7q/5PP1/5RK1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/r4PK1/R7 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
};
constexpr int N_POSITIONS = sizeof POSITIONS / sizeof POSITIONS[0];

// Runs `rounds` evaluations of every position at ply 2 with the given
// window; returns the seconds spent inside evaluate.
double Run(int rounds, int alpha, int beta, long long* sum) {
  double seconds = 0;
  std::string err;
  for (const char* fen : POSITIONS) {
    if (!LoadPosition(fen, err)) {
      std::fprintf(stderr, "bench_eval: %s: %s\n", fen, err.c_str());
      std::exit(1);
    }
    const int side = SideToMove();
    INFO[0] = tPLY{};
    INFO[1] = tPLY{};
    LazyEvalMargin[1] = 100;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) *sum += evaluate(side, 2, 1, alpha, beta);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: bench_eval [rounds]\n");
    return 2;
  }
  static ParamBlock block{};
  PB = &block;
  const int16_t values[5] = {100, 340, 340, 540, 1060};
  for (int i = 0; i < 5; i++) PB->piece_value[i] = values[i];
  PB->passed_pawn_weight = PB->king_safety_weight = 100;
  std::string err;
  LoadPosition("startpos", err);
  InitializeEval();

  long long sum = 0;
  const double calls = static_cast<double>(rounds) * N_POSITIONS;
  const int full_before = PB->evals;
  const double full = Run(rounds, -9999, 9999, &sum);
  const int full_evals = PB->evals - full_before;
  const int lazy_before = PB->evals;
  const double lazy = Run(rounds, 5000, 5001, &sum);
  const int lazy_full = PB->evals - lazy_before;
  std::printf("bench_eval: %d positions x %d rounds (checksum %lld)\n", N_POSITIONS, rounds, sum);
  std::printf("full evaluation: %.0f evaluations/s (%.3f us each, %d positional)\n", calls / full,
              full / calls * 1e6, full_evals);
  // The pawn ending has no pieces, so its calls never return the estimate.
  std::printf("lazy estimate:   %.0f evaluations/s (%.3f us each, %d still positional)\n", calls / lazy,
              lazy / calls * 1e6, lazy_full);
  return 0;
}
