/*
 * Moves a coroutine through spawn, suspension, wake-up, completion and cancellation by
 * compare-and-swap on one atomic word holding both flags and a reference count. Binding queues a
 * Runnable, whose run resumes the coroutine until it suspends or ends; a wake then queues the next
 * run. Whichever thread's swap claims the right to destroy the frame does so, so racing handles,
 * wakers and runs never do it twice. The handle, the frame, a queued or current run, each waker
 * and an awaiter registration hold one reference apiece, and the last one released frees the
 * block.
 */
#include "scheduler/task.h"

#include <new>
#include <string>
#include <thread>

#include "xstd/panic.h"
#include "xstd/sanitizers.h"

#if XSTD_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace scheduler {

namespace detail {

void yield_thread() { std::this_thread::yield(); }

namespace {

std::string location_text(const std::source_location& where) {
  std::string text = where.file_name();
  text += ':';
  text += std::to_string(where.line());
  text += ':';
  text += std::to_string(where.column());
  return text;
}

// Called before a local task's frame is resumed or destroyed, as both run its code and touch its
// locals.
void check_thread(const TaskHeader* header, const char* what) {
  if (header->local && header->thread_token != current_thread_token()) {
    xstd::panic(std::string("local task ") + what + " by a thread that didn't spawn it. Task spawned at " +
                location_text(header->location));
  }
}

// Queues a run; the caller has already counted the runnable's reference.
void schedule(TaskHeader* header) { header->executor->schedule(Runnable(header)); }

// The exchange under the lock moves the slot's reference here, so a second call finds null and the
// awaiter is woken once.
void notify_awaiter(TaskHeader* header) {
  TaskHeader* awaiter = nullptr;
  {
    SpinGuard guard(header->awaiter_lock);
    awaiter = std::exchange(header->awaiter, nullptr);
  }
  if (awaiter) {
    wake(awaiter);
    release(awaiter);
  }
}

void mark_deliberate_leak(TaskHeader* header) {
#if XSTD_ASAN
  // The header starts the block, so this covers the frame behind it too.
  __lsan_ignore_object(header);
#else
  (void)header;
#endif
}

// The weak form may fail without a real change; failure reloads `expected`, so callers loop and
// work out the next state afresh.
bool cas(TaskHeader* header, std::uint64_t& expected, std::uint64_t desired) {
  return header->state.compare_exchange_weak(expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
}

}  // namespace

// Each live thread has its own copy of the variable, so its address identifies the thread.
const void* current_thread_token() noexcept {
  thread_local const char token = 0;
  return &token;
}

void* allocate_frame(std::size_t size) {
  void* block = ::operator new(kHeaderSize + size);
  auto* header = new (block) TaskHeader();
  // The handle and the frame each hold one reference.
  header->state.store(kHandle | kFrame | 2 * kRef, std::memory_order_relaxed);
  return static_cast<char*>(block) + kHeaderSize;
}

// Reached through the promise's operator delete when a frame is destroyed. The memory itself stays
// until the last reference goes, so wakers can still read the state word.
void free_frame(void* frame) noexcept {
  auto* header = reinterpret_cast<TaskHeader*>(static_cast<char*>(frame) - kHeaderSize);
  header->frame = {};
  header->resume_point = {};
  header->state.fetch_and(~kFrame, std::memory_order_acq_rel);
  release(header);
}

TaskHeader* header_of_frame(void* frame_address) {
  auto* header = reinterpret_cast<TaskHeader*>(static_cast<char*>(frame_address) - kHeaderSize);
  if (header->magic != kHeaderMagic) xstd::panic("coroutine frame without its task header");
  return header;
}

void retain(TaskHeader* header) noexcept { header->state.fetch_add(kRef, std::memory_order_relaxed); }

void release(TaskHeader* header) noexcept {
  // fetch_sub returns the old word and the shift drops the eight flag bits: 0x120 gives 1, the
  // last reference, while 0x220 gives 2.
  if ((header->state.fetch_sub(kRef, std::memory_order_acq_rel) >> 8) != 1) return;
  TaskHeader* awaiter = std::exchange(header->awaiter, nullptr);
  header->~TaskHeader();
  ::operator delete(static_cast<void*>(header));
  // Released last, from a saved pointer, because the header that held it is already freed.
  if (awaiter) release(awaiter);
}

void wake(TaskHeader* header) {
  auto state = header->state.load(std::memory_order_acquire);
  for (;;) {
    if (state & (kCompleted | kClosed | kScheduled)) return;
    if (!(state & kBound)) return;
    // Only the flag is set, with no reference added: run() sees it afterwards and passes on its
    // own.
    if (state & kRunning) {
      // The runner schedules again once the current run returns.
      if (cas(header, state, state | kScheduled)) return;
      continue;
    }
    // An idle task gains a reference for the new Runnable: 0x2B0 (two references, frame, bound,
    // handle) becomes 0x3B1.
    if (cas(header, state, (state | kScheduled) + kRef)) {
      schedule(header);
      return;
    }
  }
}

void bind_and_schedule(TaskHeader* header, Executor& executor, Priority priority, std::source_location location,
                       bool delayed, std::int64_t delay_ns) {
  header->executor = &executor;
  header->keepalive = executor.weak_from_this().lock();
  header->priority = priority;
  header->location = location;
  header->local = executor.is_local();
  if (header->local) header->thread_token = current_thread_token();
  header->root = header;
  header->resume_point = header->frame;
  // Comes after the fields are filled in, since another thread may run the task as soon as it is
  // queued. Adding works as setting only because both flags are still clear.
  header->state.fetch_add(kBound | kScheduled | kRef, std::memory_order_acq_rel);
  if (delayed) {
    executor.schedule_after(delay_ns, Runnable(header));
  } else {
    executor.schedule(Runnable(header));
  }
}

void drop_handle(TaskHeader* header) noexcept {
  auto state = header->state.load(std::memory_order_acquire);
  if (!(state & kBound)) {
    // A lazy or inline task: its frame belongs to the handle.
    if (state & kFrame) header->frame.destroy();
    release(header);
    return;
  }
  bool destroy = false;
  bool reschedule = false;
  for (;;) {
    destroy = false;
    reschedule = false;
    std::uint64_t next = state & ~kHandle;
    if (state & kCompleted) {
      // Setting kClosed claims the frame, which holds the output.
      if (!(state & kClosed)) {
        next |= kClosed;
        destroy = true;  // drops the unread output
      }
    } else if (!(state & kClosed)) {
      // A queued or current run will notice kClosed and destroy the frame itself, so only an idle
      // task needs an extra run.
      next |= kClosed;
      if (!(state & (kScheduled | kRunning))) {
        // Idle: one more run lets the executor destroy the frame on its thread.
        next = (next | kScheduled) + kRef;
        reschedule = true;
      }
    }
    if (cas(header, state, next)) break;
  }
  if (destroy) header->frame.destroy();
  if (reschedule) schedule(header);
  release(header);
}

// Without kHandle, run() destroys the frame itself at the end. If the task has already completed,
// that moment has passed and the output is dropped here.
void detach_handle(TaskHeader* header) noexcept {
  auto state = header->state.load(std::memory_order_acquire);
  bool destroy = false;
  for (;;) {
    destroy = false;
    std::uint64_t next = state & ~kHandle;
    if ((state & kCompleted) && !(state & kClosed)) {
      next |= kClosed;
      destroy = true;
    }
    if (cas(header, state, next)) break;
  }
  if (destroy) header->frame.destroy();
  release(header);
}

bool is_finished(const TaskHeader* header) noexcept {
  auto state = header->state.load(std::memory_order_acquire);
  if (state & kBound) return state & (kCompleted | kClosed);
  return (state & kInline) && (state & kFrame) && header->frame.done();
}

// Setting kClosed lets a single caller win; a second one gets false.
bool begin_take(TaskHeader* header) noexcept {
  auto state = header->state.load(std::memory_order_acquire);
  for (;;) {
    if (!(state & kCompleted) || (state & kClosed)) return false;
    if (cas(header, state, state | kClosed)) return true;
  }
}

// Gives up the frame's reference only; the handle's keeps the header alive until drop_handle.
void finish_take(TaskHeader* header) noexcept { header->frame.destroy(); }

void close_running(TaskHeader* root) noexcept {
  if (!(root->state.load(std::memory_order_acquire) & kRunning)) xstd::panic("cancel_current outside a task's run");
  root->state.fetch_or(kClosed, std::memory_order_acq_rel);
}

bool register_awaiter(TaskHeader* header, TaskHeader* awaiter_root) {
  TaskHeader* previous = nullptr;
  {
    SpinGuard guard(header->awaiter_lock);
    // Checked under the lock: run() publishes completion before notify_awaiter takes the same
    // lock, so either the flag is seen here or the notifier finds the awaiter.
    if (header->state.load(std::memory_order_acquire) & (kCompleted | kClosed)) return false;
    retain(awaiter_root);
    previous = std::exchange(header->awaiter, awaiter_root);
  }
  if (previous) release(previous);
  return true;
}

void panic_polled_after_completion() { xstd::panic("Task polled after completion"); }
void panic_unhandled_exception() { xstd::panic("a task's coroutine threw an exception"); }
void panic_detach_unspawned() { xstd::panic("cannot detach a task that was never spawned"); }
void panic_not_our_promise() { xstd::panic("a Task can only be awaited from a scheduler coroutine"); }

}  // namespace detail

using namespace detail;

void Executor::schedule_after(std::int64_t, Runnable) { xstd::panic("this executor has no timers"); }

Runnable& Runnable::operator=(Runnable&& other) noexcept {
  if (this != &other) {
    // The old header moves into `dropped`, whose destructor cancels that task.
    Runnable dropped(std::exchange(m_header, std::exchange(other.m_header, nullptr)));
  }
  return *this;
}

Runnable::~Runnable() { cancel(false); }

void Runnable::abandon() && { cancel(true); }

void Runnable::cancel(bool leak_foreign_frame) {
  TaskHeader* header = std::exchange(m_header, nullptr);
  if (!header) return;
  // Dropped unrun: the task is cancelled.
  auto state = header->state.load(std::memory_order_acquire);
  while (!cas(header, state, (state | kClosed) & ~kScheduled)) {
  }
  // A completed task's frame holds its output and isn't this runnable's to destroy.
  if (!(state & kCompleted) && (state & kFrame)) {
    if (leak_foreign_frame && header->local && header->thread_token != current_thread_token()) {
      // The frame's reference is never given back, so the header stays too.
      mark_deliberate_leak(header);
      notify_awaiter(header);
      release(header);
      return;
    }
    check_thread(header, "dropped");
    header->frame.destroy();
  }
  notify_awaiter(header);
  release(header);
}

void Runnable::run() {
  TaskHeader* header = std::exchange(m_header, nullptr);
  if (!header) xstd::panic("an empty Runnable was run");
  auto state = header->state.load(std::memory_order_acquire);
  for (;;) {
    if (state & kClosed) {
      // Cancelled while queued: drop the frame here, on the executor's thread.
      while (!cas(header, state, state & ~kScheduled)) {
      }
      if (!(state & kCompleted) && (state & kFrame)) {
        check_thread(header, "dropped");
        header->frame.destroy();
      }
      notify_awaiter(header);
      release(header);
      return;
    }
    // Clearing kScheduled as the run starts lets a wake during it show up as a new request.
    if (cas(header, state, (state & ~kScheduled) | kRunning)) break;
  }
  check_thread(header, "polled");

  // Each pass runs until the task suspends; a suspension that only hands
  // over to another of its coroutines loops here instead of nesting a frame.
  do {
    header->handoff = false;
    header->resume_point.resume();
  } while (header->handoff);
  // Asks the root frame, not `resume_point`, which may be an inline child.
  const bool done = header->frame.done();

  state = header->state.load(std::memory_order_acquire);
  bool destroy = false;
  bool notify = false;
  bool reschedule = false;
  for (;;) {
    // Reset on each pass, as a failed swap may bring a different case, such as a handle dropped
    // meanwhile.
    destroy = notify = reschedule = false;
    std::uint64_t next = state & ~kRunning;
    if (done) {
      next = (next & ~kScheduled) | kCompleted;
      if (!(state & kHandle) || (state & kClosed)) {
        next |= kClosed;
        destroy = true;  // nobody will read the output
      }
      notify = true;
    } else if (state & kClosed) {
      next &= ~kScheduled;
      destroy = true;
      notify = true;
    } else if (state & kScheduled) {
      reschedule = true;  // woken while it ran
    }
    if (cas(header, state, next)) break;
  }
  // Touched only if the swap claimed it: once kCompleted is visible, the handle's owner may take
  // the output and destroy the frame.
  if (destroy) header->frame.destroy();
  if (notify) notify_awaiter(header);
  if (reschedule) {
    schedule(header);  // hands this run's reference on
  } else {
    release(header);
  }
}

}  // namespace scheduler
