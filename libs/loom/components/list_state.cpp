/*
 * Does the arithmetic behind a scrolling list: turning item positions into heights and back,
 * choosing what a frame renders, and feeding the scrollbar. The helpers in the unnamed namespace
 * work on a Record that is already taken; public methods take a Borrow and then call those
 * helpers, because a second borrow would panic. A layout starts from the stored anchor, measures
 * items around it and writes their sizes back into the tree. Wheel and scrollbar input change just
 * the anchor, which the next layout reads. Viewport size and padding come from set_last_layout and
 * are empty until it has run.
 */
#include "loom/components/list_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "loom/window/window.h"
#include "loom/xtaffy/layout_engine.h"

#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace loom::components {

// The one allocation that copies of a ListState share. The flag is set for exactly as long as a
// Borrow lives.
struct ListStateCell {
  ListState::Record record;
  bool borrowed { false };
};

namespace {

using Record = ListState::Record;

// The upper bound is applied last, so it wins when low exceeds high, and a positive NaN comes out
// as high.
Pixels clamp_total(Pixels value, Pixels low, Pixels high) {
  return Pixels(xstd::total_min(xstd::total_max(value.value, low.value), high.value));
}

Pixels total_height(const Record& r) { return r.items.summary().height; }

Pixels item_top_of(const Record& r, std::size_t item_ix, Pixels offset) {
  return r.items.summary_before(item_ix).height + offset;
}

// Inverse of item_top_of. With heights 20, 30 and 50, a top of 60 gives item 2 at offset 10.
ListOffset offset_for_height_of(const Record& r, Pixels top) {
  // Total order, so that a NaN target lands past the end rather than
  // nowhere.
  if (xstd::total_cmp(top.value, total_height(r).value) >= 0) {
    // At or past the end the index equals the item count and the offset keeps the surplus.
    return {r.items.size(), top - total_height(r)};
  }
  // The comparison is strict, so a top exactly on a boundary belongs to the item that starts
  // there: 50 in the example gives item 2 at offset 0, not item 1 at offset 30.
  auto [ix, before] = r.items.find_first(
      [&](const ListStateSummary& sum) { return xstd::total_cmp(sum.height.value, top.value) > 0; });
  return {ix, top - before.height};
}

ListOffset effective_anchor_of(const Record& r) {
  if (r.scroll_anchor) return *r.scroll_anchor;
  // One past the last item: a layout from here finds nothing below and fills the viewport upwards.
  if (r.alignment == ListAlignment::Bottom) return {r.items.size(), Pixels {}};
  return {};
}

// The height an item of unknown height counts as: the average of those
// whose height is known (measured or hinted); 0 while none is.
Pixels unsized_height(const Record& r) {
  // Hinted heights are part of the sum too. Known heights 20 and 40 make an unsized item count as
  // 30.
  const ListStateSummary& sum = r.items.summary();
  const std::size_t known = sum.count - sum.unsized_count;
  return known == 0 ? Pixels {} : Pixels(sum.height.value / float(known));
}

// Two items totalling 60 plus two unsized ones at 30 make 120. The average is passed in so that a
// prefix of the list is estimated with the whole list's average.
Pixels estimated(const ListStateSummary& sum, Pixels unsized) { return sum.height + unsized * float(sum.unsized_count); }

Pixels estimated_top_of(const Record& r, const ListOffset& at) {
  return estimated(r.items.summary_before(at.item_ix), unsized_height(r)) + at.offset_in_item;
}

// The item position at estimated height `top`.
ListOffset offset_for_estimated_height_of(const Record& r, Pixels top) {
  const Pixels unsized = unsized_height(r);
  const Pixels total = estimated(r.items.summary(), unsized);
  if (xstd::total_cmp(top.value, total.value) >= 0) return {r.items.size(), top - total};
  // The search needs estimated heights that never shrink along the list, which holds while heights
  // are not negative; sane() ensures that for measured ones.
  auto [ix, before] = r.items.find_first(
      [&](const ListStateSummary& sum) { return xstd::total_cmp(estimated(sum, unsized).value, top.value) > 0; });
  return {ix, top - estimated(before, unsized)};
}

Pixels viewport_height(const Record& r) { return r.last_layout_bounds ? r.last_layout_bounds->size.height : Pixels {}; }

// How far the estimated list scrolls, padding included.
Pixels estimated_scroll_range(const Record& r) {
  const Edges<Pixels> padding = r.last_padding.value_or(Edges<Pixels> {});
  const Pixels range = padding.top + estimated(r.items.summary(), unsized_height(r)) + padding.bottom - viewport_height(r);
  return Pixels(xstd::total_max(range.value, 0.0f));
}

// Padding is left out here but counted in estimated_scroll_range, so the scrollbar methods convert
// between the two by share, not by pixels.
Pixels max_offset_height_of(const Record& r) {
  Pixels content = r.scrollbar_drag_height ? *r.scrollbar_drag_height : estimated(r.items.summary(), unsized_height(r));
  return Pixels(xstd::total_max((content - viewport_height(r)).value, 0.0f));
}

// Scrolling to `top` out of `max`: a bottom-aligned list at its end follows
// new items instead of holding an anchor.
void scroll_to(Record& r, Pixels top, Pixels max) {
  // Exact equality is enough, since clamping a position past the end returns max itself.
  if (r.alignment == ListAlignment::Bottom && xstd::total_cmp(top.value, max.value) == 0) {
    r.scroll_anchor.reset();
  } else {
    r.scroll_anchor = offset_for_height_of(r, top);
  }
}

bool total_lt(Pixels a, Pixels b) { return xstd::total_cmp(a.value, b.value) < 0; }

// A measured size that cannot break the sums: NaN, infinite or negative
// heights and widths count as 0.
Size<Pixels> sane(Size<Pixels> size) {
  // A single NaN or infinity would spread through the subtree sums and spoil the positions of the
  // items after it.
  auto fix = [](Pixels p) { return std::isfinite(p.value) && p.value > 0 ? p : Pixels {}; };
  return {fix(size.width), fix(size.height)};
}

}  // namespace

