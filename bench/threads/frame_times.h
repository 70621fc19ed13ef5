#pragma once
// Frame timing for the window benchmarks: a frame's wall time and the main
// thread's CPU time, whose percentiles still mean something on a machine
// that other work loads.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace frame_times {

// Time on the main thread, where frames are built, laid out and painted.
inline double thread_cpu_ms() {
  timespec t {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct FrameTime {
  double wall_ms = 0;
  double cpu_ms = 0;
  // The window draws made meanwhile, where counted.
  std::size_t draws = 0;
};

// Wall and CPU times of `work`.
template <class F>
FrameTime timed(F&& work) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = thread_cpu_ms();
  work();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(), thread_cpu_ms() - cpu};
}

// The 50th and 99th percentiles and the slowest of the frames' wall and
// CPU times, in milliseconds.
inline void report(benchmark::State& state, const std::vector<FrameTime>& frames) {
  if (frames.empty()) return;
  auto counters = [&](const std::string& name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))]; };
    state.counters[name + "p50_ms"] = at(0.5);
    state.counters[name + "p99_ms"] = at(0.99);
    state.counters[name + "max_ms"] = times.back();
  };
  std::vector<double> wall, cpu;
  std::size_t draws = 0;
  for (const auto& f : frames) {
    wall.push_back(f.wall_ms);
    cpu.push_back(f.cpu_ms);
    draws += f.draws;
  }
  if (draws > 0) state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames.size());
  counters("", std::move(wall));
  counters("cpu_", std::move(cpu));
  state.counters["frames"] = static_cast<double>(frames.size());
}

}  // namespace frame_times
