/*
 * Turns a placement record into an element tree: a plain div holding the backdrop and then the
 * positioned content. The anchor type picks the strategy. Drawers and centred content sit in a
 * window-sized flex box pinned to the window origin, while content tied to a component or a point
 * goes through an anchored element that clamps to the window with margins. Sizes come from the
 * window at the time of the call, so the tree has to be rebuilt when the viewport or rem size
 * changes.
 */
#include "headless/components/popover/popover_anchor.h"

#include <algorithm>

#include <fmt/format.h>

#include "headless/components/popover/anchored_element.h"
#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace headless::components::popover {

namespace {

constexpr const char* kAnchorTarget = "headless::components::popover::popover_anchor::popover_anchor";
using loom::geometry::Length;
using loom::geometry::Point;

// The return after the switch covers only values outside the enumerators; the two name functions
// below do the same.
const char* type_name(PopoverAnchorType t) {
  switch (t) {
    case PopoverAnchorType::None: return "None";
    case PopoverAnchorType::Drawer: return "Drawer";
    case PopoverAnchorType::Center: return "Center";
    case PopoverAnchorType::Component: return "Component";
    case PopoverAnchorType::Position: return "Position";
  }
  return "None";
}

const char* placement_name(DrawerPlacement p) {
  switch (p) {
    case DrawerPlacement::Top: return "Top";
    case DrawerPlacement::Bottom: return "Bottom";
    case DrawerPlacement::Left: return "Left";
    case DrawerPlacement::Right: return "Right";
  }
  return "Right";
}

const char* corner_name(Corner c) {
  switch (c) {
    case Corner::TopLeft: return "TopLeft";
    case Corner::TopRight: return "TopRight";
    case Corner::BottomLeft: return "BottomLeft";
    case Corner::BottomRight: return "BottomRight";
  }
  return "TopLeft";
}

bool is_top(Corner c) { return c == Corner::TopLeft || c == Corner::TopRight; }

// The size is fixed in pixels from the current viewport, which gives the flex box definite edges
// to align content against.
loom::components::Div window_sized(loom::window::Window& window) {
  const auto viewport = window.viewport_size();
  return loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.size.width = Length(viewport.width);
    s.size.height = Length(viewport.height);
  });
}

