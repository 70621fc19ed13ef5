#pragma once
// Task<T>: the coroutine type of every asynchronous library of the system,
// and the handle of a running task. See "scheduler/scheduler.h" for the
// whole model (executors, wakers, awaitables) with an example.
//
// A coroutine returning Task<T> starts suspended. It runs either
//   - spawned: `scheduler::spawn(executor, ...)` binds it to an executor and
//     queues its first run; the returned Task is the handle, or
//   - inline: `co_await some_task()` from another of our coroutines runs it
//     as part of the awaiting task, on that task's executor.
//
// The handle is move-only. `co_await task` yields T once; `task.detach()`
// lets the task run to its end unobserved; destroying an unfinished handle
// cancels the task: it is marked closed and its frame is destroyed (running
// the locals' destructors) on its own executor's thread, and it is never
// resumed again.
//
// A task header is one allocation together with the coroutine frame: the
// atomic state word with the reference count, the awaiter's waker, the spawn
// location, the scheduling closure (executor and priority) and the
// coroutine handle.

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "scheduler/spin_lock.h"

namespace scheduler {

// Priority of scheduled work, one byte. RealtimeAudio never enters a queue.
enum class Priority : std::uint8_t { RealtimeAudio = 0, High = 1, Medium = 2, Low = 3 };

class Executor;
class Runnable;
template <class T>
class Task;

template <class T>
Task<T> spawn_task(Executor& executor, Task<T> task, Priority priority = Priority::Medium,
                   std::source_location location = std::source_location::current());
template <class T>
Task<T> spawn_task_after(Executor& executor, std::int64_t delay_ns, Task<T> task,
                         std::source_location location = std::source_location::current());

namespace detail {

// State word: flags in the low bits, the reference count above them.
inline constexpr std::uint64_t kScheduled = 1u << 0;  // a runnable exists for the task
inline constexpr std::uint64_t kRunning = 1u << 1;    // the task is being resumed
inline constexpr std::uint64_t kCompleted = 1u << 2;  // the coroutine reached its end
inline constexpr std::uint64_t kClosed = 1u << 3;     // cancelled, or the output was taken or dropped
inline constexpr std::uint64_t kHandle = 1u << 4;     // the Task handle is alive
inline constexpr std::uint64_t kBound = 1u << 5;      // spawned onto an executor
inline constexpr std::uint64_t kInline = 1u << 6;     // started inline by an awaiting task
inline constexpr std::uint64_t kFrame = 1u << 7;      // the coroutine frame still exists
inline constexpr std::uint64_t kRef = 1u << 8;        // one reference

inline constexpr std::uint32_t kHeaderMagic = 0x7a5c4b1du;

struct TaskHeader {
  std::atomic<std::uint64_t> state { 0 };
  std::uint32_t magic { kHeaderMagic };
  Priority priority { Priority::Medium };
  bool local { false };
  SpinLock awaiter_lock;
  TaskHeader* awaiter { nullptr };  // the awaiting task's root; holds one reference of it
  TaskHeader* root { this };        // the spawned task this one runs in (itself when spawned)
  std::coroutine_handle<> frame;
  std::coroutine_handle<> resume_point;  // innermost suspended coroutine of a root task
  // Set on a root task when a coroutine of it suspended only to hand over
  // to `resume_point` (an inline child starting, or one returning to its
  // awaiter); the run resumes that next, from its own loop. Touched only by
  // the thread running the task.
  bool handoff { false };
  Executor* executor { nullptr };
  std::shared_ptr<Executor> keepalive;  // set when the executor is owned by a shared_ptr
  const void* thread_token { nullptr };  // spawning thread of a local task
  std::source_location location;
};

// Frames sit right after the header in one block.
inline constexpr std::size_t kHeaderSize =
    (sizeof(TaskHeader) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) & ~(std::size_t(__STDCPP_DEFAULT_NEW_ALIGNMENT__) - 1);

void* allocate_frame(std::size_t size);
void free_frame(void* frame) noexcept;
TaskHeader* header_of_frame(void* frame_address);
void retain(TaskHeader* header) noexcept;
void release(TaskHeader* header) noexcept;
void wake(TaskHeader* header);
// Binds a lazy task to an executor and queues its first run (or its first
// run after `delay_ns` when `delayed`).
void bind_and_schedule(TaskHeader* header, Executor& executor, Priority priority, std::source_location location,
                       bool delayed = false, std::int64_t delay_ns = 0);
void drop_handle(TaskHeader* header) noexcept;
void detach_handle(TaskHeader* header) noexcept;
bool is_finished(const TaskHeader* header) noexcept;
// Marks the output as taken when the task completed; false when it did not
// complete or the output is gone. The caller then reads the output and
// destroys the frame with `finish_take`.
bool begin_take(TaskHeader* header) noexcept;
void finish_take(TaskHeader* header) noexcept;
// Registers the awaiter's root for a wake on completion; false when the task
// already finished (then nothing is registered).
bool register_awaiter(TaskHeader* header, TaskHeader* awaiter_root);
// Marks the running root task closed: its run destroys the frame once the
// task has suspended, and wakes its awaiter.
void close_running(TaskHeader* root) noexcept;
const void* current_thread_token() noexcept;
[[noreturn]] void panic_polled_after_completion();
[[noreturn]] void panic_unhandled_exception();
[[noreturn]] void panic_detach_unspawned();
[[noreturn]] void panic_not_our_promise();

}  // namespace detail

// A handle that schedules a task's next run on its executor. Copyable and
// thread-safe. `wake()` queues the task's runnable once: it is a no-op when
// the task is already scheduled, finished or closed. An awaitable must wake
// exactly once per suspension of the task and only after it suspended it.
class Waker {
 public:
  Waker() = default;
  Waker(const Waker& other) noexcept : m_header(other.m_header) {
    if (m_header) detail::retain(m_header);
  }
  Waker(Waker&& other) noexcept : m_header(std::exchange(other.m_header, nullptr)) {}
  Waker& operator=(Waker other) noexcept {
    std::swap(m_header, other.m_header);
    return *this;
  }
  ~Waker() {
    if (m_header) detail::release(m_header);
  }