const std::optional<focus::FocusHandle>& ListStateItem::focus_handle() const {
  // The spelled-out return type keeps this a reference into the item; it lasts only until the
  // item's state is replaced.
  return std::visit([](const auto& s) -> const std::optional<focus::FocusHandle>& { return s.focus_handle; }, state);
}

// A hinted item counts as unrendered yet contributes its height; only an item with neither size
// nor hint raises unsized_count.
ListStateSummary ListStateItem::summary() const {
  ListStateSummary sum;
  sum.count = 1;
  sum.has_focus_handles = focus_handle().has_value();
  if (const auto* measured = std::get_if<Measured>(&state)) {
    sum.rendered_count = 1;
    sum.height = measured->size.height;
  } else {
    const auto& unmeasured = std::get<Unmeasured>(state);
    sum.unrendered_count = 1;
    if (unmeasured.size_hint) sum.height = unmeasured.size_hint->height;
    else sum.unsized_count = 1;
  }
  return sum;
}

ListState::Borrow::Borrow(std::shared_ptr<ListStateCell> cell) : m_cell(std::move(cell)) {
  // Checked before the flag is set, so a refused borrow leaves the first holder's flag alone.
  if (m_cell->borrowed) xstd::panic("list state already borrowed");
  m_cell->borrowed = true;
}

ListState::Borrow::~Borrow() { m_cell->borrowed = false; }

ListState::Record& ListState::Borrow::operator*() const { return m_cell->record; }

ListState::ListState(std::size_t item_count, ListAlignment alignment, Pixels overdraw)
    : m_cell(std::make_shared<ListStateCell>()) {
  Record& r = m_cell->record;
  r.items = Items::from_items(std::vector<ListStateItem>(item_count));
  r.alignment = alignment;
  r.overdraw = overdraw;
}

// Borrow can be neither copied nor moved; returning it works because the result is built directly
// in the caller.
ListState::Borrow ListState::borrow_mut() const { return Borrow(m_cell); }

// The temporary guard lasts to the end of the statement, so even this read panics while another
// Borrow is held, as inside a render callback.
std::size_t ListState::item_count() const { return borrow_mut()->items.size(); }

