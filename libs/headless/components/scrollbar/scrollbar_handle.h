#pragma once
// ScrollbarHandle: what a scrollbar drives: a loom scroll handle, a uniform
// list's handle (through its base handle) or a list state. Offsets are zero
// or negative; content scrolled down by 100 px has offset y = -100.

#include <optional>
#include <variant>

#include "headless/components/uniform_list/uniform_list_scroll_handle.h"
#include "loom/components/list_state.h"
#include "loom/components/scroll_handle.h"

namespace headless::components::scrollbar {

using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::geometry::Size;

class ScrollbarHandle {
 public:
  using Variant =
      std::variant<loom::components::ScrollHandle, uniform_list::UniformListScrollHandle, loom::components::ListState>;

  ScrollbarHandle(loom::components::ScrollHandle handle) : m_handle(std::move(handle)) {}  // NOLINT
  ScrollbarHandle(uniform_list::UniformListScrollHandle handle) : m_handle(std::move(handle)) {}  // NOLINT
  ScrollbarHandle(loom::components::ListState list) : m_handle(std::move(list)) {}  // NOLINT

  Size<Pixels> max_offset() const;
  // The viewport: the scrolled element's bounds, or the list's last
  // viewport (zero bounds when none is recorded).
  Bounds<Pixels> bounds() const;
  Point<Pixels> offset() const;
  // A list state is repositioned (an item and an offset in it); the other
  // kinds store the point, which their element clamps at its next prepaint.
  void set_offset(Point<Pixels> offset) const;

  const Variant& variant() const { return m_handle; }
  // A handle of the list state when that is what the scrollbar drives.
  std::optional<loom::components::ListState> list_state() const {
    if (const auto* list = std::get_if<loom::components::ListState>(&m_handle)) return *list;
    return std::nullopt;
  }

 private:
  Variant m_handle;
};

}  // namespace headless::components::scrollbar