loom::element::AnyElement placed(const PopoverAnchor& a, loom::element::AnyElement content, loom::window::Window& window) {
  const Pixels g = popover_gap(window);
  const auto viewport = window.viewport_size();
  switch (a.popover_anchor_type) {
    // Without an anchor the content stays in the normal flow of the enclosing div.
    case PopoverAnchorType::None: return content;
    case PopoverAnchorType::Drawer: {
      auto box = window_sized(window).style([&](loom::style::StyleRefinement& s) {
        using loom::style::FlexDirection;
        // The direction decides which edge the content starts from: ColumnReverse starts at the
        // bottom and RowReverse at the right, so the drawer sits against its named side.
        switch (a.drawer_placement) {
          case DrawerPlacement::Top: s.flex_direction = FlexDirection::Column; break;
          case DrawerPlacement::Bottom: s.flex_direction = FlexDirection::ColumnReverse; break;
          case DrawerPlacement::Left: s.flex_direction = FlexDirection::Row; break;
          case DrawerPlacement::Right: s.flex_direction = FlexDirection::RowReverse; break;
        }
      });
      return anchored_at_window_origin(std::move(box).child(std::move(content)).into_element()).into_element();
    }
    case PopoverAnchorType::Center: {
      const Pixels w = a.center_width.to_pixels(loom::geometry::FixedLength(viewport.width), window.rem_base_size());
      const float margin = a.center_px ? a.center_px->value : 0.0f;
      // The requested width is capped to leave the margin on both sides: in an 800 px viewport
      // with a margin of 16, a width of 1000 becomes 768. No `center_px` means no margin.
      const float width = xstd::total_min(w.value, viewport.width.value - 2 * margin);
      auto inner = loom::components::div()
                       .style([&](loom::style::StyleRefinement& s) { s.size.width = Length(Pixels(width)); })
                       .child(std::move(content));
      auto column = window_sized(window).flex_col_center().child(std::move(inner).into_element());
      return anchored_at_window_origin(std::move(column).into_element()).into_element();
    }
    case PopoverAnchorType::Component: {
      AnchoredElement e;
      e.fit = FitMode::clamp_with_margins(loom::geometry::Edges<Pixels>::all(Pixels(kPopoverWindowMargin)));
      // The content meets the component with the vertically opposite corner, so it lies outside
      // the component instead of covering it. For BottomLeft at (40, 100) and a gap of 5, the
      // content's top-left corner goes to (40, 105).
      e.attach_corner = mirror_vertical(a.component_corner);
      Point<Pixels> p = a.component_bounds.corner(a.component_corner);
      p.y = is_top(a.component_corner) ? p.y - g : p.y + g;
      e.attach_point = p;
      e.children.push_back(std::move(content));
      return std::move(e).into_element();
    }
    case PopoverAnchorType::Position: {
      AnchoredElement e;
      e.fit = FitMode::clamp_with_margins(loom::geometry::Edges<Pixels>::all(Pixels(kPopoverWindowMargin)));
      // Here the corner names the content's own corner, with no mirroring, so the gap has the
      // opposite sign to the component case: a top corner means the content hangs below the point
      // and is pushed further down.
      e.attach_corner = a.position_corner;
      Point<Pixels> p = a.position_point;
      p.y = is_top(a.position_corner) ? p.y + g : p.y - g;
      e.attach_point = p;
      e.children.push_back(std::move(content));
      return std::move(e).into_element();
    }
  }
  return content;
}

}  // namespace

// Field order and punctuation form the logged text; doubled braces are fmt's escape for literal
// ones.
std::string PopoverAnchor::debug() const {
  const auto& b = component_bounds;
  return fmt::format(
      "PopoverAnchor {{ popover_anchor_type: {}, drawer_placement: {}, center_width: {}, center_px: {}, "
      "component_bounds: Bounds {{ origin: ({}, {}), size: ({}, {}) }}, component_corner: {}, "
      "position_point: ({}, {}), position_corner: {} }}",
      type_name(popover_anchor_type), placement_name(drawer_placement), center_width.fmt(),
      center_px ? fmt::format("Some({}px)", center_px->value) : std::string("None"), b.origin.x.value, b.origin.y.value,
      b.size.width.value, b.size.height.value, corner_name(component_corner), position_point.x.value,
      position_point.y.value, corner_name(position_corner));
}

// Scales inversely with the window's rem size: with a base of 16, a rem size of 16 gives 5 px and
// a rem size of 20 gives 4 px.
Pixels popover_gap(const loom::window::Window& window) {
  return Pixels(5.0f * (window.rem_base_size().value / window.rem_size()));
}

loom::components::Div popover_anchor_div(const PlacementRecord& record, loom::element::AnyElement backdrop,
                                         loom::element::AnyElement content, loom::window::Window& window) {
  // Works on a local copy, so the logged anchor is the same one the content is placed by.
  const PopoverAnchor anchor = record->get();
  XLOG_DEBUG(kAnchorTarget, "popover_anchor={}", anchor.debug());
  // The backdrop has to be the first child so that the content comes over it.
  return loom::components::div().child(std::move(backdrop)).child(placed(anchor, std::move(content), window));
}

// For callers that need a finished element; the div form leaves room to add styles or handlers
// first.
loom::element::AnyElement popover_anchor(const PlacementRecord& record, loom::element::AnyElement backdrop,
                                         loom::element::AnyElement content, loom::window::Window& window) {
  return popover_anchor_div(record, std::move(backdrop), std::move(content), window).into_element();
}

}  // namespace headless::components::popover
