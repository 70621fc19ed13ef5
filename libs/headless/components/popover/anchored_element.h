#pragma once
// AnchoredElement: takes its children out of the flow (an absolutely
// placed flex node) and, at prepaint, moves them so that a chosen corner
// of their box sits on a point, then keeps the box inside the window by a
// fit rule.
//
//   AnchoredElement a;
//   a.attach_point = Point {px(0), px(0)};
//   a.children.push_back(std::move(container));

#include <cstdint>
#include <optional>
#include <vector>

#include "loom/element/drawable.h"
#include "loom/geometry/geometry.h"

namespace headless::components::popover {

using loom::geometry::Bounds;
using loom::geometry::Corner;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::geometry::Size;

enum class FitRule : std::uint8_t { Clamp = 0, ClampWithMargins = 1, Flip = 2 };
enum class PointSpace : std::uint8_t { Window = 0, Local = 1 };

struct FitMode {
  FitRule rule { FitRule::Clamp };
  // top, right, bottom, left; read for ClampWithMargins only.
  loom::geometry::Edges<Pixels> margins {};

  static FitMode clamp() { return {}; }
  static FitMode clamp_with_margins(loom::geometry::Edges<Pixels> m) { return {FitRule::ClampWithMargins, m}; }
  static FitMode flip() { return {FitRule::Flip, {}}; }
};

// TopLeft and BottomLeft swap, as do TopRight and BottomRight.
Corner mirror_vertical(Corner c);

// Where the box of size `size` goes: the corner put on `point`, then the
// fit rule inside a viewport of `viewport` with the window's client inset.
Point<Pixels> anchored_box_origin(Point<Pixels> point, Corner corner, Size<Pixels> size, const FitMode& fit,
                                  Size<Pixels> viewport, Pixels client_inset = Pixels(0));

class AnchoredElement {
 public:
  struct RequestLayoutState {
    std::vector<loom::element::LayoutId> child_layout_ids;
  };
  struct PrepaintState {};

  std::vector<loom::element::AnyElement> children;
  std::optional<Point<Pixels>> attach_point;
  Corner attach_corner { Corner::TopLeft };
  FitMode fit;
  PointSpace point_space { PointSpace::Window };
  std::optional<Point<Pixels>> nudge;

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds,
                         RequestLayoutState& state, loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
             loom::window::Window& window, loom::app::App& app);
};

// At (0, 0) of the window, corner TopLeft, rule Clamp: the settings of
// full-window layers (backdrops, drawers, the toaster).
AnchoredElement anchored_at_window_origin(loom::element::AnyElement child);

}  // namespace headless::components::popover