std::optional<ListOffset> ListState::scroll_anchor() const { return borrow_mut()->scroll_anchor; }

// Splicing [2, 5) into one item moves an anchor at 7 to 7 - 3 + 1 = 5, resets one at 3 to the
// start of item 2, and leaves one at 1 alone. An insertion exactly at the anchor (start equal to
// end) pushes it down by count. Without an anchor nothing is adjusted, so a bottom-aligned list
// stays at its end.
void ListState::splice_items(std::size_t start, std::size_t end, std::size_t count) {
  auto r = borrow_mut();
  r->items = r->items.splice(start, end, std::vector<ListStateItem>(count));
  if (r->scroll_anchor) {
    ListOffset& anchor = *r->scroll_anchor;
    if (start <= anchor.item_ix && anchor.item_ix < end) {
      anchor = {start, Pixels {}};
    } else if (anchor.item_ix >= end) {
      anchor.item_ix = anchor.item_ix - (end - start) + count;
    }
  }
}

ListOffset ListState::effective_scroll_anchor() const {
  auto r = borrow_mut();
  return effective_anchor_of(*r);
}

Pixels ListState::item_top(std::size_t item_ix, Pixels offset) const {
  auto r = borrow_mut();
  return item_top_of(*r, item_ix, offset);
}

ListOffset ListState::offset_for_height(Pixels top) const {
  auto r = borrow_mut();
  return offset_for_height_of(*r, top);
}

void ListState::scroll_by(const ListOffset& scroll_top, Pixels viewport_height, Point<Pixels> delta) {
  auto r = borrow_mut();
  Edges<Pixels> padding = r->last_padding.value_or(Edges<Pixels> {});
  // Uses the known heights, not the estimates: an unsized item adds nothing to this range.
  Pixels max = padding.top + total_height(*r) + padding.bottom - viewport_height;
  max = Pixels(xstd::total_max(max.value, 0.0f));
  // A positive delta.y moves towards the start: from 120, a delta of 30 gives 90. A negative
  // offset from a short bottom-aligned list is clamped to 0.
  Pixels top = clamp_total(item_top_of(*r, scroll_top.item_ix, scroll_top.offset_in_item) - delta.y, Pixels {}, max);
  scroll_to(*r, top, max);
}

