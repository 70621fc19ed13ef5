#pragma once
// Subscription: the guard returned by every registration (observers,
// listeners, hooks). Dropping it unsubscribes; detach() keeps the
// registration for the owner's whole life.

#include <utility>

#include "xstd/unique_function.h"

namespace loom::subscription {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(xstd::UniqueFunction<void()> unsubscribe) : m_unsubscribe(std::move(unsubscribe)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      run();
      m_unsubscribe = std::move(other.m_unsubscribe);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { run(); }

  // Keeps the registration without a guard.
  void detach() { m_unsubscribe.reset(); }

 private:
  void run() {
    if (m_unsubscribe) {
      auto action = std::move(m_unsubscribe);
      action();
    }
  }
  xstd::UniqueFunction<void()> m_unsubscribe;
};

}  // namespace loom::subscription
