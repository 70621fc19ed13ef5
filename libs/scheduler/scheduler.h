#pragma once
// The task model shared by every asynchronous library of the system: the
// HTTP client, the async I/O runtime, the database pool and the UI.
//
// Tasks. A coroutine returns `scheduler::Task<T>` (T may be void). It starts
// suspended; `scheduler::spawn(executor, f)` binds it to an executor and
// queues its first run, returning the handle. From another coroutine,
// `co_await task` yields T (a lazy task is run inline as part of the
// awaiting task). `task.detach()` lets it run on unobserved; destroying an
// unfinished Task cancels it: the task is closed, its frame is destroyed on
// its own executor's thread (the locals' destructors run) and it is never
// resumed again. A coroutine never throws: errors travel as xstd::Result<T>.
//
// Executors. `scheduler::Executor::schedule(Runnable)` is thread-safe and
// runs each runnable once, somewhere; `schedule_after` adds delays (timers).
// The UI framework's foreground and background executors sit over its
// platform dispatcher; `ManualExecutor` is driven by hand (tests,
// `block_on`).
//
// Wakers: how any awaitable, completed on any thread, resumes the awaiting
// task on the task's own executor. Every promise type of our coroutines has
// `scheduler::Waker waker()`. An awaitable stores the waker when it
// suspends the task and calls `wake()` exactly once when the result is
// there; the task's runnable is then queued on its executor (a no-op when it
// is already scheduled, finished or closed). Decide "ready" and store the
// waker under one lock, so that a result arriving meanwhile is never missed
// and the task is never resumed twice:
//
//   class ReadyFlag {  // completed from any thread with set()
//    public:
//     void set() {
//       scheduler::Waker waker;
//       {
//         std::lock_guard lock(m_mutex);
//         m_set = true;
//         waker = std::move(m_waker);
//       }
//       waker.wake();
//     }
//     struct Awaiter {
//       ReadyFlag& flag;
//       bool await_ready() { std::lock_guard lock(flag.m_mutex); return flag.m_set; }
//       template <class P>
//       bool await_suspend(std::coroutine_handle<P> h) {
//         std::lock_guard lock(flag.m_mutex);
//         if (flag.m_set) return false;      // resume at once
//         flag.m_waker = h.promise().waker();
//         return true;
//       }
//       void await_resume() {}
//     };
//     Awaiter operator co_await() { return {*this}; }
//    private:
//     std::mutex m_mutex;
//     bool m_set = false;
//     scheduler::Waker m_waker;
//   };
//
//   scheduler::Task<int> answer(ReadyFlag& flag) {
//     co_await flag;       // suspended until another thread calls set()
//     co_return 42;
//   }
//   auto task = scheduler::spawn(executor, answer(flag));
//
// Ready-made awaitables: `oneshot<T>()` (one value from any thread),
// `channel<T>()` (an unbounded multi-producer stream), `timer(executor,
// delay)`. `block_on(task)` runs a task to its end on the calling thread.

#include "scheduler/block_on.h"
#include "scheduler/channel.h"
#include "scheduler/manual_executor.h"
#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "scheduler/timer.h"
