#include "ai/provider/xresponse/event_relay.h"

#include <mutex>
#include <utility>

namespace ai::provider::xresponse {

struct EventRelay::State {
  explicit State(std::size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}

  std::mutex mutex;
  std::vector<StreamItem> items;
  bool ended { false };
  bool poked { false };
  scheduler::Waker consumer;
  scheduler::Waker reader;
  const std::size_t capacity;
};

namespace {

// Suspends the reading task while `capacity` items wait.
class SpaceAwaiter {
 public:
  using State = EventRelay::State;
  explicit SpaceAwaiter(State& state) : m_state(state) {}
  bool await_ready() const {
    std::lock_guard lock(m_state.mutex);
    return m_state.items.size() < m_state.capacity;
  }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    scheduler::Waker waker = handle.promise().waker();
    std::lock_guard lock(m_state.mutex);
    if (m_state.items.size() < m_state.capacity) return false;
    m_state.reader = std::move(waker);
    return true;
  }
  void await_resume() const {}

 private:
  State& m_state;
};

// NOTE: the awaited task is made in a statement of its own (a g++ 12
// coroutine fault destroys temporaries of a co_await expression twice).
scheduler::Task<void> read_events(std::unique_ptr<ProviderEventStream> stream, std::shared_ptr<EventRelay::State> state) {
  for (;;) {
    co_await SpaceAwaiter(*state);
    auto pending = stream->next();
    auto next = co_await pending;
    const bool last = !next || next->is_error();
    // NOTE: a finished task's frame stays until its handle goes; the
    // response goes now.
    if (last) stream.reset();
    scheduler::Waker consumer;
    {
      std::lock_guard lock(state->mutex);
      if (next) state->items.push_back(std::move(*next));
      state->ended = last;
      consumer = std::move(state->consumer);
    }
    consumer.wake_and_reset();
    if (last) co_return;
  }
}

}  // namespace

EventRelay::EventRelay(std::unique_ptr<ProviderEventStream> stream, scheduler::Executor& executor, std::size_t capacity,
                       std::source_location location)
    : m_state(std::make_shared<State>(capacity)),
      m_reader(scheduler::spawn(executor, read_events(std::move(stream), m_state), location)) {}

EventRelay::EventRelay(EventRelay&&) noexcept = default;
EventRelay& EventRelay::operator=(EventRelay&&) noexcept = default;
EventRelay::~EventRelay() = default;

// NOTE: the consumer always suspends; with a batch ready it wakes itself at
// once, and its executor runs it again after the work queued before it.
bool EventRelay::BatchAwaiter::await_ready() const { return false; }

bool EventRelay::BatchAwaiter::suspend(scheduler::Waker waker) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->items.empty() && !m_state->ended && !m_state->poked) {
      m_state->consumer = std::move(waker);
      return true;
    }
  }
  waker.wake();
  return true;
}

EventBatch EventRelay::BatchAwaiter::await_resume() {
  EventBatch batch;
  scheduler::Waker reader;
  {
    std::lock_guard lock(m_state->mutex);
    batch.items.swap(m_state->items);
    batch.ended = m_state->ended;
    m_state->poked = false;
    reader = std::move(m_state->reader);
  }
  reader.wake_and_reset();
  return batch;
}

void EventRelay::Poke::operator()() const {
  auto state = m_state.lock();
  if (!state) return;
  scheduler::Waker consumer;
  {
    std::lock_guard lock(state->mutex);
    state->poked = true;
    consumer = std::move(state->consumer);
  }
  consumer.wake_and_reset();
}

}  // namespace ai::provider::xresponse
