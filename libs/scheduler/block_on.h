#pragma once
// block_on(task): runs a task to its end on the calling thread, driving a
// private ManualExecutor, and returns its output. For tests and start-up
// code; never call it from inside a task.
//
//   int answer = scheduler::block_on(compute());
//
// block_on_for(task, timeout) stops waiting at the deadline and answers
// whether the task finished; the output then stays in the task, and an
// unfinished task is cancelled.

#include <chrono>
#include <memory>

#include "scheduler/manual_executor.h"
#include "scheduler/task.h"

namespace scheduler {

namespace detail {
template <class T>
Task<T> await_owned(Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    co_await task;
  } else {
    co_return co_await task;
  }
}

// Binds `task` to `executor`, wrapping it when it is already spawned elsewhere.
template <class T>
Task<T> drive_on(Executor& executor, Task<T> task) {
  if (task.is_finished()) return task;
  if (task.is_spawned()) return spawn_task(executor, await_owned(std::move(task)));
  return spawn_task(executor, std::move(task));
}
}  // namespace detail

// Runs until `task` finishes or `timeout` passes; true when it finished. On
// a timeout the task is cancelled here (its frame is destroyed on this
// thread) and `task` is left empty.
template <class T>
bool block_on_for(Task<T>& task, std::chrono::nanoseconds timeout) {
  auto executor = std::make_shared<ManualExecutor>();
  task = detail::drive_on(*executor, std::move(task));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!task.is_finished()) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) break;
    executor->wait_and_run_one(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
  }
  const bool finished = task.is_finished();
  if (!finished) {
    // Cancel it here, where its frame can still be dropped by our executor.
    Task<T> dropped = std::move(task);
    (void)dropped;
  }
  executor->run_until_idle();
  executor->shutdown();
  return finished;
}

template <class T>
T block_on(Task<T> task) {
  auto executor = std::make_shared<ManualExecutor>();
  task = detail::drive_on(*executor, std::move(task));
  while (!task.is_finished()) executor->wait_and_run_one(-1);
  executor->shutdown();
  return task.take_output();
}

}  // namespace scheduler
