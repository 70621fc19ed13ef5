/*
 * Records when tasks start and end, thread by thread, and copies those records out for readers on
 * any thread. A thread's first use creates its history and enters it in a process-wide registry,
 * which holds it weakly, so a history goes away with its thread unless a reader still holds it.
 * One spin lock guards the registry's entries, and each history has its own.
 */
#include "loom/platform/task_timings.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "scheduler/spin_lock.h"

namespace loom::platform {

namespace {

struct History {
  scheduler::SpinLock lock;
  std::deque<TaskTiming> records;
  std::optional<std::string> name;
  std::uint64_t total { 0 };
  std::thread::id thread_id { std::this_thread::get_id() };
  ~History();
};

struct Registry {
  scheduler::SpinLock lock;
  std::vector<std::pair<std::thread::id, std::weak_ptr<History>>> entries;
};

Registry& registry() {
  static Registry* instance = new Registry();  // outlives every thread's history
  return *instance;
}

History::~History() {
  auto& reg = registry();
  scheduler::SpinGuard guard(reg.lock);
  std::erase_if(reg.entries, [&](const auto& entry) { return entry.first == thread_id; });
}

std::shared_ptr<History>& local_history() {
  thread_local std::shared_ptr<History> history;
  if (!history) {
    history = std::make_shared<History>();
    auto& reg = registry();
    scheduler::SpinGuard guard(reg.lock);
    reg.entries.emplace_back(history->thread_id, history);
  }
  return history;
}

bool same_location(const std::source_location& a, const std::source_location& b) {
  // File names are compared by content, as equal names may sit at different addresses in different
  // translation units.
  return a.line() == b.line() && a.column() == b.column() && std::strcmp(a.file_name(), b.file_name()) == 0;
}

ThreadTaskTimings snapshot(History& history) {
  scheduler::SpinGuard guard(history.lock);
  ThreadTaskTimings out;
  out.timings.assign(history.records.begin(), history.records.end());
  out.thread_name = history.name;
  out.thread_id = history.thread_id;
  out.total_pushed = history.total;
  return out;
}

}  // namespace

void push_task_timing(const TaskTiming& timing) {
  History& history = *local_history();
  scheduler::SpinGuard guard(history.lock);
  if (!history.records.empty()) {
    TaskTiming& newest = history.records.back();
    if (newest.start == timing.start && same_location(newest.location, timing.location)) {
      newest.end = timing.end;
      return;
    }
  }
  while (history.records.size() >= kMaxTaskTimings) history.records.pop_front();
  history.records.push_back(timing);
  // Counts new records only, not end updates, and dropping does not lower it, so `total_pushed`
  // minus the number of copied records tells how many were dropped.
  ++history.total;
}

void run_with_timing(scheduler::Runnable runnable, Instant (*now)()) {
  Instant (*clock)() = now ? now : +[] { return std::chrono::steady_clock::now(); };
  TaskTiming timing {runnable.location(), clock(), std::nullopt};
  // The record goes in without an end, so a snapshot taken during the run shows the task as
  // unfinished; the second push fills the end in.
  push_task_timing(timing);
  runnable.run();
  timing.end = clock();
  push_task_timing(timing);
}

ThreadTaskTimings current_thread_timings() { return snapshot(*local_history()); }

std::vector<ThreadTaskTimings> all_thread_timings() {
  // Strong references are gathered under the registry lock and released after it. Were the last
  // reference to a history dropped while the lock is held, its destructor would wait for that same
  // lock forever.
  std::vector<std::shared_ptr<History>> live;
  {
    auto& reg = registry();
    scheduler::SpinGuard guard(reg.lock);
    for (auto& entry : reg.entries)
      if (auto history = entry.second.lock()) live.push_back(std::move(history));
  }
  std::vector<ThreadTaskTimings> out;
  for (auto& history : live) out.push_back(snapshot(*history));
  return out;
}

void set_timing_thread_name(std::string name) {
  History& history = *local_history();
  scheduler::SpinGuard guard(history.lock);
  history.name = std::move(name);
}

}  // namespace loom::platform