  void wake() const {
    if (m_header) detail::wake(m_header);
  }
  // Wakes and empties this waker.
  void wake_and_reset() {
    if (auto* header = std::exchange(m_header, nullptr)) {
      detail::wake(header);
      detail::release(header);
    }
  }
  bool empty() const { return m_header == nullptr; }
  bool will_wake(const Waker& other) const { return m_header == other.m_header; }

  // Takes one more reference of the header.
  static Waker from_header(detail::TaskHeader* header) {
    detail::retain(header);
    return Waker(header);
  }

 private:
  explicit Waker(detail::TaskHeader* header) : m_header(header) {}
  detail::TaskHeader* m_header { nullptr };
};

// One scheduled run of a task, handed to an executor. Running it resumes the
// task once (or destroys its frame when the task was cancelled meanwhile).
// Dropping it unrun cancels the task.
class Runnable {
 public:
  explicit Runnable(detail::TaskHeader* header) noexcept : m_header(header) {}  // takes one reference
  Runnable(Runnable&& other) noexcept : m_header(std::exchange(other.m_header, nullptr)) {}
  Runnable& operator=(Runnable&& other) noexcept;
  Runnable(const Runnable&) = delete;
  Runnable& operator=(const Runnable&) = delete;
  ~Runnable();

  // Consumes the runnable.
  void run();
  // Drops the runnable unrun where its executor will never run anything
  // again. A local task seen from another thread keeps its frame (leaked:
  // its locals belong to their own thread); the task reads as cancelled.
  void abandon() &&;
  explicit operator bool() const { return m_header != nullptr; }
  // Where the task was spawned.
  const std::source_location& location() const { return m_header->location; }
  Priority priority() const { return m_header->priority; }

