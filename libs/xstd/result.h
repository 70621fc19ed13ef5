#pragma once
// Result<T>: the value of an operation or the Error it failed with.
//
//   xstd::Result<int> parse(std::string_view text);
//   xstd::Result<int> twice(std::string_view text) {
//     int n = TRY(parse(text));
//     return n * 2;
//   }
//
// TRY unwraps a result or returns its error from the enclosing function;
// CO_TRY does the same in a coroutine. Results are [[nodiscard]].

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "xstd/error.h"
#include "xstd/panic.h"

namespace xstd {

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Error> && !std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : m_state(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  bool ok() const { return m_state.index() == 0; }
  bool is_error() const { return m_state.index() == 1; }
  explicit operator bool() const { return ok(); }

  T& value() & { return ok() ? std::get<0>(m_state) : fail_value(); }
  const T& value() const& { return ok() ? std::get<0>(m_state) : fail_value(); }
  T&& value() && { return std::move(ok() ? std::get<0>(m_state) : fail_value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& {
    if (ok()) panic("called `Result::error()` on an `Ok` value");
    return std::get<1>(m_state);
  }
  Error&& error() && {
    if (ok()) panic("called `Result::error()` on an `Ok` value");
    return std::move(std::get<1>(m_state));
  }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(m_state) : T(std::forward<U>(fallback));
  }
  std::optional<T> ok_value() && {
    if (ok()) return std::move(std::get<0>(m_state));
    return std::nullopt;
  }

  // Adds a context to the error, if any.
  Result context(std::string text) && {
    if (!ok()) std::get<1>(m_state).add_context(std::move(text));
    return std::move(*this);
  }
  template <class F>
  Result with_context(F&& make_text) && {
    if (!ok()) std::get<1>(m_state).add_context(std::forward<F>(make_text)());
    return std::move(*this);
  }

 private:
  [[noreturn]] T& fail_value() const {
    panic("called `Result::value()` on an `Err` value: " + std::get<1>(m_state).debug());
  }
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  Result() = default;
  Result(Error error) : m_error(std::move(error)) {}  // NOLINT

  bool ok() const { return !m_error.has_value(); }
  bool is_error() const { return m_error.has_value(); }
  explicit operator bool() const { return ok(); }
  void value() const {
    if (m_error) panic("called `Result::value()` on an `Err` value: " + m_error->debug());
  }

  const Error& error() const& {
    if (!m_error) panic("called `Result::error()` on an `Ok` value");
    return *m_error;
  }
  Error&& error() && {
    if (!m_error) panic("called `Result::error()` on an `Ok` value");
    return std::move(*m_error);
  }

  Result context(std::string text) && {
    if (m_error) m_error->add_context(std::move(text));
    return std::move(*this);
  }
  template <class F>
  Result with_context(F&& make_text) && {
    if (m_error) m_error->add_context(std::forward<F>(make_text)());
    return std::move(*this);
  }

 private:
  std::optional<Error> m_error;
};

// Shorthand for the success value of Result<void>.
inline Result<void> ok() { return {}; }

// Builds an Error from a fmt-free text; use fmt::format at the call site.
inline Error error(std::string message) { return Error(std::move(message)); }

namespace detail {
template <class R>
decltype(auto) take_value(R&& result) {
  if constexpr (std::is_void_v<typename std::remove_cvref_t<R>::value_type>) {
    return;
  } else {
    return std::move(result).value();
  }
}
}  // namespace detail

}  // namespace xstd

// NOTE: statement expressions are a GNU extension; __extension__ keeps
// -Wpedantic quiet about them.
#define TRY(expr)                                                   \
  __extension__({                                                   \
    auto xstd_try_result_ = (expr);                               \
    if (xstd_try_result_.is_error())                                \
      return std::move(xstd_try_result_).error();                   \
    ::xstd::detail::take_value(std::move(xstd_try_result_));        \
  })

#define CO_TRY(expr)                                                \
  __extension__({                                                   \
    auto xstd_try_result_ = (expr);                               \
    if (xstd_try_result_.is_error())                                \
      co_return std::move(xstd_try_result_).error();                \
    ::xstd::detail::take_value(std::move(xstd_try_result_));        \
  })
