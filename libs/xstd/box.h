#pragma once
// Box<T>: a T on the heap with value semantics (copies copy the T), for a
// large member that would otherwise bloat every value of a small type,
// such as one alternative of a variant. Moves only pass the pointer: a
// moved-from box may only be assigned to or destroyed.
//
//   xstd::Box<Style> style;   // a default Style
//   style->display = ...;

#include <memory>

namespace xstd {

template <class T>
class Box {
 public:
  Box() : m_value(std::make_unique<T>()) {}
  Box(T value) : m_value(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
  Box(Box&& other) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
    return *this;
  }
  Box& operator=(Box&& other) noexcept {
    std::swap(m_value, other.m_value);
    return *this;
  }
  ~Box() = default;

  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return m_value.get(); }
  const T* operator->() const { return m_value.get(); }

 private:
  std::unique_ptr<T> m_value;
};

}  // namespace xstd
