#pragma once
// ScrollHandle: the shared scroll record a view keeps across frames and
// hands to a div to track. The div writes what its last prepaint saw and
// uses the handle's offset cell as its own scroll offset.

#include <memory>
#include <optional>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/style/style.h"

namespace loom::components {

using geometry::Bounds;
using geometry::Pixels;
using geometry::Point;

class ScrollHandle {
 public:
  struct PendingScroll {
    std::size_t child { 0 };
    enum class Kind : std::uint8_t { IntoView = 0, ToTop = 1 } kind { Kind::IntoView };
  };
  struct State {
    std::vector<Bounds<Pixels>> child_bounds;
    std::optional<PendingScroll> pending_scroll;
    std::shared_ptr<Point<Pixels>> offset { std::make_shared<Point<Pixels>>() };
    Bounds<Pixels> bounds {};
    geometry::Size<Pixels> max_offset {};
    Point<style::Overflow> overflow { style::Overflow::Visible, style::Overflow::Visible };
    bool skip_vertical_clamp { false };
  };

  ScrollHandle() : m_state(std::make_shared<State>()) {}
  Point<Pixels> offset() const { return *m_state->offset; }
  // Stored as given; the next prepaint clamps it.
  void set_offset(Point<Pixels> position);
  Bounds<Pixels> bounds() const { return m_state->bounds; }
  geometry::Size<Pixels> max_offset() const { return m_state->max_offset; }
  const std::vector<Bounds<Pixels>>& child_bounds() const { return m_state->child_bounds; }
  void scroll_to_item(std::size_t index) { m_state->pending_scroll = PendingScroll {index, PendingScroll::Kind::IntoView}; }
  void scroll_to_top_of_item(std::size_t index) {
    m_state->pending_scroll = PendingScroll {index, PendingScroll::Kind::ToTop};
  }
  void skip_next_vertical_clamp() { m_state->skip_vertical_clamp = true; }
  State& state() const { return *m_state; }
  friend bool operator==(const ScrollHandle& a, const ScrollHandle& b) { return a.m_state == b.m_state; }

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace loom::components
