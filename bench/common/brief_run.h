#pragma once
// A brief run of a benchmark (QUORVEL_BENCH_BRIEF=1): every case runs once
// on a small amount of work, so that a check can tell in seconds that each
// benchmark still runs to its end. Its figures mean nothing; a run without
// the variable measures what it always measured.
//
//   BENCHMARK(BM_Open)->Iterations(brief_run::iterations(20));
//   const std::size_t bytes = brief_run::amount<std::size_t>(400u << 10, 16u << 10);

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace brief_run {

inline bool brief() {
  static const bool on = [] {
    const char* value = std::getenv("QUORVEL_BENCH_BRIEF");
    return value && *value && std::string_view(value) != "0";
  }();
  return on;
}

// A case's fixed count of iterations: one in a brief run.
inline benchmark::IterationCount iterations(benchmark::IterationCount count) { return brief() ? 1 : count; }

// A case's least measuring time: next to none in a brief run.
inline double min_time(double seconds) { return brief() ? 0.001 : seconds; }

// How much work a case does (a size, a count, a time): `small` in a brief run.
template <class T>
T amount(T normal, T small) {
  return brief() ? small : normal;
}

}  // namespace brief_run
