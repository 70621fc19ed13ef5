/*
 * Shows a scroll position as a thumb and turns pointer and wheel input back into scroll offsets.
 * Scrollbar::render moves its config into a ScrollbarRenderer entity, which outlives the element,
 * and returns a ScrollbarElement that lays out the strip, adds a hitbox and paints. Painting
 * derives the thumb from the handle's current values and registers mouse handlers that hold a copy
 * of that geometry. The handlers write drag and hover state to the entity and offsets to the
 * handle, then request a redraw, which paints from the new values.
 */
#include "headless/components/scrollbar/scrollbar.h"

#include <memory>

#include <fmt/format.h>

#include "headless/components/element_state_entity.h"
#include "headless/components/scrollbar/scrollbar_geometry.h"
#include "loom/window/paint_request.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::scrollbar {

namespace {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::window::DispatchPhase;
using loom::window::Window;

constexpr std::string_view kElementTarget = "headless::components::scrollbar::xelement";

float along(Axis axis, Point<Pixels> p) { return axis == Axis::Vertical ? p.y.value : p.x.value; }

// Replaces one coordinate and keeps the other, so moving one bar leaves the scroll position of the
// other axis alone.
Point<Pixels> with_along(Axis axis, Point<Pixels> p, float value) {
  if (axis == Axis::Vertical) {
    p.y = Pixels(value);
  } else {
    p.x = Pixels(value);
  }
  return p;
}

// The drawing child: lays out the strip, paints the thumb, listens.
struct ScrollbarElement {
  struct RequestLayoutState {};
  // Made in prepaint and used in paint for the cursor and for the hover test on a press.
  struct PrepaintState {
    loom::window::Hitbox hitbox;
  };
  // Holds the drag state between frames; this element is rebuilt and can't.
  Entity<ScrollbarRenderer> renderer;
  Axis axis { Axis::Vertical };

  std::optional<ElementId> id() const { return std::nullopt; }

  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(const std::optional<loom::element::GlobalElementId>&,
                                                                        Window& window, App& app) {
    loom::style::Style style;
    loom::geometry::Length full(loom::geometry::DefiniteLength::fraction(1.0f));
    loom::geometry::Length thick {Pixels(kScrollbarThickness)};
    // Fixed thickness across, full length along the axis, so the parent decides how long the strip
    // is.
    style.size = axis == Axis::Vertical ? loom::geometry::Size<loom::geometry::Length> {thick, full}
                                        : loom::geometry::Size<loom::geometry::Length> {full, thick};
    return {window.request_layout(style, {}, app), {}};
  }

