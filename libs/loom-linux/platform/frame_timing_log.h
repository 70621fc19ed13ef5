#pragma once
// FrameTimingLog: one line per drawn frame, for benchmarks that measure the
// program from outside. QUORVEL_FRAME_TIMES names the file; without it
// nothing is timed. A line:
//
//   frame window=1 wall_ms=3.412 cpu_ms=2.018 main_cpu_ms=1.650 shaded_px=1248 at_ms=10234.5
//
// wall and CPU from the frame's request to its present (the software
// rasteriser's threads have finished by then), the process's CPU and the
// main thread's, the device pixels the frame shaded, and when it ended
// on the monotonic clock.

#include <cstdint>
#include <cstdio>
#include <memory>

namespace loom_linux::platform {

class FrameTimingLog {
 public:
  // None unless QUORVEL_FRAME_TIMES names a file that can be opened.
  static std::shared_ptr<FrameTimingLog> from_environment();
  ~FrameTimingLog();
  FrameTimingLog(const FrameTimingLog&) = delete;
  FrameTimingLog& operator=(const FrameTimingLog&) = delete;

  struct Start {
    double wall_ms { 0 };
    double cpu_ms { 0 };
    double main_cpu_ms { 0 };
  };
  static Start now();
  void frame(std::uint32_t window, const Start& start, std::uint64_t shaded_pixels);

 private:
  explicit FrameTimingLog(std::FILE* file) : m_file(file) {}
  std::FILE* m_file;
};

}  // namespace loom_linux::platform
