/*
 * Measures a frame by reading three clocks before and after it and appending the differences to a
 * log file. from_environment opens the file and hands it to the object that closes it; now gives
 * the starting values that the caller later passes to frame.
 */
#include "loom-linux/platform/frame_timing_log.h"

#include <time.h>

#include <cstdlib>

namespace loom_linux::platform {

namespace {
double clock_ms(clockid_t clock) {
  timespec t {};
  clock_gettime(clock, &t);
  // Seconds and nanoseconds join as milliseconds: 2 s and 500000000 ns give 2500.
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

std::shared_ptr<FrameTimingLog> FrameTimingLog::from_environment() {
  const char* path = std::getenv("QUORVEL_FRAME_TIMES");
  if (!path || !*path) return nullptr;
  std::FILE* file = std::fopen(path, "a");
  if (!file) return nullptr;
  // Line buffered: a benchmark reads the file while the program runs.
  std::setvbuf(file, nullptr, _IOLBF, 0);
  return std::shared_ptr<FrameTimingLog>(new FrameTimingLog(file));
}

FrameTimingLog::~FrameTimingLog() { std::fclose(m_file); }

FrameTimingLog::Start FrameTimingLog::now() {
  return {clock_ms(CLOCK_MONOTONIC), clock_ms(CLOCK_PROCESS_CPUTIME_ID), clock_ms(CLOCK_THREAD_CPUTIME_ID)};
}

void FrameTimingLog::frame(std::uint32_t window, const Start& start, std::uint64_t shaded_pixels) {
  // Read before the line is written, so the cost of writing it stays out of the numbers.
  const Start end = now();
  std::fprintf(m_file, "frame window=%u wall_ms=%.3f cpu_ms=%.3f main_cpu_ms=%.3f shaded_px=%llu at_ms=%.1f\n", window,
               end.wall_ms - start.wall_ms, end.cpu_ms - start.cpu_ms, end.main_cpu_ms - start.main_cpu_ms,
               static_cast<unsigned long long>(shaded_pixels), end.wall_ms);
}

}  // namespace loom_linux::platform