  // PassThrough keeps the strip from blocking what lies behind it. The mask clips the hitbox to
  // the strip, as paint does with the drawing.
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds,
                         RequestLayoutState&, Window& window, App&) {
    PrepaintState state;
    window.with_content_mask(loom::scene::ContentMask::from_bounds(bounds), [&] {
      state.hitbox = window.insert_hitbox(bounds, loom::window::HitboxBlocking::PassThrough);
    });
    return state;
  }

  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
             PrepaintState& prepaint, Window& window, App& app) {
    window.with_content_mask(loom::scene::ContentMask::from_bounds(bounds),
                             [&] { paint_strip(bounds, prepaint.hitbox, window, app); });
  }

  // Everything the thumb needs is read afresh from the handle, so a scroll made elsewhere shows up
  // at the next paint.
  void paint_strip(Bounds<Pixels> bounds, const loom::window::Hitbox& hitbox, Window& window, App& app) {
    const ScrollbarRenderer& r = renderer.read(app);
    const ScrollbarConfig& config = r.configuration();
    const ScrollbarHandle handle = config.handle;
    auto max = handle.max_offset();
    auto viewport = handle.bounds();
    Pixels rem = window.rem_base_size();
    ThumbInput input;
    input.axis = axis;
    input.strip = bounds;
    input.max_offset = axis == Axis::Vertical ? max.height.value : max.width.value;
    input.viewport = axis == Axis::Vertical ? viewport.size.height.value : viewport.size.width.value;
    input.offset = along(axis, handle.offset());
    input.track_inset = kScrollbarTrackInset;
    if (config.track_padding) {
      const auto& p = *config.track_padding;
      // Padding may be given relative to the rem size, so it is resolved to pixels here.
      input.padding_start = (axis == Axis::Vertical ? p.top : p.left).to_pixels(rem).value;
      input.padding_end = (axis == Axis::Vertical ? p.bottom : p.right).to_pixels(rem).value;
    }
    auto geometry = thumb_geometry(input);
    // With nothing to scroll there is no thumb, and no cursor or handler is registered either.
    if (!geometry) return;
    const float max_along = input.max_offset;

    XLOG_DEBUG(kElementTarget, "is_invisible={}", r.visibility == ThumbVisibility::Hidden);
    // A drag keeps the thumb in sight even when its visibility has gone to Hidden.
    if (r.thumb_state.is_dragging() || r.visibility != ThumbVisibility::Hidden) {
      auto quad = loom::window::fill(geometry->thumb, thumb_color(r.thumb_state.kind));
      // Half the thumb's thickness rounds its ends fully.
      Pixels radius = (axis == Axis::Vertical ? geometry->thumb.size.width : geometry->thumb.size.height) / 2.0f;
      quad.corner_radii = {radius, radius, radius, radius};
      window.paint_quad(quad);
    }
    // During a drag the pointer may leave the strip, so the cursor is requested for the whole
    // window; otherwise only over the hitbox.
    if (r.thumb_state.is_dragging()) {
      window.request_cursor_style_global(loom::style::CursorStyle::Arrow);
    } else {
      window.request_cursor_style(loom::style::CursorStyle::Arrow, hitbox);
    }

    // The handlers run after this call has returned, so they capture copies and not `this` or
    // references to locals.
    const Entity<ScrollbarRenderer> entity = renderer;
    const Axis a = axis;
    const ThumbGeometry g = *geometry;
    const Bounds<Pixels> strip = bounds;

    // A left press on the thumb starts a drag; elsewhere on the strip it jumps to that place.
    window.on_mouse<loom::window::MouseDownEvent>(
        [entity, handle, a, g, max_along, hitbox](const loom::window::MouseDownEvent& e, DispatchPhase phase,
                                                   Window& w, App& app) {
          if (phase != DispatchPhase::Bubble || e.button != loom::window::MouseButton::Left) return;
          if (!w.is_hovered(hitbox.id)) return;
          if (g.thumb.contains_point(e.position)) {
            // The distance from the thumb's start to the press: a press at 120 on a thumb starting
            // at 105 gives 15. It is kept for the whole drag so the thumb doesn't jump under the
            // pointer.
            float grab = along(a, e.position) - g.thumb_start;
            app.update_entity(entity, [&](ScrollbarRenderer& r, Context<ScrollbarRenderer>&) {
              r.thumb_state = ThumbState::dragging(grab);
            });
            // Only a handle backed by a list state has this; the mouse-up handler sends the
            // matching end.
            if (auto list = handle.list_state()) list->scrollbar_drag_started();
            w.stop_propagation();
            return;
          }
          // Half the thumb's length as the grab centres the thumb on the pointer: with length 40,
          // a press at 200 asks for a start of 180, held within the track.
          float offset = scrollbar_thumb_offset_for_pointer(along(a, e.position), max_along, g.thumb_length / 2.0f, g);
          handle.set_offset(with_along(a, handle.offset(), offset));
          w.request_redraw();
        });

    // Has no hover test, because a drag may be released anywhere in the window.
    window.on_mouse<loom::window::MouseUpEvent>(
        [entity, handle, g](const loom::window::MouseUpEvent& e, DispatchPhase phase, Window& w, App& app) {
          if (phase != DispatchPhase::Bubble) return;
          app.update_entity(entity, [&](ScrollbarRenderer& r, Context<ScrollbarRenderer>& cx) {
            // Tested before set_hovered, which may change thumb_state.
            if (r.thumb_state.is_dragging()) {
              if (auto list = handle.list_state()) list->scrollbar_drag_ended();
              cx.notify();
            }
            r.set_hovered(g.thumb.contains_point(e.position));
          });
          w.request_redraw();
        });

    window.on_mouse<loom::window::MouseMoveEvent>(
        [entity, handle, a, g, max_along](const loom::window::MouseMoveEvent& e, DispatchPhase phase, Window& w,
                                          App& app) {
          if (phase != DispatchPhase::Bubble) return;
          XLOG_DEBUG(kElementTarget, "mouse_move_event");
          app.update_entity(entity, [&](ScrollbarRenderer& r, Context<ScrollbarRenderer>& cx) {
            r.on_mouse_move(e.position, cx);
            XLOG_DEBUG(kElementTarget, "thumb_state={}", r.thumb_state.debug());
            // Needs the left button still down as well as the drag state. The stored grab keeps
            // the same point of the thumb under the pointer.
            if (r.thumb_state.is_dragging() && e.pressed_button == loom::window::MouseButton::Left) {
              float offset = scrollbar_thumb_offset_for_pointer(along(a, e.position), max_along, r.thumb_state.grab, g);
              handle.set_offset(with_along(a, handle.offset(), offset));
              cx.notify();
            } else if (!e.pressed_button) {
              // Hover is updated only with no button held, so a drag begun elsewhere doesn't
              // affect the thumb in passing.
              r.set_hovered(g.thumb.contains_point(e.position));
              cx.notify();
            }
          });
          w.request_redraw();
        });

    window.on_mouse<loom::window::ScrollWheelEvent>(
        [entity, handle, strip](const loom::window::ScrollWheelEvent& e, DispatchPhase phase, Window& w, App& app) {
          if (phase != DispatchPhase::Bubble) return;
          XLOG_DEBUG(kElementTarget, "scroll_wheel_event=ScrollWheelEvent {{ position: ({}, {}), delta: {}({}, {}) }}",
                     e.position.x.fmt(), e.position.y.fmt(),
                     e.delta.kind == loom::window::ScrollDelta::Kind::Lines ? "Lines" : "Pixels", e.delta.x,
                     e.delta.y);
          // Comes before the strip test, so a wheel turn outside the strip also reaches the
          // renderer as pointer activity.
          app.update_entity(entity, [&](ScrollbarRenderer& r, Context<ScrollbarRenderer>& cx) {
            r.on_mouse_move(e.position, cx);
          });
          // Outside the strip the offset is left alone here.
          if (!strip.contains_point(e.position)) return;
          // A wheel may report lines; the line height turns them into pixels.
          Point<Pixels> delta = e.delta.pixel_delta(w.line_height());
          Point<Pixels> current = handle.offset();
          handle.set_offset({current.x + delta.x, current.y + delta.y});
          w.request_redraw();
        });
  }
};

}  // namespace

