/*
 * Lays out, prepares and paints a scrolling row or column, asking the caller's callback for one
 * item to measure and for those near the viewport. request_layout brings the kept offsets up to
 * date and hands a copy to prepaint, which works out the content size and places the items in
 * range. paint then draws the very elements that prepaint stored. The items take no part in the
 * list's own layout, so their places come from the offsets, the border and padding, and the scroll
 * position.
 */
#include "headless/components/virtual_list/virtual_list.h"

#include "headless/components/saturating.h"
#include "loom/app/app.h"
#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace headless::components::virtual_list {

namespace {
using loom::element::AnyElement;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::geometry::Size;
using loom::window::Window;
using loom::xtaffy::AvailableSpace;

// Pixels as given, rems times the rem size, a fraction of the text's font size.
float gap_pixels(const loom::geometry::DefiniteLength& gap, Window& window) {
  Pixels rem = window.rem_base_size();
  if (gap.is_fraction()) {
    auto font_size = window.text_style().font_size;
    // A fraction of 0.5 with a 16 px font gives a gap of 8 px.
    return gap.value * font_size.to_pixels(rem).value;
  }
  return gap.fixed().to_pixels(rem).value;
}
}  // namespace

VirtualList VirtualList::create(loom::element::ElementId id, std::shared_ptr<const ItemSizes> item_sizes,
                                std::size_t item_count, Axis axis, RenderItems render_items) {
  VirtualList list = without_id(std::move(item_sizes), item_count, axis, std::move(render_items));
  list.m_interactivity.element_id = std::move(id);
  return list;
}

VirtualList VirtualList::without_id(std::shared_ptr<const ItemSizes> item_sizes, std::size_t item_count, Axis axis,
                                    RenderItems render_items) {
  VirtualList list;
  // A null list is replaced by an empty one, so later steps can rely on a list being there and
  // simply find no items.
  list.m_item_sizes = item_sizes ? std::move(item_sizes) : std::make_shared<const ItemSizes>();
  list.m_item_count = item_count;
  list.m_axis = axis;
  list.m_render_items = std::move(render_items);
  return list;
}

std::pair<loom::element::LayoutId, VirtualList::RequestLayoutState> VirtualList::request_layout(
    const std::optional<loom::element::GlobalElementId>& id, Window& window, loom::app::App& app) {
  // The offsets live in the window's element state under this id; without one there is nowhere to
  // keep them between frames.
  if (!id) xstd::panic("virtual list requires an element id");
  loom::style::Style style = m_interactivity.effective_style(std::nullopt, nullptr, window, app);
  float gap = gap_pixels(m_axis == Axis::Horizontal ? style.gap.width : style.gap.height, window);
  RequestLayoutState state;
  state.offsets = window.with_element_state<ElementState>(*id, [&](std::optional<ElementState> kept, Window&) {
    ElementState next = kept ? std::move(*kept) : ElementState {};
    update_offsets(next, m_item_sizes, m_item_count, m_axis, gap);
    // One copy goes back to the window for the next frame, the other travels with this frame to
    // prepaint.
    ElementState copy = next;
    return std::pair(std::move(copy), std::move(next));
  });
  // NOTE: created before the interactivity's layout, which takes the
  // shared offset from the tracked handle.
  if (!m_interactivity.tracked_scroll_handle) m_interactivity.tracked_scroll_handle = loom::components::ScrollHandle();
  // The empty child list means the box is sized from its own style; the items are laid out later,
  // each as a root of its own.
  auto layout_id = m_interactivity.request_layout(
      id, window, app, [](const loom::style::Style& s, Window& w, loom::app::App& a) { return w.request_layout(s, {}, a); });
  return {layout_id, std::move(state)};
}

