#pragma once
// The frame lines a measured program leaves: the platform's own
// (QUORVEL_FRAME_TIMES, "frame ...") and the preloaded swap timer's
// (QUORVEL_SWAP_TIMES, "swap ..."), read back by time, and the spread of
// their figures.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frame_log {

// One drawn frame: its costs in milliseconds and when it ended, on the
// monotonic clock the benchmark reads too (monotonic_ms).
struct Frame {
  double wall_ms { 0 };
  double cpu_ms { 0 };
  double main_cpu_ms { 0 };
  // The device pixels shaded, where the line tells.
  std::optional<double> shaded_px;
  double at_ms { 0 };
};

double monotonic_ms();

// Every whole line of the file (none while there is no file yet).
std::vector<Frame> read_frames(const std::filesystem::path& file);
// Those that ended within [from_ms, to_ms).
std::vector<Frame> ended_within(const std::vector<Frame>& frames, double from_ms, double to_ms);

// The 50th and 99th percentiles and the largest; zeros for none.
struct Spread {
  double p50 { 0 };
  double p99 { 0 };
  double max { 0 };
};
Spread spread(std::vector<double> values);

// Counters "<prefix>frames", "<prefix>fps" (over `seconds`, when given) and
// the spread of CPU and main-thread CPU a frame ("<prefix>cpu_p50_ms" ...),
// with the median of the shaded pixels where the lines tell them.
void report(benchmark::State& state, const std::string& prefix, const std::vector<Frame>& frames,
            std::optional<double> seconds);

}  // namespace frame_log