 private:
  void cancel(bool leak_foreign_frame);
  detail::TaskHeader* m_header { nullptr };
};

// Where tasks run. `schedule` is thread-safe and must eventually run (or
// drop) the runnable. An executor must outlive the tasks spawned on it; when
// it is owned by a std::shared_ptr, every task keeps it alive by itself.
class Executor : public std::enable_shared_from_this<Executor> {
 public:
  virtual ~Executor() = default;
  virtual void schedule(Runnable runnable) = 0;
  // Runs the runnable once `delay_ns` nanoseconds have passed; executors
  // without timers stop the program.
  virtual void schedule_after(std::int64_t delay_ns, Runnable runnable);
  // A local executor runs each task on the thread that spawned it only.
  virtual bool is_local() const { return false; }
};

namespace detail {

class PromiseBase;

// NOTE: hand-offs between the coroutines of one task go through the run's
// loop (TaskHeader::handoff), never by returning the next handle from
// await_suspend: that symmetric transfer is a tail call only when the
// compiler optimises without AddressSanitizer, and otherwise every ready
// await would grow the stack by a frame until it overflows.
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> handle) noexcept {
    handle.promise().on_final_suspend();
  }
  void await_resume() const noexcept {}
};

class PromiseBase {
 public:
  static void* operator new(std::size_t size) { return allocate_frame(size); }
  static void operator delete(void* frame, std::size_t) noexcept { free_frame(frame); }

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  [[noreturn]] void unhandled_exception() const noexcept { panic_unhandled_exception(); }

  // The waker of the spawned task this coroutine runs in.
  Waker waker() const { return Waker::from_header(m_header->root); }
  TaskHeader* header() const { return m_header; }

  // An inline child hands back to its awaiter; a root task just stops.
  void on_final_suspend() noexcept {
    if (m_continuation) {
      m_header->root->resume_point = m_continuation;
      m_header->root->handoff = true;
    }
  }
  void set_continuation(std::coroutine_handle<> continuation) { m_continuation = continuation; }

 protected:
  void attach(std::coroutine_handle<> handle) {
    m_header = header_of_frame(handle.address());
    m_header->frame = handle;
    m_header->resume_point = handle;
  }

 private:
  TaskHeader* m_header { nullptr };
  std::coroutine_handle<> m_continuation;
};

template <class T>
class Promise : public PromiseBase {
 public:
  Task<T> get_return_object();
  void return_value(T value) { m_value.emplace(std::move(value)); }
  T take_value() { return std::move(*m_value); }

 private:
  std::optional<T> m_value;
};

template <>
class Promise<void> : public PromiseBase {
 public:
  Task<void> get_return_object();
  void return_void() const noexcept {}
  void take_value() const noexcept {}
};

// The value of a ready task; boxed, so that a Task stays two words.
template <class T>
struct ReadySlot {
  std::unique_ptr<T> value;
  bool has() const { return value != nullptr; }
  T take() {
    T out = std::move(*value);
    value.reset();
    return out;
  }
  void clear() { value.reset(); }
  void take_from(ReadySlot& other) { value = std::move(other.value); }
};
template <>
struct ReadySlot<void> {
  bool value { false };
  bool has() const { return value; }
  void take() { value = false; }
  void clear() { value = false; }
  void take_from(ReadySlot& other) { value = std::exchange(other.value, false); }
};

