/*
 * Lays out, places and paints the items of a vertically scrolling list, with ListState carrying
 * measurements, the scroll anchor and the last bounds from frame to frame. request_layout sizes
 * the list from the previous bounds; prepaint places the items and, when one asks to be scrolled
 * into view, moves the anchor and places them again; paint draws that same layout and registers
 * the wheel listener. Borrows of the state are kept short, ending before items are rendered or the
 * state is called again.
 */
#include "loom/components/list.h"

#include <cmath>

#include "loom/app/app.h"
#include "loom/window/window.h"
#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace loom::components {

namespace {

using xtaffy::AvailableSpace;

Edges<Pixels> resolve_padding(const style::Style& style, Size<Pixels> size, window::Window& window) {
  return geometry::four_sided_definite_lengths_to_pixels(
      style.padding, {geometry::FixedLength(size.width), geometry::FixedLength(size.height)}, window.rem_base_size());
}

// Tests the sign bit, so -0.0 counts as negative and +0.0 as positive.
bool negative(float v) { return std::signbit(v); }

// Wheel deltas that arrive before the next frame add up while they keep
// their direction; a reversal or a change of kind starts again.
window::ScrollDelta coalesce(const window::ScrollDelta& sum, const window::ScrollDelta& event) {
  if (sum.kind != event.kind) return event;
  // Each axis decides for itself: -3 then -2 gives -5, and a following +1 gives 1. An axis
  // reporting +0.0 after a negative sum also differs in sign, which drops that sum to 0.
  auto axis = [](float a, float e) { return negative(a) == negative(e) ? a + e : e; };
  return {event.kind, axis(sum.x, event.x), axis(sum.y, event.y)};
}

Pixels total_height(const ListState& state) { return state.borrow_mut()->items.summary().height; }

}  // namespace

std::pair<element::LayoutId, List::RequestLayoutState> List::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  style::Style s;
  // Set before the refinement, so that an overflow given in `style` overrides it.
  if (m_sizing == Sizing::Measured) s.overflow.y = style::Overflow::Scroll;
  s.refine(style);
  element::LayoutId id;
  window.with_text_style(s.text_style_if_set(), [&] {
    if (m_sizing == Sizing::StyleSized) {
      id = window.request_layout(s, {}, app);
      return;
    }
    std::optional<Bounds<Pixels>> last;
    Pixels overdraw;
    {
      // The values are copied out so that the borrow ends with this block, before layout_items
      // works on the same state.
      auto r = m_state.borrow_mut();
      last = r->last_layout_bounds;
      overdraw = r->overdraw;
    }
    // Before the first layout there is no height to fill, so the overdraw distance stands in for
    // it and padding resolves against a zero size.
    const Pixels available_height = last ? last->size.height : overdraw;
    const Edges<Pixels> padding = resolve_padding(s, last ? last->size : Size<Pixels> {}, window);
    // Measures the items this height shows (the elements are dropped).
    const Pixels max_width = m_state
                                 .layout_items(std::nullopt, available_height, padding.top, padding.bottom,
                                               m_render_item, window, app)
                                 .max_item_width;
    const Pixels total = total_height(m_state);
    // The closure holds copies of both numbers, so solving the layout doesn't touch the list
    // state. With 600 available, a total of 900 gives height 600 and a total of 240 gives 240;
    // without a definite height the total is used whole.
    id = window.request_measured_layout(
        s, [max_width, total](Size<std::optional<Pixels>> known, Size<AvailableSpace> available, window::Window&,
                              app::App&) {
          Pixels width = known.width ? *known.width
                         : available.width.kind == AvailableSpace::Kind::Definite ? Pixels(available.width.value)
                                                                                  : max_width;
          Pixels height = total;
          if (known.height) {
            height = *known.height;
          } else if (available.height.kind == AvailableSpace::Kind::Definite) {
            height = Pixels(xstd::total_min(total.value, available.height.value));
          }
          return Size<Pixels> {width, height};
        });
  });
  return {id, {}};
}

List::PrepaintState List::prepaint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds,
                                   RequestLayoutState&, window::Window& window, app::App& app) {
  style::Style s;
  s.refine(style);
  // Inserted before prepaint_items takes its start index, so undoing a first attempt leaves this
  // hitbox in place.
  window::Hitbox hitbox = window.insert_hitbox(bounds, window::HitboxBlocking::PassThrough);
  {
    std::optional<Bounds<Pixels>> last = m_state.borrow_mut()->last_layout_bounds;
    // Measured heights depend on the width.
    if (!last || last->size.width.value != bounds.size.width.value) m_state.unmeasure_all();
  }
  const Edges<Pixels> padding = resolve_padding(s, bounds.size, window);
  auto attempt = prepaint_items(m_state, bounds, padding, true, m_render_item, window, app);
  // An offset means the first attempt was undone. The second runs with autoscroll off, the only
  // case in which prepaint_items can't return another offset.
  if (auto* offset = std::get_if<ListOffset>(&attempt)) {
    m_state.borrow_mut()->scroll_anchor = *offset;
    attempt = prepaint_items(m_state, bounds, padding, false, m_render_item, window, app);
    if (!std::holds_alternative<ListLayout>(attempt)) {
      xstd::panic("called `Result::unwrap()` on an `Err` value: the list scrolled twice in one frame");
    }
  }
  // The next frame reads these bounds to choose its measuring height and to detect a change of
  // width.
  m_state.set_last_layout(bounds, padding);
  return {hitbox, std::get<ListLayout>(std::move(attempt))};
}

