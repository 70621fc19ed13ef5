#pragma once
// Channel<T>: an unbounded multi-producer channel into one awaiting task.
// Senders are copyable and may live on any thread; the receiver's
// `co_await rx.next()` yields the next value, or nullopt once every sender is
// gone and the queue is drained.
//
//   auto [tx, rx] = scheduler::channel<std::string>();
//   tx.send("chunk");
//   while (auto chunk = co_await rx.next()) consume(*chunk);

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "scheduler/spin_lock.h"
#include "scheduler/task.h"

namespace scheduler {

namespace detail {
template <class T>
struct ChannelState {
  SpinLock lock;
  std::deque<T> queue;
  Waker waker;
  std::size_t senders { 1 };
  bool receiver_gone { false };
  std::atomic<std::size_t> refs { 2 };

  void release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};
}  // namespace detail

template <class T>
class ChannelSender {
 public:
  ChannelSender() = default;
  explicit ChannelSender(detail::ChannelState<T>* state) : m_state(state) {}
  ChannelSender(const ChannelSender& other) : m_state(other.m_state) {
    if (!m_state) return;
    m_state->refs.fetch_add(1, std::memory_order_relaxed);
    SpinGuard guard(m_state->lock);
    ++m_state->senders;
  }
  ChannelSender(ChannelSender&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  ChannelSender& operator=(ChannelSender other) noexcept {
    std::swap(m_state, other.m_state);
    return *this;
  }
  ~ChannelSender() { close(); }

  // Queues the value; false when the receiver is gone (the value is dropped).
  bool send(T value) {
    if (!m_state) return false;
    Waker waker;
    {
      SpinGuard guard(m_state->lock);
      if (m_state->receiver_gone) return false;
      m_state->queue.push_back(std::move(value));
      waker = std::move(m_state->waker);
    }
    waker.wake_and_reset();
    return true;
  }
  bool is_closed() const {
    if (!m_state) return true;
    SpinGuard guard(m_state->lock);
    return m_state->receiver_gone;
  }
  // Drops this sender now.
  void close() {
    auto* state = std::exchange(m_state, nullptr);
    if (!state) return;
    Waker waker;
    {
      SpinGuard guard(state->lock);
      if (--state->senders == 0) waker = std::move(state->waker);
    }
    waker.wake_and_reset();
    state->release();
  }

 private:
  detail::ChannelState<T>* m_state { nullptr };
};

template <class T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;
  explicit ChannelReceiver(detail::ChannelState<T>* state) : m_state(state) {}
  ChannelReceiver(ChannelReceiver&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
  }
  ChannelReceiver(const ChannelReceiver&) = delete;
  ChannelReceiver& operator=(const ChannelReceiver&) = delete;
  ~ChannelReceiver() { close(); }

  class NextAwaiter {
   public:
    explicit NextAwaiter(detail::ChannelState<T>* state) : m_state(state) {}
    bool await_ready() const {
      if (!m_state) return true;
      SpinGuard guard(m_state->lock);
      return !m_state->queue.empty() || m_state->senders == 0;
    }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      Waker waker = handle.promise().waker();
      Waker previous;
      SpinGuard guard(m_state->lock);
      if (!m_state->queue.empty() || m_state->senders == 0) return false;
      previous = std::exchange(m_state->waker, std::move(waker));
      return true;
    }
    std::optional<T> await_resume() { return pop(m_state); }

   private:
    detail::ChannelState<T>* m_state;
  };

  // Awaitable: the next value, or nullopt once all senders are gone.
  NextAwaiter next() { return NextAwaiter(m_state); }
  // The next value if one is queued.
  std::optional<T> try_next() { return pop(m_state); }
  // True when every sender is gone and nothing is queued.
  bool is_terminated() const {
    if (!m_state) return true;
    SpinGuard guard(m_state->lock);
    return m_state->queue.empty() && m_state->senders == 0;
  }

 private:
  static std::optional<T> pop(detail::ChannelState<T>* state) {
    if (!state) return std::nullopt;
    SpinGuard guard(state->lock);
    if (state->queue.empty()) return std::nullopt;
    std::optional<T> out(std::move(state->queue.front()));
    state->queue.pop_front();
    return out;
  }
  void close() {
    auto* state = std::exchange(m_state, nullptr);
    if (!state) return;
    std::deque<T> dropped;
    Waker waker;
    {
      SpinGuard guard(state->lock);
      state->receiver_gone = true;
      dropped.swap(state->queue);
      waker = std::move(state->waker);
    }
    state->release();
  }

  detail::ChannelState<T>* m_state { nullptr };
};

template <class T>
struct Channel {
  using Sender = ChannelSender<T>;
  using Receiver = ChannelReceiver<T>;
  static std::pair<Sender, Receiver> create() {
    auto* state = new detail::ChannelState<T>();
    return {Sender(state), Receiver(state)};
  }
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> channel() {
  return Channel<T>::create();
}

}  // namespace scheduler
