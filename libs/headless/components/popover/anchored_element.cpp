/*
 * Places floating content by its size and a point. Layout registers the children under one
 * absolute flex node and keeps their layout ids, prepaint reads those ids back to measure the box
 * the children fill, and the pure geometry helpers turn point, corner and fit rule into an origin.
 * The difference between that origin and the node's own becomes an offset under which the children
 * are prepainted. The three passes must run in that order, since prepaint depends on the ids from
 * layout and paint adds no offset of its own.
 */
#include "headless/components/popover/anchored_element.h"

#include <cmath>

namespace headless::components::popover {

namespace {

// Gives the top-left origin that makes the named corner land on `p`. For p = (100, 50) and a 40 x
// 20 box, BottomRight gives (60, 30).
Point<Pixels> corner_origin(Point<Pixels> p, Corner corner, Size<Pixels> size) {
  switch (corner) {
    case Corner::TopLeft: return p;
    case Corner::TopRight: return {p.x - size.width, p.y};
    case Corner::BottomLeft: return {p.x, p.y - size.height};
    case Corner::BottomRight: return {p.x - size.width, p.y - size.height};
  }
  return p;
}

Corner mirror_horizontal(Corner c) {
  switch (c) {
    case Corner::TopLeft: return Corner::TopRight;
    case Corner::TopRight: return Corner::TopLeft;
    case Corner::BottomLeft: return Corner::BottomRight;
    case Corner::BottomRight: return Corner::BottomLeft;
  }
  return c;
}

// A box that exactly touches the limit still counts as inside: start 500 and length 300 fit a
// limit of 800.
bool outside(float start, float length, float limit) { return start < 0 || start + length > limit; }

}  // namespace

Corner mirror_vertical(Corner c) {
  switch (c) {
    case Corner::TopLeft: return Corner::BottomLeft;
    case Corner::TopRight: return Corner::BottomRight;
    case Corner::BottomLeft: return Corner::TopLeft;
    case Corner::BottomRight: return Corner::TopRight;
  }
  return c;
}

Point<Pixels> anchored_box_origin(Point<Pixels> point, Corner corner, Size<Pixels> size, const FitMode& fit,
                                  Size<Pixels> viewport, Pixels client_inset) {
  const float w = size.width.value, h = size.height.value;
  const float vw = viewport.width.value, vh = viewport.height.value;
  Point<Pixels> origin = corner_origin(point, corner, size);
  // Flip tries the mirrored corner on each axis and takes it only if the box then fits that axis;
  // otherwise the first choice stays and the clamp below handles it.
  if (fit.rule == FitRule::Flip) {
    if (outside(origin.x.value, w, vw)) {
      const Corner mirrored = mirror_horizontal(corner);
      const Point<Pixels> tried = corner_origin(point, mirrored, size);
      if (!outside(tried.x.value, w, vw)) {
        // The vertical test must start from the corner chosen here, or its retry would undo the
        // horizontal flip.
        corner = mirrored;
        origin = tried;
      }
    }
    if (outside(origin.y.value, h, vh)) {
      const Point<Pixels> tried = corner_origin(point, mirror_vertical(corner), size);
      if (!outside(tried.y.value, h, vh)) origin = tried;
    }
  }
  // Margins stay zero for Clamp and Flip, which still pass through the clamp below.
  loom::geometry::Edges<Pixels> m {};
  if (fit.rule == FitRule::ClampWithMargins) m = fit.margins;
  const float inset = client_inset.value;
  float x = origin.x.value, y = origin.y.value;
  // The far edge is handled before the near one, so a box too large for the window ends at its
  // left or top edge. Margins apply only once the box crosses the window edge: with vw 800, w 300
  // and margin 8, x = 600 becomes 492, while x = 495 stays.
  if (x + w > vw) x = vw - w - inset - m.right.value;
  if (x < 0) x = inset + m.left.value;
  if (y + h > vh) y = vh - h - inset - m.bottom.value;
  if (y < 0) y = inset + m.top.value;
  return {Pixels(x), Pixels(y)};
}

std::pair<loom::element::LayoutId, AnchoredElement::RequestLayoutState> AnchoredElement::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  RequestLayoutState state;
  state.child_layout_ids.reserve(children.size());
  for (auto& child : children) state.child_layout_ids.push_back(child.request_layout(window, app));
  loom::style::Style style;
  style.position = loom::style::Position::Absolute;
  style.display = loom::style::Display::Flex;
  // Braced initialisers are evaluated left to right, so the ids are read for the node before the
  // state is moved out.
  return {window.request_layout(style, state.child_layout_ids, app), std::move(state)};
}

AnchoredElement::PrepaintState AnchoredElement::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                                         Bounds<Pixels> bounds, RequestLayoutState& state,
                                                         loom::window::Window& window, loom::app::App& app) {
  // Without children there is no first id to read and nothing to place.
  if (state.child_layout_ids.empty()) return {};
  Bounds<Pixels> child_bounds = window.layout_bounds(state.child_layout_ids.front());
  for (std::size_t i = 1; i < state.child_layout_ids.size(); ++i) {
    child_bounds = child_bounds.union_with(window.layout_bounds(state.child_layout_ids[i]));
  }
  const Point<Pixels> o = bounds.origin;
  // With no attach point the node's own origin is used, in either point space.
  Point<Pixels> p = attach_point.value_or(o);
  if (point_space == PointSpace::Local) p = attach_point ? Point<Pixels> {o.x + attach_point->x, o.y + attach_point->y} : o;
  if (nudge) p = {p.x + nudge->x, p.y + nudge->y};
  // NOTE: no platform window here has a client inset (no drawn frame
  // border around the content), so the clamp uses 0.
  const Point<Pixels> at = anchored_box_origin(p, attach_corner, child_bounds.size, fit, window.viewport_size());
  // Rounded to whole pixels, so the children move by an integral distance from where layout put
  // them.
  const Point<Pixels> shift {Pixels(std::round(at.x.value - o.x.value)), Pixels(std::round(at.y.value - o.y.value))};
  if (shift.x.value == 0 && shift.y.value == 0) {
    for (auto& child : children) (void)child.prepaint(window, app);
  } else {
    window.with_element_offset(shift, [&] {
      for (auto& child : children) (void)child.prepaint(window, app);
    });
  }
  return {};
}

void AnchoredElement::paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&,
                            PrepaintState&, loom::window::Window& window, loom::app::App& app) {
  for (auto& child : children) child.paint(window, app);
}

// The clamp cannot move this box off (0, 0): a child larger than the window goes negative at the
// far edge and is then set back to 0.
AnchoredElement anchored_at_window_origin(loom::element::AnyElement child) {
  AnchoredElement a;
  a.attach_point = Point<Pixels> {Pixels(0), Pixels(0)};
  a.attach_corner = Corner::TopLeft;
  a.fit = FitMode::clamp();
  a.point_space = PointSpace::Window;
  a.children.push_back(std::move(child));
  return a;
}

}  // namespace headless::components::popover
