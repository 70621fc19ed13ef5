/*
 * Lets a window that draws its own frame be resized by the area around its content. resize_edge
 * sorts a point into one of eight edges or none; painting uses the answer to choose the cursor,
 * and the mouse-down listener uses it to start the platform's resize. Both measure against
 * restorable_size, the size the hitbox is also given, so cursor, hit area and resize agree.
 * window_border puts these parts around the content.
 */
#include "loom/components/window/window_border.h"

#include <cmath>

#include "loom/components/div.h"
#include "loom/window/window.h"
#include "xstd/total_order.h"

namespace loom::components::window_border {

namespace {
enum class Band : std::uint8_t { Before, Inside, After };

// The extent itself still counts as inside: for 800, a value of -1 is Before, 800 is Inside and
// 801 is After. Total order also places not-a-number, by its sign, in Before or After.
Band band(float v, float extent) {
  if (std::signbit(v)) return Band::Before;
  if (xstd::total_cmp(v, extent) > 0) return Band::After;
  return Band::Inside;
}

// The viewport size stands in when there is no platform window.
geometry::Size<Pixels> restorable_size(const Window& window) {
  auto* platform = window.platform_window();
  return platform ? platform->restorable_bounds().bounds.size : window.viewport_size();
}
}  // namespace

// Each axis is sorted separately and the pair picks the edge. In an 800 by 600 window, (-3, 10) is
// Before and Inside, so Left; (-3, 605) is Before and After, so BottomLeft.
std::optional<ResizeEdge> resize_edge(Point<Pixels> point, geometry::Size<Pixels> size) {
  const Band x = band(point.x.value, size.width.value);
  const Band y = band(point.y.value, size.height.value);
  switch (y) {
    case Band::Before:
      return x == Band::Before ? ResizeEdge::TopLeft : x == Band::Inside ? ResizeEdge::Top : ResizeEdge::TopRight;
    case Band::Inside:
      if (x == Band::Before) return ResizeEdge::Left;
      if (x == Band::After) return ResizeEdge::Right;
      return std::nullopt;
    case Band::After:
      return x == Band::Before   ? ResizeEdge::BottomLeft
             : x == Band::Inside ? ResizeEdge::Bottom
                                 : ResizeEdge::BottomRight;
  }
  return std::nullopt;
}

// Opposite edges and diagonally opposite corners share a cursor, since they are dragged along the
// same line.
style::CursorStyle edge_cursor(ResizeEdge edge) {
  using style::CursorStyle;
  switch (edge) {
    case ResizeEdge::Top:
    case ResizeEdge::Bottom: return CursorStyle::ResizeUpDown;
    case ResizeEdge::Left:
    case ResizeEdge::Right: return CursorStyle::ResizeLeftRight;
    case ResizeEdge::TopLeft:
    case ResizeEdge::BottomRight: return CursorStyle::ResizeUpLeftDownRight;
    case ResizeEdge::TopRight:
    case ResizeEdge::BottomLeft: return CursorStyle::ResizeUpRightDownLeft;
  }
  return CursorStyle::Arrow;
}

// The element's layout bounds are ignored in favour of the window's restorable size.
window::Hitbox border_prepaint(Bounds<Pixels>, Window& window, app::App&) {
  return window.insert_hitbox({{}, restorable_size(window)}, window::HitboxBlocking::PassThrough);
}

void border_paint(Bounds<Pixels>, window::Hitbox& hitbox, Window& window, app::App&) {
  // With the pointer inside the window no cursor is requested, which leaves the choice to the
  // content.
  if (auto edge = resize_edge(window.mouse_position(), restorable_size(window))) {
    window.request_cursor_style(edge_cursor(*edge), hitbox);
  }
}

PaintCallbackElement<window::Hitbox> border_element() {
  style::StyleRefinement full;
  full.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
  full.size.height = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
  full.position = style::Position::Absolute;
  return canvas<window::Hitbox>(border_prepaint, border_paint, std::move(full));
}

// The position comes from the window rather than the event, as in border_paint. A press inside the
// edges, or one without a platform window, does nothing.
MouseHandler<window::MouseDownEvent> resize_listener(window::MouseButton button) {
  return [button](const window::MouseDownEvent& event, DispatchPhase phase, const Hitbox& hitbox, Window& window,
                  app::App&) {
    if (phase != DispatchPhase::Bubble || event.button != button || !window.is_hovered(hitbox.id)) return;
    if (auto edge = resize_edge(window.mouse_position(), restorable_size(window))) {
      if (auto* platform = window.platform_window()) platform->start_window_resize(*edge);
    }
  };
}

// Decorations are read anew at each call, so a switch between system and own frame shows at the
// next render. The border element is absolutely positioned and added after the content, so it
// overlays the content without taking layout space from it.
element::AnyElement window_border(element::AnyElement content, Window& window) {
  const auto* platform = window.platform_window();
  const platform::FrameDecorations frame = platform ? platform->frame_decorations() : platform::FrameDecorations {};
  if (frame.kind == platform::WindowDecorations::Server) return content;
  return div()
      .style([](style::StyleRefinement& s) {
        s.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
        s.size.height = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
      })
      .on_mouse_move(stop_listener<window::MouseMoveEvent>())
      .on_mouse_down(resize_listener(window::MouseButton::Left))
      .child(std::move(content))
      .child(border_element().into_element())
      .into_element();
}

// Half the display minus half the window, offset by the display's origin: 800 by 600 on a 1920 by
// 1080 display at (0, 0) lands at (560, 240). A window larger than the display starts before the
// display's origin.
platform::WindowBounds centered_window_bounds(const std::shared_ptr<platform::PlatformDisplay>& display,
                                              geometry::Size<Pixels> size) {
  platform::WindowBounds out;
  out.kind = platform::WindowBoundsKind::Windowed;
  out.bounds.size = size;
  if (display) {
    const auto area = display->bounds();
    out.bounds.origin = {area.origin.x + area.size.width * 0.5f - size.width * 0.5f,
                         area.origin.y + area.size.height * 0.5f - size.height * 0.5f};
  }
  return out;
}

}  // namespace loom::components::window_border
