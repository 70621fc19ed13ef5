// The whole program, from exec to its first frame on the screen, on the real
// SDL platform under the display the bench runs on (Xvfb with llvmpipe):
// cold (a new home: no database, no settings file, no Mesa shader cache),
// a new database over a filled shader cache, and warm (the home of an
// earlier start), five starts each. Then at rest,
// a still window for 30 s: the CPU the process uses and how often its
// threads wake (context switches), and what it keeps resident by kind,
// read from /proc. Each start is closed through its window.
//
//   xvfb-run -a build/release/bench/startup/process_bench
//
// Run it as a user would start the program: with the session bus the
// desktop gives, or none (the program then starts none either).
// QUORVEL_BENCH_PROGRAM names another build of the program to start.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/brief_run.h"
#include "testing/process_usage.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramWindow;
using testing_support::SpawnedProcess;

// The program beside the bench, or QUORVEL_BENCH_PROGRAM (another build,
// for figures before and after a change).
std::filesystem::path program() {
  if (const char* other = std::getenv("QUORVEL_BENCH_PROGRAM")) return other;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / "app" / "quorvel-ai-chat" /
         "quorvel-ai-chat";
}

// The home's own cache folder unless another is named.
std::vector<std::string> environment_for(const std::filesystem::path& home, std::filesystem::path cache = {}) {
  auto env = testing_support::environment_without(
      {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"});
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_CACHE_HOME=" + (cache.empty() ? home / ".cache" : cache).string());
  return env;
}

// A start of the program, up to its first painted frame.
struct Start {
  std::unique_ptr<SpawnedProcess> process;
  std::optional<ProgramWindow::Id> window;
  std::chrono::nanoseconds to_first_frame {};
};

Start start(ProgramWindow& display, const std::filesystem::path& home, const std::filesystem::path& cache = {}) {
  Start s;
  std::filesystem::create_directories(home);
  const auto begin = std::chrono::steady_clock::now();
  s.process = std::make_unique<SpawnedProcess>(std::vector<std::string> {program().string()}, environment_for(home, cache),
                                               home.parent_path() / (home.filename().string() + ".log"));
  const auto until = begin + 120s;
  while (s.process->running() && std::chrono::steady_clock::now() < until) {
    if (!s.window) s.window = display.mapped_window_of(s.process->pid());
    if (s.window && display.painted(*s.window)) {
      s.to_first_frame = std::chrono::steady_clock::now() - begin;
      return s;
    }
    std::this_thread::sleep_for(1ms);
  }
  s.window.reset();
  return s;
}

bool close(ProgramWindow& display, Start& s) {
  if (s.window) display.ask_to_close(*s.window);
  auto end = s.process->wait(60s);
  return end && end->exited && end->exit_code == 0;
}

// A start that makes the home warm: its database, settings and shader cache.
bool warm_up(ProgramWindow& display, const std::filesystem::path& home) {
  Start first = start(display, home);
  return first.window && close(display, first);
}

void timed_start(benchmark::State& state, ProgramWindow& display, const std::filesystem::path& home,
                 const std::filesystem::path& cache = {}) {
  Start s = start(display, home, cache);
  if (!s.window) {
    state.SkipWithError(("no first frame: " + s.process->output()).c_str());
    return;
  }
  state.SetIterationTime(std::chrono::duration<double>(s.to_first_frame).count());
  if (!close(display, s)) state.SkipWithError(("the close did not end with 0: " + s.process->output()).c_str());
}

void BM_ExecToFirstFrameCold(benchmark::State& state) {
  ProgramWindow display;
  for (auto _ : state) {
    testing_support::TempDir dir;
    timed_start(state, display, dir / "home");
  }
}
BENCHMARK(BM_ExecToFirstFrameCold)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

// A new home (no database, no settings) on a machine whose GL shader
// cache an earlier start of the program filled, as after an update or
// for a second user of the same cache.
void BM_ExecToFirstFrameNewDatabase(benchmark::State& state) {
  ProgramWindow display;
  testing_support::TempDir dir;
  if (!warm_up(display, dir / "first")) {
    state.SkipWithError("the first start failed");
    return;
  }
  int n = 0;
  for (auto _ : state) timed_start(state, display, dir / ("home-" + std::to_string(++n)), dir / "first" / ".cache");
}
BENCHMARK(BM_ExecToFirstFrameNewDatabase)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

void BM_ExecToFirstFrameWarm(benchmark::State& state) {
  ProgramWindow display;
  testing_support::TempDir dir;
  if (!warm_up(display, dir / "home")) {
    state.SkipWithError("the first start failed");
    return;
  }
  for (auto _ : state) timed_start(state, display, dir / "home");
}
BENCHMARK(BM_ExecToFirstFrameWarm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

// ---- At rest

using Sample = testing_support::ProcessUsage;
Sample sample(pid_t pid) { return testing_support::process_usage(pid); }

// Resident kilobytes by what the pages belong to.
std::map<std::string, double> resident(pid_t pid) {
  std::map<std::string, double> kb;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string kind = "anonymous";
  for (std::string line; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      const auto slash = line.find('/');
      const std::string path = slash == std::string::npos ? "" : line.substr(slash);
      if (path.empty() || line.find('[') != std::string::npos) kind = "anonymous";
      else if (path.find("quorvel-ai-chat") != std::string::npos) kind = "program";
      else if (path.find("libLLVM") != std::string::npos) kind = "llvm";
      else kind = "libraries";
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) kb[kind] += std::stod(line.substr(4));
  }
  return kb;
}

void BM_StillWindowThirtySeconds(benchmark::State& state) {
  ProgramWindow display;
  testing_support::TempDir dir;
  if (!warm_up(display, dir / "home")) {
    state.SkipWithError("the first start failed");
    return;
  }
  for (auto _ : state) {
    Start s = start(display, dir / "home");
    if (!s.window) {
      state.SkipWithError("no first frame");
      break;
    }
    // The start's own work settles.
    std::this_thread::sleep_for(brief_run::amount<std::chrono::milliseconds>(3s, 300ms));
    const Sample before = sample(s.process->pid());
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(brief_run::amount<std::chrono::milliseconds>(30s, 1s));
    const Sample after = sample(s.process->pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    state.counters["cpu_percent"] = 100.0 * (after.cpu_seconds - before.cpu_seconds) / seconds;
    state.counters["wakeups_per_s"] = double(after.context_switches - before.context_switches) / seconds;
    for (const auto& [kind, kb] : resident(s.process->pid())) state.counters["rss_" + kind + "_mb"] = kb / 1024.0;
    if (!close(display, s)) state.SkipWithError("the close did not end with 0");
  }
}
BENCHMARK(BM_StillWindowThirtySeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(brief_run::iterations(1));

}  // namespace