VirtualList::PrepaintState VirtualList::prepaint(const std::optional<loom::element::GlobalElementId>& id,
                                                 Bounds<Pixels> bounds, RequestLayoutState& state, Window& window,
                                                 loom::app::App& app) {
  // Items beyond the known sizes have no offset to be placed at: a count of 10 with 8 sizes gives
  // 8.
  const std::size_t n = std::min(m_item_count, state.offsets.item_lengths.size());
  Size<Pixels> item {};
  // The sizes given along the axis say nothing certain about the cross size, so one item is
  // rendered and measured at its minimum content. If the callback returns nothing, the measured
  // size stays zero and the padded box decides.
  if (auto index = measure_index(n); index && m_render_items) {
    auto measured = m_render_items(*index, *index + 1, window, app);
    if (!measured.empty()) {
      item = measured.back().layout_as_root({AvailableSpace::min_content(), AvailableSpace::min_content()}, window, app);
    }
  }
  loom::style::Style style = m_interactivity.effective_style(std::nullopt, nullptr, window, app);
  Pixels rem = window.rem_base_size();
  auto border = loom::geometry::four_sided_lengths_to_pixels(style.border_widths, rem);
  auto padding = loom::geometry::four_sided_definite_lengths_to_pixels(
      style.padding,
      {loom::geometry::FixedLength(bounds.size.width), loom::geometry::FixedLength(bounds.size.height)}, rem);
  const float inset_left = border.left.value + padding.left.value;
  const float inset_right = border.right.value + padding.right.value;
  const float inset_top = border.top.value + padding.top.value;
  const float inset_bottom = border.bottom.value + padding.bottom.value;
  const float padded_width = bounds.size.width.value - inset_left - inset_right;
  const float padded_height = bounds.size.height.value - inset_top - inset_bottom;
  const float total = state.offsets.total_length;
  Size<Pixels> content;
  if (m_axis == Axis::Vertical) {
    // The content is as wide as the measured item with its insets, or the padded box if that is
    // larger: an item of 300 with insets of 10 and 10 in a padded width of 200 gives 320, so the
    // list can also scroll sideways.
    content = {Pixels(xstd::total_max(item.width.value + inset_top + inset_bottom, padded_width)),
               Pixels(inset_top + inset_bottom + total)};
  } else {
    content = {Pixels(inset_left + inset_right + total),
               Pixels(xstd::total_max(item.height.value + inset_left + inset_right, padded_height))};
  }

  PrepaintState out;
  out.hitbox = m_interactivity.prepaint(
      id, bounds, content, window, app,
      [&](const loom::style::Style&, Point<Pixels>, const std::optional<loom::window::Hitbox>&, Window& w,
          loom::app::App& a) {
        if (n == 0) return;
        const auto& L = state.offsets.item_lengths;
        const auto& O = state.offsets.item_offsets;
        // Scroll offsets are zero or negative: scrolling forward moves the content back. Without a
        // stored offset the list stands at its start.
        Point<Pixels> offset = m_interactivity.scroll_offset ? *m_interactivity.scroll_offset : Point<Pixels> {};
        const bool horizontal = m_axis == Axis::Horizontal;
        const float viewport = horizontal ? padded_width : bounds.size.height.value - border.top.value - border.bottom.value;
        const float content_along = horizontal ? content.width.value : content.height.value;
        // Only the local value is limited to the content; the shared scroll offset is not written,
        // so other lists using the same handle are not disturbed.
        const float along = frame_offset(horizontal ? offset.x.value : offset.y.value, viewport, content_along);
        const float cross = finite_or_zero(horizontal ? offset.y.value : offset.x.value);
        IndexRange range =
            visible_range(state.offsets, n, horizontal ? padding.left.value : padding.top.value, along, viewport);
        std::vector<AnyElement> items;
        if (m_render_items && range.size() > 0) items = m_render_items(range.start, range.end, w, a);
        const float content_left = bounds.origin.x.value + inset_left;
        const float content_top = bounds.origin.y.value + inset_top;
        // The range can include items partly or wholly outside the box, so they are clipped to its
        // bounds.
        w.with_content_mask(loom::scene::ContentMask::from_bounds(bounds), [&] {
          std::size_t i = range.start;
          for (auto& element : items) {
            // The callback may return more elements than asked for; the extra ones are dropped,
            // since they lie outside the range. With fewer, the loop just ends early.
            if (i >= range.end) break;
            Point<Pixels> origin;
            Size<AvailableSpace> space;
            if (horizontal) {
              // With content_left 10, a scroll of -120 and an item offset of 100, the item starts
              // at x = -10, partly cut off on the left.
              origin = {Pixels(content_left + along + O[i]), Pixels(content_top + cross)};
              space = {AvailableSpace::definite(Pixels(L[i])),
                       AvailableSpace::definite(Pixels(bounds.size.height.value - border.top.value - border.bottom.value))};
            } else {
              origin = {Pixels(content_left + cross), Pixels(content_top + along + O[i])};
              // The length along the axis includes the gap, so an item that fills its space covers
              // the gap too.
              space = {AvailableSpace::definite(Pixels(padded_width)), AvailableSpace::definite(Pixels(L[i]))};
            }
            element.prepaint_as_root(origin, space, w, a);
            // Kept in the prepaint state, because paint must draw the same elements that were
            // given their places here.
            out.items.push_back(std::move(element));
            ++i;
          }
        });
      });
  return out;
}

void VirtualList::paint(const std::optional<loom::element::GlobalElementId>& id, Bounds<Pixels> bounds,
                        RequestLayoutState&, PrepaintState& prepaint, Window& window, loom::app::App& app) {
  m_interactivity.paint(id, bounds, prepaint.hitbox, window, app,
                        [&](const loom::style::Style&, Window& w, loom::app::App& a) {
                          // Runs inside the interactivity's paint, with the elements in index
                          // order.
                          for (auto& item : prepaint.items) item.paint(w, a);
                        });
}

}  // namespace headless::components::virtual_list
