#pragma once
// SharedTask<T>: a cloneable handle to one background task's output. The
// task runs on its executor whatever the handles do; once it finishes,
// every clone yields a copy of the same output. Polling never blocks and
// registers nothing; awaiting (from any of our coroutines) wakes the
// awaiting task on completion. Thread-safe.
//
//   auto shared = SharedTask<int>::spawn(app.background_executor(), compute());
//   if (auto done = shared.poll()) use(*done);     // a copy, or nothing yet
//   int value = co_await shared;                   // from a foreground task

#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "loom/executor/executor.h"

namespace loom::asset {

template <class T>
class SharedTask {
 public:
  // Spawns `future` on `executor`; the task is detached and runs to its end.
  static SharedTask spawn(const executor::BackgroundExecutor& executor, executor::Task<T> future) {
    SharedTask shared;
    executor
        .spawn([state = shared.m_state, future = std::move(future)]() mutable -> executor::Task<void> {
          T output = co_await future;
          state->complete(std::move(output));
        })
        .detach();
    return shared;
  }
  // A task that finished already.
  static SharedTask ready(T output) {
    SharedTask shared;
    shared.m_state->complete(std::move(output));
    return shared;
  }

  std::optional<T> poll() const {
    std::lock_guard guard(m_state->lock);
    return m_state->output;
  }
  bool is_finished() const {
    std::lock_guard guard(m_state->lock);
    return m_state->output.has_value();
  }
  // Two handles of the same task.
  bool same_task(const SharedTask& other) const { return m_state == other.m_state; }

  class Awaiter {
   public:
    explicit Awaiter(const SharedTask& task) : m_task(task) {}
    bool await_ready() const { return m_task.is_finished(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      auto& state = *m_task.m_state;
      std::lock_guard guard(state.lock);
      if (state.output) return false;
      state.waiters.push_back(handle.promise().waker());
      return true;
    }
    T await_resume() { return *m_task.poll(); }

   private:
    const SharedTask& m_task;
  };
  Awaiter operator co_await() const& { return Awaiter(*this); }

 private:
  struct State {
    std::mutex lock;
    std::optional<T> output;
    std::vector<scheduler::Waker> waiters;
    void complete(T value) {
      std::vector<scheduler::Waker> wake;
      {
        std::lock_guard guard(lock);
        output.emplace(std::move(value));
        wake = std::move(waiters);
      }
      for (auto& waker : wake) waker.wake_and_reset();
    }
  };
  SharedTask() : m_state(std::make_shared<State>()) {}
  std::shared_ptr<State> m_state;
};

}  // namespace loom::asset
