#pragma once
// Defaultable<T>: a component setting that must be given before it is read.

#include <optional>
#include <utility>

#include "xstd/panic.h"

namespace headless::components {

template <class T>
class Defaultable {
 public:
  bool has_value() const { return m_value.has_value(); }
  void set(T value) { m_value = std::move(value); }
  T& get() {
    if (!m_value) xstd::panic("Defaultable option value must be present");
    return *m_value;
  }
  const T& get() const {
    if (!m_value) xstd::panic("Defaultable option value must be present");
    return *m_value;
  }

 private:
  std::optional<T> m_value;
};

}  // namespace headless::components
