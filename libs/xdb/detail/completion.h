#pragma once
// A one-shot result handed from a worker thread to a waiting thread: the
// sender side travels inside a job, the receiver side waits. A sender that
// goes away without sending delivers the given "dropped" error, so a waiter
// never hangs on a job that was discarded.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "xstd/result.h"

namespace xdb::detail {

template <class T>
struct CompletionState {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<xstd::Result<T>> result;
};

template <class T>
class CompletionSender {
 public:
  explicit CompletionSender(std::shared_ptr<CompletionState<T>> state) : m_state(std::move(state)) {}
  CompletionSender(CompletionSender&&) noexcept = default;
  CompletionSender& operator=(CompletionSender&&) noexcept = delete;
  ~CompletionSender() {
    if (m_state) send(xstd::error("the database job was dropped before it ran"));
  }

  void send(xstd::Result<T> result) {
    auto state = std::move(m_state);
    if (!state) return;
    {
      std::lock_guard lock(state->mutex);
      state->result.emplace(std::move(result));
    }
    state->ready.notify_all();
  }

 private:
  std::shared_ptr<CompletionState<T>> m_state;
};

template <class T>
class CompletionReceiver {
 public:
  explicit CompletionReceiver(std::shared_ptr<CompletionState<T>> state) : m_state(std::move(state)) {}

  xstd::Result<T> wait() {
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return m_state->result.has_value(); });
    return std::move(*m_state->result);
  }

 private:
  std::shared_ptr<CompletionState<T>> m_state;
};

template <class T>
std::pair<CompletionSender<T>, CompletionReceiver<T>> make_completion() {
  auto state = std::make_shared<CompletionState<T>>();
  return { CompletionSender<T>(state), CompletionReceiver<T>(state) };
}

}  // namespace xdb::detail
