// frame_swap_times: a library the frame benchmark preloads (LD_PRELOAD)
// into the program it measures, so that builds whose platform writes no
// frame times of their own are measured the same way: every
// SDL_GL_SwapWindow is passed on and then timed, one line a present to the
// file QUORVEL_SWAP_TIMES names:
//
//   swap wall_ms=41.200 cpu_ms=38.112 main_cpu_ms=6.020 at_ms=10234.5
//
// wall, process CPU and the presenting thread's CPU from the end of the
// previous present to the end of this one (the first present only starts
// the count), and when it ended on the monotonic clock.

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

struct SDL_Window;

namespace {

double clock_ms(clockid_t clock) {
  timespec t {};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
  double wall_ms { 0 };
  double cpu_ms { 0 };
  double thread_cpu_ms { 0 };
};

Times now() { return {clock_ms(CLOCK_MONOTONIC), clock_ms(CLOCK_PROCESS_CPUTIME_ID), clock_ms(CLOCK_THREAD_CPUTIME_ID)}; }

using SwapWindow = void (*)(SDL_Window*);

struct SwapLog {
  std::mutex mutex;
  SwapWindow real { nullptr };
  std::FILE* file { nullptr };
  bool counting { false };
  Times last {};

  SwapLog() {
    real = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    const char* path = std::getenv("QUORVEL_SWAP_TIMES");
    if (path && *path) file = std::fopen(path, "a");
    // Line buffered: the benchmark reads the file while the program runs.
    if (file) std::setvbuf(file, nullptr, _IOLBF, 0);
  }
};

SwapLog& swap_log() {
  static SwapLog log;
  return log;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  SwapLog& log = swap_log();
  if (log.real) log.real(window);
  if (!log.file) return;
  std::lock_guard lock(log.mutex);
  const Times end = now();
  if (log.counting)
    std::fprintf(log.file, "swap wall_ms=%.3f cpu_ms=%.3f main_cpu_ms=%.3f at_ms=%.1f\n", end.wall_ms - log.last.wall_ms,
                 end.cpu_ms - log.last.cpu_ms, end.thread_cpu_ms - log.last.thread_cpu_ms, end.wall_ms);
  log.counting = true;
  log.last = end;
}
