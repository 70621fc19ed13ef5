#pragma once
// timer(executor, delay): an awaitable that completes once `delay` has
// passed, driven by the executor's schedule_after (on the UI framework, the
// dispatcher's dispatch_after). A zero or negative delay is complete at once
// and allocates nothing.
//
//   co_await scheduler::timer(background, std::chrono::milliseconds(50));

#include <chrono>
#include <coroutine>

#include "scheduler/oneshot.h"
#include "scheduler/task.h"

namespace scheduler {

struct Unit {};

class Timer {
 public:
  // A timer that is already complete.
  Timer() = default;
  explicit Timer(Receiver<Unit> receiver) : m_receiver(std::move(receiver)), m_waiting(true) {}

  bool is_complete() const { return !m_waiting || m_receiver.is_ready(); }

  class Awaiter {
   public:
    explicit Awaiter(Timer& timer) : m_timer(timer) {}
    bool await_ready() const { return m_timer.is_complete(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return m_timer.m_receiver.suspend(handle.promise().waker());
    }
    void await_resume() const {}

   private:
    Timer& m_timer;
  };
  Awaiter operator co_await() & { return Awaiter(*this); }
  Awaiter operator co_await() && { return Awaiter(*this); }

 private:
  Receiver<Unit> m_receiver;
  bool m_waiting { false };
};

Timer timer(Executor& executor, std::chrono::nanoseconds delay);

}  // namespace scheduler
