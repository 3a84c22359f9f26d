// Search speed: a fixed list of varied positions searched to a fixed depth
// with a cleared table. The total node count is a signature of the search
// and the evaluation: it changes only when one of them changes on purpose.
// "bench_search --check" searches to the signature test's depth and fails
// when the total differs from the one kept in bench/signature.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chess.h"
#include "bench/signature.h"
#include "engine/velmor.h"
#include "tools/toolpos.h"
#include "tools/toolsearch.h"

// Table size handed to SetToolDefaults for every run, so that each run of the benchmark searches
// with a table of the same size.
constexpr int32_t BENCH_TABLE_BYTES = 16 * 1024 * 1024;

// Openings, middle games (tactical and quiet) and endings.
static const char* const positions[] = {
    "startpos",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - -",
    "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - -",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - -",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - -",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq -",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - -",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - -",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - -",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - -",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - -",
    "8/8/8/3k4/8/8/8/2BNK3 w - -",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -",
};

// Prints one line per position (move, score, nodes, seconds), then totals; the exit status is 1
// when a search fails or, under "--check", when the total differs from the stored signature.
int main(int argc, char** argv) {
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  // "--check" forces CHECK_DEPTH; any other first argument is read by atoi as the depth, so a
  // non-numeric one gives depth 0; with no argument BENCH_DEPTH is used.
  const int depth = check ? CHECK_DEPTH : argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH;
  std::vector<SearchJob> jobs;
  for (const char* fen : positions) {
    // Every job keeps default limits apart from the depth, so all positions are searched to the
    // same depth.
    SearchJob job{fen, {}, {}};
    job.limits.depth = depth;
    jobs.push_back(job);
  }
  static ParamBlock pb;
  SetToolDefaults(&pb, BENCH_TABLE_BYTES);
  // Outcomes come back in job order, so out[i] belongs to positions[i] and is printed with the
  // 1-based number i + 1.
  const std::vector<SearchOutcome> out = RunSearches(&pb, jobs);

  int64_t nodes = 0, qnodes = 0, evals = 0;
  double seconds = 0, cpu = 0;
  for (size_t i = 0; i < out.size(); i++) {
    const SearchOutcome& o = out[i];
    // A single failed position stops the run with status 1 before any total is printed, since a
    // partial node sum could not match a signature.
    if (!o.ok) {
      std::fprintf(stderr, "bench_search: position %zu: %s\n", i + 1, o.error.c_str());
      return 1;
    }
    char text[6];
    std::printf("%2zu %-5s %6d %10lld nodes %7.2f s\n", i + 1, o.move ? MoveCoordText(o.move, text, COORD_LOWER) : "none", o.score,
                static_cast<long long>(o.nodes), o.seconds);
    nodes += o.nodes;
    qnodes += o.qnodes;
    evals += o.evals;
    seconds += o.seconds;
    cpu += o.cpu_seconds;
  }
  std::printf("depth %d, %zu positions\n", depth, out.size());
  std::printf("nodes %lld (signature)\n", static_cast<long long>(nodes));
  // Only the two known depths have a stored total; any other depth yields -1, which skips the
  // comparison. Under "--check" the depth is always CHECK_DEPTH, so expected is never -1 there.
  const int64_t expected = depth == CHECK_DEPTH ? CHECK_SIGNATURE : depth == BENCH_DEPTH ? BENCH_SIGNATURE : -1;
  if (expected >= 0 && nodes != expected)
    std::printf("signature differs: %lld nodes expected at depth %d\n", static_cast<long long>(expected), depth);
  // In check mode the exit status is the whole result; the timing and ratio lines below are not
  // printed.
  if (check) return nodes == expected ? 0 : 1;
  // A zero elapsed time prints a rate of 0 instead of dividing by zero; the same guard holds for
  // processor time and for a zero node count below.
  std::printf("time %.2f s, %.0f nodes per second\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
  std::printf("processor time %.2f s, %.0f nodes per second\n", cpu, cpu > 0 ? nodes / cpu : 0.0);
  // For example, 1,000,000 nodes of which 400,000 are quiescence nodes, with 250,000 full
  // evaluations, prints 0.40 of all and 0.25 per node.
  std::printf("quiescence nodes %lld (%.2f of all), full evaluations %lld (%.2f per node)\n",
              static_cast<long long>(qnodes), nodes ? double(qnodes) / nodes : 0.0, static_cast<long long>(evals),
              nodes ? double(evals) / nodes : 0.0);
  return 0;
}