std::variant<ListLayout, ListOffset> List::prepaint_items(const ListState& state, Bounds<Pixels> bounds,
                                                         Edges<Pixels> padding, bool autoscroll,
                                                         const ListState::RenderItem& render_item,
                                                         window::Window& window, app::App& app) {
  const window::PrepaintIndex start = window.prepaint_index();
  ListState list = state;
  ListLayout layout = list.layout_items(bounds.size.width, bounds.size.height, padding.top, padding.bottom,
                                        render_item, window, app);
  // Drops earlier requests, so that one taken in the loop comes from the item just prepainted.
  window.clear_autoscroll();
  // Padding that fills the height leaves no room for items; the layout keeps its scroll_top, which
  // paint still needs.
  if (xstd::total_cmp((padding.top + padding.bottom).value, bounds.size.height.value) >= 0) {
    layout.item_layouts.clear();
    return layout;
  }
  auto result = std::optional<ListOffset> {};
  // Items stand at whole device pixels whatever the scroll: a scroll then
  // moves every item by the same whole pixels, which the renderer copies
  // instead of shading anew.
  const float scale = window.scale_factor();
  // The first item starts above the content edge by the part scrolled past: origin 100, padding 8
  // and offset 20 give 88.
  Pixels y = bounds.origin.y + padding.top - layout.scroll_top.offset_in_item;
  if (scale > 0) y = Pixels {std::round(y.value * scale) / scale};
  window.with_content_mask(scene::ContentMask::from_bounds(bounds), [&] {
    for (auto& item : layout.item_layouts) {
      window.with_absolute_element_offset({bounds.origin.x, y}, [&] {
        if (auto focus = item.element.prepaint(window, app)) list.set_focus_handle(item.index, std::move(*focus));
      });
      // Taken even when autoscroll is off, so a request can't carry over to the next item.
      auto request = window.take_autoscroll();
      if (autoscroll && request) {
        const Pixels request_top = request->origin.y;
        const Pixels request_bottom = request->origin.y + request->size.height;
        const Pixels list_bottom = bounds.origin.y + bounds.size.height;
        if (xstd::total_cmp(request_top.value, bounds.origin.y.value) < 0) {
          // The offset is the request's distance below its item's top: with the item at 80 and the
          // request at 90, the item is scrolled by 10.
          result = ListOffset {item.index, request_top - y};
          return;
        }
        if (xstd::total_cmp(request_bottom.value, list_bottom.value) > 0) {
          // Space left above this item once the request's end sits at the bottom padding; the loop
          // fills it with earlier items. In a list 300 high without padding, a request ending 50
          // into item 9 leaves 250; items of 100 bring it to 150, 50, then -50 at item 6, giving
          // offset 50 in item 6. If item 0 is reached with space to spare, the offset is 0.
          Pixels remaining = bounds.size.height - padding.top - padding.bottom - (request_bottom - y);
          std::size_t ix = item.index;
          while (xstd::total_cmp(remaining.value, 0.0f) > 0 && ix > 0) {
            --ix;
            std::optional<ListStateItem> earlier;
            {
              auto r = list.borrow_mut();
              earlier = r->items.at(ix);
            }
            Pixels height;
            if (const auto* m = std::get_if<ListStateItem::Measured>(&earlier->state)) {
              height = m->size.height;
            } else {
              // An unmeasured item is rendered just for its height, at the list's width so that it
              // matches the real layout.
              element::AnyElement e = render_item(ix, window, app);
              height = e.measure({AvailableSpace::definite(bounds.size.width), AvailableSpace::min_content()},
                                 window, app)
                           .height;
            }
            remaining -= height;
          }
          result = ListOffset {ix, xstd::total_cmp(remaining.value, 0.0f) < 0 ? -remaining : Pixels {}};
          return;
        }
      }
      y += item.size.height;
    }
  });
  if (result) {
    // Undo the attempt: the next one registers each item once.
    window.truncate_prepaint(start);
    return *result;
  }
  return layout;
}

void List::paint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                 PrepaintState& prepaint, window::Window& window, app::App& app) {
  // Clips items that reach past the list's edges, such as a first item that is partly scrolled
  // out.
  window.with_content_mask(scene::ContentMask::from_bounds(bounds), [&] {
    for (auto& item : prepaint.layout.item_layouts) item.element.paint(window, app);
  });
  auto view = window.current_view_if_any();
  window.on_mouse<window::ScrollWheelEvent>(
      [scroll_top = prepaint.layout.scroll_top, hitbox = prepaint.hitbox.id, view, state = m_state,
       height = bounds.size.height, sum = window::ScrollDelta {window::ScrollDelta::Kind::Lines, 0, 0}](
          const window::ScrollWheelEvent& event, window::DispatchPhase phase, window::Window& w,
          app::App& a) mutable {
        if (phase != window::DispatchPhase::Bubble) return;
        const Pixels line = w.line_height();
        const auto pixels = event.delta.pixel_delta(line);
        const auto& hits = w.mouse_hit_test();
        // An event with sideways movement is tested on x alone and a purely vertical one on y; a
        // zero delta needs both.
        if (pixels.x.value != 0) {
          if (!hits.takes_scroll_x(hitbox)) return;
        } else if (pixels.y.value != 0) {
          if (!hits.takes_scroll_y(hitbox)) return;
        } else if (!hits.takes_scroll_x(hitbox) || !hits.takes_scroll_y(hitbox)) {
          return;
        }
        // Events of -20 and -30 pixels make two scroll_by calls, with -20 and then -50, both from
        // the same scroll_top. Each paint registers a listener whose sum starts at zero.
        sum = coalesce(sum, event.delta);
        // From the painted position: several events before the next frame
        // add up through the sum.
        state.scroll_by(scroll_top, height, sum.pixel_delta(line));
        if (view) {
          a.notify(*view);
        } else {
          w.request_redraw();
        }
      });
}

}  // namespace loom::components
