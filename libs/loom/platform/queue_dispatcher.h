#pragma once
// QueueDispatcher: the platform-independent dispatcher. Main-thread work
// goes into the main-thread queue and one wake message is posted while work
// is pending (a flood of dispatches posts one message); background and
// delayed work go to the platform's worker pool and timers. The platform
// supplies the ports; `drain_main_queue` is the wake message's handler.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "loom/platform/dispatcher.h"
#include "loom/platform/main_queue.h"

namespace loom::platform {

// What a platform backend provides to the dispatcher.
class DispatcherPorts {
 public:
  virtual ~DispatcherPorts() = default;
  // Posts the wake message carrying the validation number; false on failure.
  virtual bool post_wake(std::uint64_t validation_number) = 0;
  virtual void run_on_pool(Runnable runnable, Priority priority) = 0;
  virtual void run_after(Duration delay, Runnable runnable) = 0;
  virtual Instant now() const { return std::chrono::steady_clock::now(); }
};

class QueueDispatcher final : public PlatformDispatcher {
 public:
  QueueDispatcher(MainQueueSender sender, std::thread::id main_thread, std::uint64_t validation_number,
                  std::shared_ptr<DispatcherPorts> ports);

  std::vector<ThreadTaskTimings> all_timings() override;
  ThreadTaskTimings thread_timings() override;
  bool is_main_thread() const override { return std::this_thread::get_id() == m_main_thread; }
  void dispatch(Runnable runnable, Priority priority) override;
  void dispatch_on_main_thread(Runnable runnable, Priority priority) override;
  void dispatch_after(Duration delay, Runnable runnable) override;
  void spawn_realtime(xstd::UniqueFunction<void()> work) override;
  Instant now() const override { return m_ports->now(); }

  // True while a wake message is queued or being handled.
  std::atomic<bool>& pending() { return m_pending; }
  std::uint64_t validation_number() const { return m_validation_number; }

 private:
  MainQueueSender m_sender;
  std::thread::id m_main_thread;
  std::uint64_t m_validation_number;
  std::atomic<bool> m_pending { false };
  std::shared_ptr<DispatcherPorts> m_ports;
};

// What the message loop does for the drain when the budget is used up.
class PumpPorts {
 public:
  virtual ~PumpPorts() = default;
  virtual Instant now() const = 0;
  // Handles at most one pending paint message.
  virtual void pump_paint_message() = 0;
  // Handles pending input messages until none is left.
  virtual void pump_input_messages() = 0;
  // Posts the wake message again; false when the post failed.
  virtual bool repost_wake() = 0;
};

enum class DrainOutcome { Empty, BudgetReached };

inline constexpr std::int64_t kMainQueueBudgetMs = 10;

// The wake message's handler: runs queued runnables (weighted pick, each
// with task timing) until the queue is empty or 10 ms have passed; at the
// budget lets paint and input messages through and posts the wake again.
DrainOutcome drain_main_queue(MainQueueReceiver& receiver, std::atomic<bool>& pending, PumpPorts& ports);

// Checks a custom message's validation number; a mismatch is logged as
// "Wrong validation number while processing message: " and the number.
bool check_validation_number(std::uint32_t message, std::uint64_t received, std::uint64_t expected);

// A validation number that differs from run to run.
std::uint64_t random_validation_number();

}  // namespace loom::platform
