#pragma once
// Task timings: every thread that runs tasks keeps a bounded history of
// {spawn location, start, end} records (at most 2^19, oldest dropped first),
// registered process-wide so that all threads' histories can be read.

#include <cstddef>

#include "loom/platform/dispatcher.h"

namespace loom::platform {

inline constexpr std::size_t kMaxTaskTimings = std::size_t(1) << 19;

// Runs the runnable, recording one timing record on the calling thread.
void run_with_timing(scheduler::Runnable runnable, Instant (*now)() = nullptr);
// Adds a record for the calling thread: a push whose location and start
// equal the newest record's updates that record's end.
void push_task_timing(const TaskTiming& timing);
ThreadTaskTimings current_thread_timings();
std::vector<ThreadTaskTimings> all_thread_timings();
// Names the calling thread's history.
void set_timing_thread_name(std::string name);

}  // namespace loom::platform
