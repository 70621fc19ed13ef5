#pragma once
// The main-thread queue: three FIFO queues of runnables (high, medium, low)
// shared by every sender and receiver under one mutex. Senders push from any
// thread; a receiver takes the next runnable by a weighted random choice,
// 60 : 30 : 10 among the non-empty queues, drawn from its own xoshiro256++
// generator seeded through SplitMix64 from 0 (so every receiver starts with
// the same sequence).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "scheduler/task.h"

namespace loom::platform {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next();

 private:
  std::uint64_t m_state;
};

class Xoshiro256PlusPlus {
 public:
  // The four state words are the first four SplitMix64 outputs.
  static Xoshiro256PlusPlus seed_from_u64(std::uint64_t seed);
  std::uint64_t next();

 private:
  std::uint64_t m_s[4] {};
};

// True with probability n / d; n > d stops the program.
bool gen_ratio(Xoshiro256PlusPlus& rng, std::uint32_t numerator, std::uint32_t denominator);

namespace detail {
struct MainQueueState {
  std::mutex mutex;
  std::condition_variable waiter;
  std::deque<scheduler::Runnable> high;
  std::deque<scheduler::Runnable> medium;
  std::deque<scheduler::Runnable> low;
  std::size_t receivers { 0 };
  std::size_t senders { 0 };
};
}  // namespace detail

class MainQueueSender {
 public:
  explicit MainQueueSender(std::shared_ptr<detail::MainQueueState> state);
  MainQueueSender(const MainQueueSender& other);
  MainQueueSender(MainQueueSender&& other) noexcept = default;
  MainQueueSender& operator=(const MainQueueSender&) = delete;
  ~MainQueueSender();

  // Appends to the queue of `priority` and wakes a parked waiter; false (the
  // runnable is dropped) when no receiver is left. RealtimeAudio stops the program.
  bool push(scheduler::Runnable runnable, scheduler::Priority priority);
  bool has_receivers() const;

 private:
  std::shared_ptr<detail::MainQueueState> m_state;
};

struct PopEmpty {};
struct PopClosed {};
using PopResult = std::variant<scheduler::Runnable, PopEmpty, PopClosed>;

class MainQueueReceiver {
 public:
  explicit MainQueueReceiver(std::shared_ptr<detail::MainQueueState> state);
  // A new receiver of the same queue, with a freshly seeded generator.
  MainQueueReceiver(const MainQueueReceiver& other);
  MainQueueReceiver(MainQueueReceiver&& other) noexcept = default;
  MainQueueReceiver& operator=(const MainQueueReceiver&) = delete;
  ~MainQueueReceiver();

  // The next runnable by the weighted pick; empty (senders alive) or closed.
  PopResult try_pop();
  // Waits until something is queued or `timeout` passes.
  void park(std::chrono::nanoseconds timeout);
  std::size_t len() const;

 private:
  std::shared_ptr<detail::MainQueueState> m_state;
  Xoshiro256PlusPlus m_rng;
};

// A queue with one sender and one receiver.
std::pair<MainQueueSender, MainQueueReceiver> main_queue();

}  // namespace loom::platform