template <class P>
concept OurPromise = std::is_base_of_v<PromiseBase, P>;

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  // An empty handle; awaiting it stops the program.
  Task() = default;
  Task(Task&& other) noexcept : m_header(std::exchange(other.m_header, nullptr)) { m_ready.take_from(other.m_ready); }
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      m_header = std::exchange(other.m_header, nullptr);
      m_ready.take_from(other.m_ready);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  // A task that is finished already and yields `value`.
  template <class U = T>
    requires(!std::is_void_v<U>)
  static Task ready(U value) {
    Task task;
    task.m_ready.value = std::make_unique<T>(std::move(value));
    return task;
  }
  static Task ready()
    requires std::is_void_v<T>
  {
    Task task;
    task.m_ready.value = true;
    return task;
  }

  // Lets a spawned task run to its end; its output is dropped. A ready task
  // is simply emptied.
  void detach() {
    if (!m_header) {
      m_ready.clear();
      return;
    }
    if (!(m_header->state.load(std::memory_order_acquire) & detail::kBound)) detail::panic_detach_unspawned();
    detail::detach_handle(std::exchange(m_header, nullptr));
  }

  // True when awaiting would not suspend: the task is ready, completed, or
  // was cancelled.
  bool is_finished() const {
    if (!m_header) return m_ready.has();
    return detail::is_finished(m_header);
  }
  bool empty() const { return !m_header && !m_ready.has(); }
  bool is_spawned() const {
    return m_header && (m_header->state.load(std::memory_order_acquire) & detail::kBound);
  }

  // Takes the output of a finished task without suspending; stops the
  // program when the task is not finished or its output is gone.
  T take_output() {
    if (!m_header) {
      if (!m_ready.has()) detail::panic_polled_after_completion();
      return m_ready.take();
    }
    return take_from_header();
  }

  class Awaiter {
   public:
    explicit Awaiter(Task& task) : m_task(task) {}
    bool await_ready() const {
      if (!m_task.m_header) return true;  // ready, or empty (await_resume stops)
      auto state = m_task.m_header->state.load(std::memory_order_acquire);
      if (state & detail::kBound) return state & (detail::kCompleted | detail::kClosed);
      return false;
    }
    // True when the awaiting coroutine stays suspended; false resumes it at
    // once, in the same frame (the spawned task finished meanwhile).
    template <class P>
    bool await_suspend(std::coroutine_handle<P> awaiting) {
      if constexpr (!detail::OurPromise<P>) {
        detail::panic_not_our_promise();
      } else {
        detail::TaskHeader* header = m_task.m_header;
        detail::TaskHeader* root = awaiting.promise().header()->root;
        auto state = header->state.load(std::memory_order_acquire);
        if (state & detail::kBound) return detail::register_awaiter(header, root);
        if (state & detail::kInline) detail::panic_polled_after_completion();
        // Start the lazy task inline, as part of the awaiting task: the run's
        // loop resumes it next.
        header->state.fetch_or(detail::kInline, std::memory_order_relaxed);
        header->root = root;
        auto child = std::coroutine_handle<promise_type>::from_address(header->frame.address());
        child.promise().set_continuation(awaiting);
        root->resume_point = child;
        root->handoff = true;
        return true;
      }
    }
    T await_resume() { return m_task.take_output(); }

   private:
    Task& m_task;
  };

  Awaiter operator co_await() & { return Awaiter(*this); }
  Awaiter operator co_await() && { return Awaiter(*this); }

 private:
  friend class detail::Promise<T>;
  template <class U>
  friend Task<U> spawn_task(Executor&, Task<U>, Priority, std::source_location);
  template <class U>
  friend Task<U> spawn_task_after(Executor&, std::int64_t, Task<U>, std::source_location);

  explicit Task(detail::TaskHeader* header) : m_header(header) {}

  T take_from_header() {
    detail::TaskHeader* header = m_header;
    auto state = header->state.load(std::memory_order_acquire);
    if (!(state & detail::kBound)) {
      // An inline child that ran to its end.
      if (!(state & detail::kInline) || !header->frame.done()) detail::panic_polled_after_completion();
      auto child = std::coroutine_handle<promise_type>::from_address(header->frame.address());
      if constexpr (std::is_void_v<T>) {
        reset();
        return;
      } else {
        T out = child.promise().take_value();
        reset();
        return out;
      }
    }
    if (!detail::begin_take(header)) detail::panic_polled_after_completion();
    auto frame = std::coroutine_handle<promise_type>::from_address(header->frame.address());
    if constexpr (std::is_void_v<T>) {
      detail::finish_take(header);
      m_header = nullptr;
      detail::drop_handle(header);
      return;
    } else {
      T out = frame.promise().take_value();
      detail::finish_take(header);
      m_header = nullptr;
      detail::drop_handle(header);
      return out;
    }
  }

  void reset() {
    m_ready.clear();
    if (auto* header = std::exchange(m_header, nullptr)) detail::drop_handle(header);
  }

  detail::TaskHeader* m_header { nullptr };
  detail::ReadySlot<T> m_ready;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
  auto handle = std::coroutine_handle<Promise<T>>::from_promise(*this);
  attach(handle);
  return Task<T>(header());
}
inline Task<void> Promise<void>::get_return_object() {
  auto handle = std::coroutine_handle<Promise<void>>::from_promise(*this);
  attach(handle);
  return Task<void>(header());
}