ListLayout ListState::layout_items(std::optional<Pixels> available_width, Pixels available_height,
                                   Pixels padding_top, Pixels padding_bottom, const RenderItem& render_item,
                                   window::Window& window, app::App& app) {
  // Held throughout: the render callback must not change the list.
  auto r = borrow_mut();
  // The walks and the focus pass below read this snapshot, so their indices and items stay
  // consistent after r->items is replaced.
  const Items items = r->items;
  const Pixels h = available_height;
  ListOffset scroll_top = effective_anchor_of(*r);
  scroll_top.item_ix = std::min(scroll_top.item_ix, items.size());
  using xtaffy::AvailableSpace;
  const Size<AvailableSpace> space {
      available_width ? AvailableSpace::definite(*available_width) : AvailableSpace::min_content(),
      AvailableSpace::min_content()};
  auto measure = [&](element::AnyElement& element) { return sane(element.measure(space, window, app)); };

  // The item's element is focused or holds the focused element.
  auto holds_focus = [&](const ListStateItem& item) {
    const auto& handle = item.focus_handle();
    return handle && window.contains_focus(*handle);
  };
  bool rendered_focused = false;

  ListLayout layout;
  // A gapless run of items beginning at first_ix: the downward walk appends and both upward walks
  // prepend. The single splice below depends on that.
  std::deque<ListStateItem> measured;
  Pixels rendered = padding_top;

  items.for_each_from(scroll_top.item_ix, [&](std::size_t ix, const ListStateItem& item) {
    // Distance from the viewport's top to this item's top; negative when the item starts above it.
    Pixels visible = rendered - scroll_top.offset_in_item;
    if (!total_lt(visible, h + r->overdraw)) return false;
    Size<Pixels> size;
    // Items in the viewport are rendered and measured afresh each time. In the overdraw, a cached
    // size is reused and only an unmeasured item is rendered, its element then dropped.
    if (!item.is_measured() || total_lt(visible, h)) {
      element::AnyElement element = render_item(ix, window, app);
      size = measure(element);
      if (total_lt(visible, h)) {
        rendered_focused = rendered_focused || holds_focus(item);
        layout.item_layouts.push_back({std::move(element), ix, size});
      }
    } else {
      size = std::get<ListStateItem::Measured>(item.state).size;
    }
    // The focus handle is carried over; losing it would stop the item being rendered while focused
    // out of view.
    measured.push_back({ListStateItem::Measured {size, item.focus_handle()}});
    rendered += size.height;
    layout.max_item_width = Pixels(xstd::total_max(layout.max_item_width.value, size.width.value));
    return true;
  });
  rendered += padding_bottom;

  std::size_t first_ix = scroll_top.item_ix;
  // With a viewport of 600, no padding and 200 of items from an anchor at item 8, offset 10, only
  // 190 is filled. Adding items 7, 6 and 5 at 150 each brings rendered to 650, so the scroll top
  // becomes item 5 at offset 50.
  if (total_lt(rendered - scroll_top.offset_in_item, h)) {
    // Too little below the scroll top to fill the viewport: fill upwards.
    items.for_each_backward_before(scroll_top.item_ix, [&](std::size_t ix, const ListStateItem& item) {
      // The old offset is not subtracted, because the scroll top is recomputed from the total once
      // the walk ends.
      if (!total_lt(rendered, h)) return false;
      element::AnyElement element = render_item(ix, window, app);
      Size<Pixels> size = measure(element);
      measured.push_front({ListStateItem::Measured {size, item.focus_handle()}});
      rendered_focused = rendered_focused || holds_focus(item);
      layout.item_layouts.push_front({std::move(element), ix, size});
      rendered += size.height;
      layout.max_item_width = Pixels(xstd::total_max(layout.max_item_width.value, size.width.value));
      first_ix = ix;
      return true;
    });
    scroll_top = {first_ix, rendered - h};
    if (r->alignment == ListAlignment::Top) {
      // All the items together are shorter than the viewport, so a top-aligned list starts at its
      // first item instead of hanging below the top edge.
      if (!total_lt(Pixels {}, scroll_top.offset_in_item)) scroll_top.offset_in_item = Pixels {};
      r->scroll_anchor = scroll_top;
    } else {
      // Kept negative for this frame: the items sit against the bottom.
      r->scroll_anchor.reset();
    }
  }

  // Leading overdraw: measured (and cached) but not kept.
  Pixels lead = scroll_top.offset_in_item;
  // The hidden part of the first item already counts as overdraw. With an overdraw of 100, an
  // offset of 30 and items of 40, lead goes 30, 70, 110 and two items are taken.
  items.for_each_backward_before(first_ix, [&](std::size_t ix, const ListStateItem& item) {
    if (!total_lt(lead, r->overdraw)) return false;
    Size<Pixels> size;
    if (const auto* cached = std::get_if<ListStateItem::Measured>(&item.state)) {
      size = cached->size;
    } else {
      element::AnyElement element = render_item(ix, window, app);
      size = measure(element);
    }
    measured.push_front({ListStateItem::Measured {size, item.focus_handle()}});
    lead += size.height;
    first_ix = ix;
    return true;
  });

  std::size_t measured_count = measured.size();
  // Replaces as many items as it inserts, so indices, and the anchor with them, stay valid.
  r->items = items.splice(first_ix, first_ix + measured_count,
                          std::vector<ListStateItem>(std::make_move_iterator(measured.begin()),
                                                     std::make_move_iterator(measured.end())));

  // Keyboard focus inside an item out of view keeps working: that item is
  // rendered too, after the visible ones (its size is not written back).
  if (!rendered_focused && window.focused()) {
    // At most one item is added, and its index may be lower than those before it in the deque.
    items.for_each_where([](const ListStateSummary& sum) { return sum.has_focus_handles; },
                         [&](std::size_t ix, const ListStateItem& item) {
                           if (!holds_focus(item)) return true;
                           element::AnyElement element = render_item(ix, window, app);
                           Size<Pixels> size = measure(element);
                           layout.item_layouts.push_back({std::move(element), ix, size});
                           return false;
                         });
  }
  // May differ from the stored anchor, which is empty when a bottom-aligned list was filled
  // upwards.
  layout.scroll_top = scroll_top;
  return layout;
}

