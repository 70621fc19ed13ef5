#pragma once
// oneshot<T>(): a single value handed from any thread to one awaiting task.
//
//   auto [tx, rx] = scheduler::oneshot<int>();
//   std::thread([tx = std::move(tx)]() mutable { tx.send(42); }).detach();
//   std::optional<int> value = co_await rx;  // 42, or nullopt when tx was dropped unsent

#include <atomic>
#include <coroutine>
#include <optional>
#include <utility>

#include "scheduler/spin_lock.h"
#include "scheduler/task.h"

namespace scheduler {

namespace detail {
template <class T>
struct OneshotState {
  SpinLock lock;
  std::optional<T> value;
  Waker waker;
  bool sender_gone { false };
  bool receiver_gone { false };
  std::atomic<int> refs { 2 };

  void release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};
}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(detail::OneshotState<T>* state) : m_state(state) {}
  Sender(Sender&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Hands the value over and empties the sender. False when the receiver is
  // gone (the value is dropped) or the sender was used already.
  bool send(T value) {
    auto* state = std::exchange(m_state, nullptr);
    if (!state) return false;
    Waker waker;
    bool delivered = false;
    {
      SpinGuard guard(state->lock);
      state->sender_gone = true;
      if (!state->receiver_gone) {
        state->value.emplace(std::move(value));
        delivered = true;
      }
      waker = std::move(state->waker);
    }
    waker.wake_and_reset();
    state->release();
    return delivered;
  }

  // True when the receiver was dropped.
  bool is_closed() const {
    if (!m_state) return true;
    SpinGuard guard(m_state->lock);
    return m_state->receiver_gone;
  }

 private:
  void close() {
    auto* state = std::exchange(m_state, nullptr);
    if (!state) return;
    Waker waker;
    {
      SpinGuard guard(state->lock);
      state->sender_gone = true;
      waker = std::move(state->waker);
    }
    waker.wake_and_reset();
    state->release();
  }

  detail::OneshotState<T>* m_state { nullptr };
};

// Awaiting the receiver yields the value, or nullopt when the sender was
// dropped unsent.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(detail::OneshotState<T>* state) : m_state(state) {}
  Receiver(Receiver&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The value when it has arrived; nullopt while waiting or after the end.
  std::optional<T> try_receive() {
    if (!m_state) return std::nullopt;
    SpinGuard guard(m_state->lock);
    return take_locked();
  }
  // True once a value arrived or the sender is gone.
  bool is_ready() const {
    if (!m_state) return true;
    SpinGuard guard(m_state->lock);
    return m_state->value.has_value() || m_state->sender_gone;
  }

  class Awaiter {
   public:
    explicit Awaiter(Receiver& receiver) : m_receiver(receiver) {}
    bool await_ready() const { return m_receiver.is_ready(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return m_receiver.suspend(handle.promise().waker());
    }
    std::optional<T> await_resume() { return m_receiver.try_receive(); }

   private:
    Receiver& m_receiver;
  };
  Awaiter operator co_await() & { return Awaiter(*this); }
  Awaiter operator co_await() && { return Awaiter(*this); }

  // Stores the waker unless the result is already there (then false).
  bool suspend(Waker waker) {
    Waker previous;
    SpinGuard guard(m_state->lock);
    if (m_state->value.has_value() || m_state->sender_gone) return false;
    previous = std::exchange(m_state->waker, std::move(waker));
    return true;
  }

 private:
  std::optional<T> take_locked() {
    std::optional<T> out = std::move(m_state->value);
    m_state->value.reset();
    return out;
  }
  void close() {
    auto* state = std::exchange(m_state, nullptr);
    if (!state) return;
    Waker waker;
    std::optional<T> dropped;
    {
      SpinGuard guard(state->lock);
      state->receiver_gone = true;
      waker = std::move(state->waker);
      dropped = std::move(state->value);
      state->value.reset();
    }
    state->release();
  }

  detail::OneshotState<T>* m_state { nullptr };
};

template <class T>
std::pair<Sender<T>, Receiver<T>> oneshot() {
  auto* state = new detail::OneshotState<T>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace scheduler
