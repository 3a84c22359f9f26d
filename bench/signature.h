// The node totals of bench_search's positions at fixed depths: a signature
// of the search and the evaluation. A change of either that alters them
// updates them here, in the same commit, with the reason in its message.
#pragma once
#include <cstdint>

// "make bench": the full benchmark.
constexpr int BENCH_DEPTH = 9;
constexpr int64_t BENCH_SIGNATURE = 10912278;
// The signature test (bench_search --check), quick enough for every run of
// the tests, the sanitizer build's too.
constexpr int CHECK_DEPTH = 5;
constexpr int64_t CHECK_SIGNATURE = 358254;
