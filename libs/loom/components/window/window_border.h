#pragma once
// The edges of a window that draws its own border: which edge a point lies
// beyond, the cursor each edge shows, the border's paint-callback element
// and its two mouse listeners; and where a new window goes on a display.
//
//   auto border = window_border::border_element();  // a hitbox over the whole window
//   div.on_mouse_down(window_border::resize_listener(MouseButton::Left));
//   auto framed = window_border::window_border(std::move(content), window);

#include <memory>
#include <optional>

#include "loom/components/interactivity.h"
#include "loom/components/paint_callback.h"
#include "loom/platform/platform_window.h"

namespace loom::components::window_border {

using platform::ResizeEdge;

// Beyond which edge (x, y) lies for a window of `size`; none inside. A
// coordinate with its sign bit set (−0.0 too) is before the edge; one
// greater than the size in total order is past it.
std::optional<ResizeEdge> resize_edge(Point<Pixels> point, geometry::Size<Pixels> size);
style::CursorStyle edge_cursor(ResizeEdge edge);

// Prepaint: a hitbox from (0, 0) over the window's restorable size.
window::Hitbox border_prepaint(Bounds<Pixels> bounds, Window& window, app::App& app);
// Paint: the edge's cursor while the pointer is beyond an edge.
void border_paint(Bounds<Pixels> bounds, window::Hitbox& hitbox, Window& window, app::App& app);
PaintCallbackElement<window::Hitbox> border_element();

// Stops an event in the bubble phase while the hitbox is hovered.
template <class E>
MouseHandler<E> stop_listener() {
  return [](const E&, DispatchPhase phase, const Hitbox& hitbox, Window& window, app::App&) {
    if (phase == DispatchPhase::Bubble && window.is_hovered(hitbox.id)) window.stop_propagation();
  };
}
// A press of `button` beyond an edge starts an interactive resize from it.
MouseHandler<window::MouseDownEvent> resize_listener(window::MouseButton button);

// The window's content inside its border, as the platform window's frame
// answer says at every layout: a frame the system draws leaves the content
// alone; around a frame the window draws itself go the border element and
// its two listeners.
element::AnyElement window_border(element::AnyElement content, Window& window);

// A window of `size` centred on the display; at (0, 0) without one.
platform::WindowBounds centered_window_bounds(const std::shared_ptr<platform::PlatformDisplay>& display,
                                              geometry::Size<Pixels> size);

}  // namespace loom::components::window_border
