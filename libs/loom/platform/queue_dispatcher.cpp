/*
 * Routes work to the main-thread queue, to the ports' pool and timers, or to a thread of its own,
 * and drains the main-thread queue when its wake message arrives. Dispatching threads and the
 * drain share one atomic flag: the dispatch that turns it from false to true posts the wake, and
 * the drain clears it once the queue looks empty. The push has to come before the flag is touched,
 * so that a drain clearing the flag can still find the runnable.
 */
#include "loom/platform/queue_dispatcher.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <random>

#include "loom/platform/task_timings.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::platform {

namespace {
constexpr const char* kTarget = "loom::platform";
}

QueueDispatcher::QueueDispatcher(MainQueueSender sender, std::thread::id main_thread, std::uint64_t validation_number,
                                 std::shared_ptr<DispatcherPorts> ports)
    : m_sender(std::move(sender)),
      m_main_thread(main_thread),
      m_validation_number(validation_number),
      m_ports(std::move(ports)) {}

std::vector<ThreadTaskTimings> QueueDispatcher::all_timings() { return all_thread_timings(); }

ThreadTaskTimings QueueDispatcher::thread_timings() { return current_thread_timings(); }

void QueueDispatcher::dispatch(Runnable runnable, Priority priority) {
  if (priority == Priority::RealtimeAudio) xstd::panic("RealtimeAudio priority should use spawn_realtime, not dispatch");
  m_ports->run_on_pool(std::move(runnable), priority);
}

void QueueDispatcher::dispatch_on_main_thread(Runnable runnable, Priority priority) {
  // Without a receiver the platform is gone: the push abandons `runnable`
  // (dropping it here would stop the program on any thread but the main one).
  if (!m_sender.push(std::move(runnable), priority)) return;
  if (m_pending.exchange(true)) return;
  if (!m_ports->post_wake(m_validation_number)) XLOG_ERROR(kTarget, "failed to post the main-thread wake message");
}

void QueueDispatcher::dispatch_after(Duration delay, Runnable runnable) {
  m_ports->run_after(delay, std::move(runnable));
}

void QueueDispatcher::spawn_realtime(xstd::UniqueFunction<void()> work) {
  try {
    std::thread([work = std::move(work)]() mutable {
      sched_param param {};
      param.sched_priority = sched_get_priority_max(SCHED_FIFO);
      // The call returns its error code. On failure, such as a missing privilege for SCHED_FIFO,
      // the work still runs at the thread's ordinary priority.
      if (int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param); error != 0) {
        XLOG_ERROR(kTarget, "thread priority: {}", std::strerror(error));
      }
      work();
    }).detach();
  } catch (...) {
    xstd::panic("failed to spawn thread");
  }
}

DrainOutcome drain_main_queue(MainQueueReceiver& receiver, std::atomic<bool>& pending, PumpPorts& ports) {
  const Instant start = ports.now();
  for (;;) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(ports.now() - start).count();
    // Checked before a pop, so no runnable is taken and then left unrun; one already started is
    // not cut short. Milliseconds are truncated: at 9.9 ms `elapsed` is 9 and one more runs.
    if (elapsed >= kMainQueueBudgetMs) {
      XLOG_DEBUG(kTarget, "foreground task timeout reached");
      ports.pump_paint_message();
      ports.pump_input_messages();
      // After a successful repost the flag stays true, since a wake is queued again; after a
      // failed one it is cleared so that the next dispatch tries to post.
      if (!ports.repost_wake()) pending.store(false);
      return DrainOutcome::BudgetReached;
    }
    PopResult next = receiver.try_pop();
    if (!std::holds_alternative<Runnable>(next)) {
      // Clear the flag, then look once more: a push in between would
      // otherwise find the flag set and post nothing.
      pending.store(false);
      next = receiver.try_pop();
      if (!std::holds_alternative<Runnable>(next)) return DrainOutcome::Empty;
      pending.store(true);
    }
    run_with_timing(std::move(std::get<Runnable>(next)));
  }
}

bool check_validation_number(std::uint32_t message, std::uint64_t received, std::uint64_t expected) {
  if (received == expected) return true;
  XLOG_ERROR(kTarget, "Wrong validation number while processing message: {}", message);
  return false;
}

std::uint64_t random_validation_number() {
  std::random_device device;
  std::uint64_t value = (std::uint64_t(device()) << 32) ^ device();
  // Zero is mapped to 1, so the result is never 0.
  return value == 0 ? 1 : value;
}

}  // namespace loom::platform
