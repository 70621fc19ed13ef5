#pragma once
// EventRelay: a reply's event stream read and decoded on another executor
// (the async I/O runtime), its events handed over whole and in order, in
// batches. The consumer (the UI thread) neither reads the body nor decodes
// a byte of it: each wait gives what was decoded since the last one.
//
//   EventRelay relay(std::move(stream), runtime_executor);
//   for (;;) {
//     EventBatch batch = co_await relay.next_batch();
//     for (auto& item : batch.items) apply(item);
//     if (batch.ended) break;
//   }
//
// At most `capacity` items wait; the reading side then waits for the
// consumer, so a slow consumer holds back the connection rather than
// filling memory. Each wait lets the consumer's executor run what else is
// queued before the batch is handed over, even when one is ready: a stream
// that arrives faster than it is applied never holds the consumer's thread
// (its input, a close of its window). Reading ends after the stream's end
// or its first error.
// Dropping the relay cancels the reading task, which drops the stream and
// with it the response. A Poke ends a wait of next_batch early, from any
// thread (the batch may then be empty), for a consumer that also waits for
// something else.

#include <cstddef>
#include <memory>
#include <source_location>
#include <vector>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "scheduler/task.h"

namespace ai::provider::xresponse {

struct EventBatch {
  std::vector<StreamItem> items;
  // The stream has given its last item: nothing follows these.
  bool ended { false };
};

class EventRelay {
 public:
  // Shared by the relay and its reading task; defined with them.
  struct State;

  static constexpr std::size_t kDefaultCapacity = 256;

  // Starts reading `stream` on `executor` at once.
  EventRelay(std::unique_ptr<ProviderEventStream> stream, scheduler::Executor& executor,
             std::size_t capacity = kDefaultCapacity, std::source_location location = std::source_location::current());
  EventRelay(EventRelay&&) noexcept;
  EventRelay& operator=(EventRelay&&) noexcept;
  EventRelay(const EventRelay&) = delete;
  EventRelay& operator=(const EventRelay&) = delete;
  ~EventRelay();

  class BatchAwaiter {
   public:
    explicit BatchAwaiter(State* state) : m_state(state) {}
    bool await_ready() const;
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return suspend(handle.promise().waker());
    }
    EventBatch await_resume();

   private:
    bool suspend(scheduler::Waker waker);
    State* m_state;
  };

  // The items decoded since the last batch, at least one unless the stream
  // has ended or a poke came; one consumer awaits at a time.
  BatchAwaiter next_batch() { return BatchAwaiter(m_state.get()); }

  // Ends the consumer's current or next wait; copyable, safe on any thread,
  // a no-op once the relay is gone.
  class Poke {
   public:
    void operator()() const;

   private:
    friend class EventRelay;
    explicit Poke(std::weak_ptr<State> state) : m_state(std::move(state)) {}
    std::weak_ptr<State> m_state;
  };
  Poke poke() const { return Poke(m_state); }

 private:
  std::shared_ptr<State> m_state;
  scheduler::Task<void> m_reader;
};

}  // namespace ai::provider::xresponse