void ListState::unmeasure_all() {
  auto r = borrow_mut();
  std::vector<ListStateItem> items = r->items.items();
  // The new state, with its copy of the handle, is complete before the assignment destroys the old
  // one. Size hints are dropped as well, so known heights fall to 0 until the next layout; the
  // anchor needs no change, being an index.
  for (auto& item : items) item.state = ListStateItem::Unmeasured {std::nullopt, item.focus_handle()};
  r->items = Items::from_items(std::move(items));
}

void ListState::set_focus_handle(std::size_t ix, focus::FocusHandle handle) {
  auto r = borrow_mut();
  if (ix >= r->items.size()) return;
  ListStateItem item = r->items.at(ix);
  const auto& current = item.focus_handle();
  // Setting the same handle again, as a caller may do every frame, costs no tree update.
  if (current && current->id() == handle.id()) return;
  std::visit([&](auto& s) { s.focus_handle = std::move(handle); }, item.state);
  std::vector<ListStateItem> one;
  one.push_back(std::move(item));
  // Goes through splice rather than editing in place so that the tree's summaries pick up
  // has_focus_handles, which the focus pass searches by.
  r->items = r->items.splice(ix, ix + 1, std::move(one));
}

Pixels ListState::max_offset_height() const {
  auto r = borrow_mut();
  return max_offset_height_of(*r);
}

// The result is zero or negative, like a content offset. With a scroll range of 1000, a thumb
// range of 980 and the view at 250, the share is 0.25 and the offset -245.
Point<Pixels> ListState::scrollbar_offset() const {
  auto r = borrow_mut();
  const Pixels thumb_range = max_offset_height_of(*r);
  if (!r->scroll_anchor && r->alignment == ListAlignment::Bottom) return {Pixels {}, -thumb_range};
  const Pixels range = estimated_scroll_range(*r);
  if (!(range.value > 0)) return {};
  const float top = estimated_top_of(*r, r->scroll_anchor.value_or(ListOffset {})).value;
  const float share = xstd::total_max(xstd::total_min(top / range.value, 1.0f), 0.0f);
  return {Pixels {}, -thumb_range * share};
}

// Inverse of scrollbar_offset: -245 out of 980 gives share 0.25, hence 250 in a range of 1000. The
// sign of y is ignored.
void ListState::set_scrollbar_offset(Pixels y) {
  auto r = borrow_mut();
  if (!r->last_layout_bounds) return;
  const Pixels thumb_range = max_offset_height_of(*r);
  // Total order: NaN goes to the end, as a pointer past it does.
  float share = thumb_range.value > 0 ? std::fabs(y.value) / thumb_range.value : 0.0f;
  share = xstd::total_max(xstd::total_min(share, 1.0f), 0.0f);
  const Pixels range = estimated_scroll_range(*r);
  const Pixels top = range * share;
  // A share of exactly 1 reproduces range exactly, so the equality holds at the end of the track.
  if (r->alignment == ListAlignment::Bottom && xstd::total_cmp(top.value, range.value) == 0) {
    r->scroll_anchor.reset();  // at the end: following new items
  } else {
    r->scroll_anchor = offset_for_estimated_height_of(*r, top);
  }
}

Bounds<Pixels> ListState::viewport_bounds() const {
  return borrow_mut()->last_layout_bounds.value_or(Bounds<Pixels> {});
}

void ListState::scrollbar_drag_started() {
  auto r = borrow_mut();
  // Layouts during the drag refine the estimate, but max_offset_height_of keeps using this value
  // until the drag ends.
  r->scrollbar_drag_height = estimated(r->items.summary(), unsized_height(*r));
}

void ListState::scrollbar_drag_ended() { borrow_mut()->scrollbar_drag_height.reset(); }

void ListState::set_last_layout(Bounds<Pixels> bounds, Edges<Pixels> padding) {
  auto r = borrow_mut();
  r->last_layout_bounds = bounds;
  r->last_padding = padding;
}

}  // namespace loom::components