Scrollbar Scrollbar::vertical(ElementId id, ScrollbarHandle handle) {
  return Scrollbar(ScrollbarConfig {std::move(id), std::move(handle), std::nullopt, Axis::Vertical});
}

Scrollbar Scrollbar::horizontal(ScrollbarHandle handle, std::source_location where) {
  return Scrollbar(ScrollbarConfig {ElementId::code_location(where), std::move(handle), std::nullopt, Axis::Horizontal});
}

std::optional<ElementId> Scrollbar::id() const {
  return ElementId::name("headless::components::scrollbar::scrollbar::Scrollbar");
}

loom::element::AnyElement Scrollbar::render(Window& window, App& app) {
  // The config is moved out on the first render, so a second one has nothing to draw from.
  if (!m_config) xstd::panic("scrollbar laid out twice in one frame");
  ScrollbarConfig config = std::move(*m_config);
  m_config.reset();
  // Read now, because the config is moved into the entity below.
  Axis axis = config.axis;

  // A renderer set by the caller wins; otherwise the one kept under the config's id is used. The
  // id must be read before the config moves away.
  Entity<ScrollbarRenderer> renderer =
      m_renderer ? *m_renderer : element_state_entity<ScrollbarRenderer>(config.id, window, app);

  // Replaces the config on every render, so a changed handle or padding takes effect while the
  // drag and visibility state stay.
  app.update_entity(renderer, [&](ScrollbarRenderer& r, Context<ScrollbarRenderer>&) { r.config = std::move(config); });
  return loom::element::make_element(ScrollbarElement {renderer, axis});
}

}  // namespace headless::components::scrollbar