template <class X>
struct IsTask : std::false_type {};
template <class U>
struct IsTask<Task<U>> : std::true_type {};

// Owns a capturing coroutine lambda for the lifetime of the task it makes.
template <class R, class F>
Task<R> call_owned(F f) {
  F fn = std::move(f);
  if constexpr (std::is_void_v<R>) {
    co_await fn();
  } else {
    co_return co_await fn();
  }
}
}  // namespace detail

// Binds a lazy task to `executor` and queues its first run.
template <class T>
Task<T> spawn_task(Executor& executor, Task<T> task, Priority priority, std::source_location location) {
  if (!task.m_header) return task;  // ready tasks need no executor
  auto state = task.m_header->state.load(std::memory_order_acquire);
  if (state & (detail::kBound | detail::kInline)) detail::panic_polled_after_completion();
  detail::bind_and_schedule(task.m_header, executor, priority, location);
  return task;
}

// Binds a lazy task to `executor` and queues its first run after a delay.
template <class T>
Task<T> spawn_task_after(Executor& executor, std::int64_t delay_ns, Task<T> task, std::source_location location) {
  detail::bind_and_schedule(task.m_header, executor, Priority::Medium, location, true, delay_ns);
  return task;
}

// Spawns a coroutine on `executor`: `f` is a Task, or a callable (such as a
// coroutine lambda) returning a Task. A capturing callable is kept alive
// inside the task. The first run is queued, never performed inline.
template <class F>
auto spawn_with_priority(Executor& executor, Priority priority, F&& f,
                         std::source_location location = std::source_location::current()) {
  using Fn = std::remove_cvref_t<F>;
  if constexpr (detail::IsTask<Fn>::value) {
    return spawn_task(executor, std::forward<F>(f), priority, location);
  } else {
    using TaskType = std::invoke_result_t<Fn&>;
    static_assert(detail::IsTask<TaskType>::value, "spawn needs a Task or a callable returning a Task");
    using R = typename TaskType::value_type;
    if constexpr (std::is_empty_v<Fn>) {
      Fn fn = std::forward<F>(f);
      return spawn_task(executor, fn(), priority, location);
    } else {
      return spawn_task(executor, detail::call_owned<R>(Fn(std::forward<F>(f))), priority, location);
    }
  }
}

template <class F>
auto spawn(Executor& executor, F&& f, std::source_location location = std::source_location::current()) {
  return spawn_with_priority(executor, Priority::Medium, std::forward<F>(f), location);
}

// `co_await cancel_current()` ends the running spawned task as cancelled,
// as if its handle had been dropped: it never resumes, its frame (with the
// coroutines it awaits inline) is destroyed on this thread once it has
// suspended, and its awaiter is woken. Awaiting a cancelled task stops the
// program, so this is for a task whose awaiters will never run again (work
// cut off by a shutdown).
struct CancelCurrent {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) const {
    if constexpr (!detail::OurPromise<P>) {
      detail::panic_not_our_promise();
    } else {
      detail::close_running(awaiting.promise().header()->root);
    }
  }
  void await_resume() const noexcept {}
};
inline CancelCurrent cancel_current() noexcept { return {}; }

}  // namespace scheduler
