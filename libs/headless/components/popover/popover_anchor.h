#pragma once
// PopoverAnchor: the placement settings of one popover, kept in one shared
// record per popover root (the trigger's bounds refreshed every frame, the
// pointer of the last right-button press) and read by every content's
// layout; `popover_anchor` turns the record into the element tree that
// places a content as a drawer, a centred box, a list at its trigger or a
// menu at the pointer.

#include <cstdint>
#include <optional>
#include <string>

#include "headless/components/shared_cell.h"
#include "loom/components/div.h"
#include "loom/geometry/geometry.h"

namespace headless::components::popover {

using loom::geometry::Corner;
using loom::geometry::Pixels;

enum class PopoverAnchorType : std::uint8_t { None = 0, Drawer = 1, Center = 2, Component = 3, Position = 4 };
enum class DrawerPlacement : std::uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

struct PopoverAnchor {
  PopoverAnchorType popover_anchor_type { PopoverAnchorType::None };
  DrawerPlacement drawer_placement { DrawerPlacement::Right };
  loom::geometry::DefiniteLength center_width { loom::geometry::DefiniteLength::pixels(0) };
  std::optional<Pixels> center_px;
  loom::geometry::Bounds<Pixels> component_bounds {};
  Corner component_corner { Corner::TopLeft };
  loom::geometry::Point<Pixels> position_point {};
  Corner position_corner { Corner::TopLeft };

  // "PopoverAnchor { popover_anchor_type: Component, ... }"
  std::string debug() const;
};

// Against the trigger: `corner` of the trigger to the same corner of the
// content (top-left opens above it, bottom-left below).
inline PopoverAnchor component_anchor(Corner corner) {
  PopoverAnchor a;
  a.popover_anchor_type = PopoverAnchorType::Component;
  a.component_corner = corner;
  a.position_corner = corner;
  return a;
}

using PlacementRecord = SharedCellRc<PopoverAnchor>;

inline PlacementRecord new_placement_record(PopoverAnchor anchor = {}) {
  return SharedCell<PopoverAnchor>::make(std::move(anchor));
}

// The gap between a content and its trigger or the pointer: 5 px scaled by
// a rem-size override in force.
Pixels popover_gap(const loom::window::Window& window);
// The room a popover placed at a component or a position keeps from the
// window's edges.
inline constexpr float kPopoverWindowMargin = 8.0f;

// The outer div: the backdrop first, then the content placed by the
// record's anchor type.
loom::components::Div popover_anchor_div(const PlacementRecord& record, loom::element::AnyElement backdrop,
                                         loom::element::AnyElement content, loom::window::Window& window);
loom::element::AnyElement popover_anchor(const PlacementRecord& record, loom::element::AnyElement backdrop,
                                         loom::element::AnyElement content, loom::window::Window& window);

}  // namespace headless::components::popover
