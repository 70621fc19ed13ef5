#pragma once
// Awaiting a transfer's state from a task: a poll that finds nothing keeps
// a job that wakes the task, and the task polls again once woken. Internal.

#include <coroutine>
#include <optional>
#include <utility>

#include "scheduler/task.h"
#include "io-runtime/job.h"

namespace default_http_client {

// `poll(job)` yields a value, or nullopt after keeping `job`, which then
// runs exactly once when polling again is worth it. Awaiting yields the
// value, or nullopt after a wake (poll again).
template <class T, class Poll>
class PollOnce {
 public:
  explicit PollOnce(Poll poll) : m_poll(std::move(poll)) {}

  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    io_runtime::Job job([waker = handle.promise().waker()]() mutable { waker.wake_and_reset(); });
    m_result = m_poll(job);
    return !m_result.has_value();
  }
  std::optional<T> await_resume() { return std::move(m_result); }

 private:
  Poll m_poll;
  std::optional<T> m_result;
};

template <class T, class Poll>
scheduler::Task<T> poll_until_ready(Poll poll) {
  for (;;) {
    std::optional<T> value = co_await PollOnce<T, Poll>(poll);
    if (value) co_return std::move(*value);
  }
}

}  // namespace default_http_client
