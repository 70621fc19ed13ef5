#pragma once
// PopoverEvent: what a popover content, or a toast, and its renderer entity
// exchange. Anything that wants the content closed emits Dismiss; the
// content runs its exit and emits DismissCompleted; values 0 and 1 carry a
// caller's text and are not emitted by the components themselves.

#include <cstdint>
#include <string>

namespace headless::components::popover {

struct PopoverEvent {
  enum class Kind : std::uint8_t { Custom = 0, CustomWithData = 1, Initial = 2, Dismiss = 3, DismissCompleted = 4 };
  Kind kind { Kind::Initial };
  std::string payload;

  static PopoverEvent dismiss() { return {Kind::Dismiss, {}}; }
  static PopoverEvent dismiss_completed() { return {Kind::DismissCompleted, {}}; }
  bool is(Kind k) const { return kind == k; }
  friend bool operator==(const PopoverEvent&, const PopoverEvent&) = default;
};

}  // namespace headless::components::popover
