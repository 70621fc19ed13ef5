#pragma once
// PlatformDispatcher: what the executors hand their runnables to. The
// platform layer implements it: background work on its thread pool,
// delayed work on its timers, main-thread work in the main-thread queue that
// its message loop drains.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "xstd/unique_function.h"
#include "scheduler/task.h"

namespace loom::platform {

using Priority = scheduler::Priority;
using Runnable = scheduler::Runnable;
using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

// One run of one task on one thread.
struct TaskTiming {
  std::source_location location;
  Instant start;
  std::optional<Instant> end;
};

struct ThreadTaskTimings {
  std::vector<TaskTiming> timings;  // oldest first
  std::optional<std::string> thread_name;
  std::thread::id thread_id;
  std::uint64_t total_pushed { 0 };
};

class PlatformDispatcher {
 public:
  virtual ~PlatformDispatcher() = default;
  virtual std::vector<ThreadTaskTimings> all_timings() = 0;
  virtual ThreadTaskTimings thread_timings() = 0;
  virtual bool is_main_thread() const = 0;
  // Thread-pool work; RealtimeAudio stops the program.
  virtual void dispatch(Runnable runnable, Priority priority) = 0;
  // The main-thread queue of that priority; RealtimeAudio stops the program.
  virtual void dispatch_on_main_thread(Runnable runnable, Priority priority) = 0;
  virtual void dispatch_after(Duration delay, Runnable runnable) = 0;
  // A dedicated realtime-priority thread for `work`.
  virtual void spawn_realtime(xstd::UniqueFunction<void()> work) = 0;
  virtual Instant now() const = 0;
};

}  // namespace loom::platform
