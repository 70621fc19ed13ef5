/*
 * Implements a prioritised queue whose senders and receivers share one state, together with the
 * random generator that picks between its priorities. Each end registers itself in a count under
 * the mutex and unregisters on destruction; those counts decide whether a push is accepted and
 * whether an empty queue reads as closed. A consumer alternates try_pop with park, which sleeps on
 * the condition variable that pushes and departing senders signal.
 */
#include "loom/platform/main_queue.h"

#include <cmath>
#include <string>

#include "xstd/panic.h"

namespace loom::platform {

namespace {
// k must lie between 1 and 63, since 0 would shift by the full width of 64.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

std::uint64_t SplitMix64::next() {
  m_state += 0x9e3779b97f4a7c15ull;
  std::uint64_t z = m_state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

Xoshiro256PlusPlus Xoshiro256PlusPlus::seed_from_u64(std::uint64_t seed) {
  SplitMix64 mix(seed);
  Xoshiro256PlusPlus rng;
  for (auto& word : rng.m_s) word = mix.next();
  return rng;
}

std::uint64_t Xoshiro256PlusPlus::next() {
  // The output is computed from the state before it advances; the updates below also build on one
  // another, so their order fixes the sequence.
  const std::uint64_t result = rotl(m_s[0] + m_s[3], 23) + m_s[0];
  const std::uint64_t t = m_s[1] << 17;
  m_s[2] ^= m_s[0];
  m_s[3] ^= m_s[1];
  m_s[1] ^= m_s[2];
  m_s[0] ^= m_s[3];
  m_s[2] ^= t;
  m_s[3] = rotl(m_s[3], 45);
  return result;
}

// Scales the ratio to 2^64 and compares a draw with it: 60 of 100 gives a bound near 0.6 * 2^64,
// and 0 of 100 gives 0, which no draw is below. Equal arguments return true without a draw,
// leaving the generator where it was.
bool gen_ratio(Xoshiro256PlusPlus& rng, std::uint32_t numerator, std::uint32_t denominator) {
  if (numerator > denominator) {
    xstd::panic("p=" + std::to_string(numerator) + "/" + std::to_string(denominator) +
                " is outside range [0.0, 1.0]");
  }
  if (numerator == denominator) return true;
  const double threshold = static_cast<double>(numerator) / static_cast<double>(denominator) * 18446744073709551616.0;
  // Converting a double of 2^64 or more to a 64-bit integer would be undefined, so this test comes
  // before the cast.
  if (threshold >= 18446744073709551616.0) return true;  // saturates to the maximum
  const auto bound = static_cast<std::uint64_t>(threshold);
  if (bound == UINT64_MAX) return true;
  return rng.next() < bound;
}

MainQueueSender::MainQueueSender(std::shared_ptr<detail::MainQueueState> state) : m_state(std::move(state)) {
  std::lock_guard lock(m_state->mutex);
  ++m_state->senders;
}

// Delegates so that the copy is counted as a sender too; the defaulted move hands the count over
// instead.
MainQueueSender::MainQueueSender(const MainQueueSender& other) : MainQueueSender(other.m_state) {}

MainQueueSender::~MainQueueSender() {
  // A moved-from sender has no state and nothing left to uncount.
  if (!m_state) return;
  std::lock_guard lock(m_state->mutex);
  --m_state->senders;
  // Wakes parked receivers, which would otherwise sleep out their timeout after the last sender
  // has gone.
  m_state->waiter.notify_all();
}

bool MainQueueSender::push(scheduler::Runnable runnable, scheduler::Priority priority) {
  {
    std::lock_guard lock(m_state->mutex);
    // Checked under the same mutex the last receiver holds while emptying the queues, so a push
    // lands either before that clearing or is refused.
    if (m_state->receivers > 0) {
      switch (priority) {
        case scheduler::Priority::High:
          m_state->high.push_back(std::move(runnable));
          break;
        case scheduler::Priority::Medium:
          m_state->medium.push_back(std::move(runnable));
          break;
        case scheduler::Priority::Low:
          m_state->low.push_back(std::move(runnable));
          break;
        case scheduler::Priority::RealtimeAudio:
          xstd::panic(
              "internal error: entered unreachable code: Realtime audio priority runs on a dedicated thread and is "
              "never queued");
      }
      m_state->waiter.notify_one();
      return true;
    }
  }
  // No receiver: nothing will run it any more. Dropped outside the lock.
  std::move(runnable).abandon();
  return false;
}

bool MainQueueSender::has_receivers() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->receivers > 0;
}

MainQueueReceiver::MainQueueReceiver(std::shared_ptr<detail::MainQueueState> state)
    : m_state(std::move(state)), m_rng(Xoshiro256PlusPlus::seed_from_u64(0)) {
  std::lock_guard lock(m_state->mutex);
  ++m_state->receivers;
}

MainQueueReceiver::MainQueueReceiver(const MainQueueReceiver& other) : MainQueueReceiver(other.m_state) {}

MainQueueReceiver::~MainQueueReceiver() {
  if (!m_state) return;
  // Declared outside the locked block so that the runnables are destroyed after the mutex is
  // released.
  std::deque<scheduler::Runnable> dropped_high, dropped_medium, dropped_low;
  {
    std::lock_guard lock(m_state->mutex);
    if (--m_state->receivers == 0) {
      // Nobody can run them any more.
      dropped_high.swap(m_state->high);
      dropped_medium.swap(m_state->medium);
      dropped_low.swap(m_state->low);
    }
  }
}

PopResult MainQueueReceiver::try_pop() {
  std::lock_guard lock(m_state->mutex);
  auto& s = *m_state;
  if (s.high.empty() && s.medium.empty() && s.low.empty()) {
    if (s.senders == 0) return PopClosed {};
    return PopEmpty {};
  }
  // Only non-empty queues add weight. With high and low filled it is 70: high wins 60 times in 70,
  // and after a miss 10 remains, so low is taken 10 in 10. The last non-empty queue thus always
  // succeeds.
  std::uint32_t weight = (s.high.empty() ? 0 : 60) + (s.medium.empty() ? 0 : 30) + (s.low.empty() ? 0 : 10);
  auto take = [](std::deque<scheduler::Runnable>& queue) {
    scheduler::Runnable runnable = std::move(queue.front());
    queue.pop_front();
    return runnable;
  };
  if (!s.high.empty()) {
    if (gen_ratio(m_rng, 60, weight)) return take(s.high);
    weight -= 60;
  }
  if (!s.medium.empty()) {
    if (gen_ratio(m_rng, 30, weight)) return take(s.medium);
    weight -= 30;
  }
  if (!s.low.empty() && gen_ratio(m_rng, 10, weight)) return take(s.low);
  return PopEmpty {};
}

void MainQueueReceiver::park(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(m_state->mutex);
  // The predicate is tested before sleeping and after each wake-up, so earlier pushes are not
  // missed and spurious wake-ups do not end the wait.
  m_state->waiter.wait_for(lock, timeout, [&] {
    return !m_state->high.empty() || !m_state->medium.empty() || !m_state->low.empty() || m_state->senders == 0;
  });
}

std::size_t MainQueueReceiver::len() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->high.size() + m_state->medium.size() + m_state->low.size();
}

std::pair<MainQueueSender, MainQueueReceiver> main_queue() {
  auto state = std::make_shared<detail::MainQueueState>();
  // Both ends are counted before either is returned, and moving them into the pair leaves the
  // counts at one each.
  MainQueueReceiver receiver(state);
  MainQueueSender sender(state);
  return {std::move(sender), std::move(receiver)};
}

}  // namespace loom::platform
