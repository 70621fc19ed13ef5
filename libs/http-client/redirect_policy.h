#pragma once
// RedirectPolicy: how many redirects one request may follow. Attached to a
// request as an extension; without one the client's default applies.

#include <cstdint>

namespace http_client {

struct RedirectPolicy {
  enum class Tag : std::uint32_t {
    Never = 0,    // a 3xx response is returned to the caller unchanged
    Limited = 1,  // follow at most `count` redirects
    Always = 2,   // follow redirects; clients cap this at 100
  };

  static constexpr RedirectPolicy never() { return {Tag::Never, 0}; }
  static constexpr RedirectPolicy limited(std::uint32_t count) { return {Tag::Limited, count}; }
  static constexpr RedirectPolicy always() { return {Tag::Always, 0}; }

  friend constexpr bool operator==(RedirectPolicy, RedirectPolicy) = default;

  Tag tag { Tag::Never };
  std::uint32_t count { 0 };  // meaningful for Limited only
};
static_assert(sizeof(RedirectPolicy) == 8);

}  // namespace http_client
