#include "headless/components/rich_text/rich_text/xelement/rich_text_block_slot.h"

#include <cmath>

#include "loom/components/div.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {

using loom::xtaffy::AvailableSpace;

// Box shadows, focus rings and glyphs reach this far past a block's box.
constexpr float kPaintMargin = 64;

// Farther than this from the visible area no pointer is, whatever the
// screen: a drag that leaves the window hit-tests within it. A block past
// twice this lets its layout go, and gets it back once within it.
constexpr float kPointerReach = 8192;

// The tree rounds a box's edges where they stand (its height is round(y + h)
// - round(y)), a block measured alone at 0 rounds its height alone: at a
// fractional scale the two differ by up to one device pixel for the same
// content, which is no change of look.
bool same_size(Size<Pixels> a, Size<Pixels> b, float scale_factor) {
  const float tolerance = (scale_factor > 0 ? 1 / scale_factor : 1) + 0.01f;
  return std::abs(a.width.value - b.width.value) < tolerance && std::abs(a.height.value - b.height.value) < tolerance;
}

// The spans' bounds relative to `origin`, where the block was just laid
// out; later frames place them from these.
void note_span_offsets(BlockEntry& entry, loom::geometry::Point<Pixels> origin) {
  if (!entry.build) return;
  BlockBuild& build = *entry.build;
  build.spans_placed_at = origin;
  build.span_offsets.clear();
  build.span_offsets.reserve(build.spans.size());
  for (const RichTextSpanLayout& span : build.spans) {
    auto b = loom::text::span_layout_bounds(*span.span_layout);
    b.origin = b.origin - origin;
    build.span_offsets.push_back(b);
  }
}

// Whether bounds come within `distance` above or below the visible area.
bool block_near_view(Bounds<Pixels> bounds, const loom::window::Window& window, float distance) {
  if (!window.transformation().is_identity()) return true;
  const auto& mask = window.content_mask().bounds;
  const float top = bounds.origin.y.value, bottom = top + bounds.size.height.value;
  const float mask_top = mask.origin.y.value, mask_bottom = mask_top + mask.size.height.value;
  return bottom + distance >= mask_top && top - distance <= mask_bottom;
}

}  // namespace

AnyElement block_box(std::vector<AnyElement> elements, std::optional<float> width) {
  Div box = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    if (width) s.size.width = loom::geometry::Length(loom::geometry::px(*width));
  });
  box.children = std::move(elements);
  return std::move(box).into_element();
}

bool block_visible(Bounds<Pixels> bounds, const loom::window::Window& window) {
  if (!block_near_view(bounds, window, kPaintMargin)) return false;
  if (!window.transformation().is_identity()) return true;
  const auto& mask = window.content_mask().bounds;
  const float left = bounds.origin.x.value, right = left + bounds.size.width.value;
  const float mask_left = mask.origin.x.value, mask_right = mask_left + mask.size.width.value;
  return right + kPaintMargin >= mask_left && left - kPaintMargin <= mask_right;
}

bool blocks_run_on(const BlockTable& table, std::size_t first, std::size_t last) {
  const BlockEntry& a = table.entries[first];
  const BlockEntry& b = table.entries[last];
  if (!a.size || !b.size || a.direct || b.direct) return false;
  const BlockEntry& before = table.entries[last - 1];
  return b.size->width.value == a.size->width.value && b.offset.x.value == a.offset.x.value &&
         b.offset.y.value >= before.offset.y.value + before.size->height.value;
}

std::pair<loom::element::LayoutId, RichTextBlockSlot::RequestLayoutState> RichTextBlockSlot::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  if (m_built) {
    BlockEntry& entry = m_frame->table->entries[m_first];
    entry.element_states.clear();
    const std::size_t touched = window.element_state_touch_count();
    const loom::element::LayoutId id = m_built->request_layout(window, app);
    entry.element_states.add_touched_since(window, touched);
    return {id, {}};
  }
  const auto& entries = m_frame->table->entries;
  const BlockEntry& first = entries[m_first];
  const BlockEntry& last = entries[m_last];
  const Size<Pixels> size {first.size->width,
                           last.offset.y + last.size->height - (m_first == m_last ? last.offset.y : first.offset.y)};
  loom::style::Style style;
  style.size = {loom::geometry::Length(size.width), loom::geometry::Length(size.height)};
  // As rigid as the boxes of content it stands for.
  style.min_size = style.size;
  style.flex_shrink = 0;
  return {window.request_layout(style, {}, app), {}};
}

RichTextBlockSlot::PrepaintState RichTextBlockSlot::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                                             Bounds<Pixels> bounds, RequestLayoutState&,
                                                             loom::window::Window& window, loom::app::App& app) {
  BlockFrame& frame = *m_frame;
  if (m_built) {
    BlockEntry& entry = frame.table->entries[m_first];
    const std::size_t touched = window.element_state_touch_count();
    (void)m_built->prepaint(window, app);
    entry.element_states.add_touched_since(window, touched);
    entry.size = bounds.size;
    entry.offset = bounds.origin - frame.origin;
    entry.laid_out = true;
    note_span_offsets(entry, bounds.origin);
    return {};
  }
  PrepaintState out;
  const loom::geometry::Point<Pixels> run_offset = frame.table->entries[m_first].offset;
  for (std::size_t k = m_first; k <= m_last; ++k) {
    BlockEntry& entry = frame.table->entries[k];
    const Bounds<Pixels> at {bounds.origin + (entry.offset - run_offset), *entry.size};
    entry.offset = at.origin - frame.origin;
    // The spans stand where the block stands now, shown or not.
    if (BlockBuild* build = entry.build.get(); build && build->spans_placed_at != at.origin) {
      for (std::size_t i = 0; i < build->spans.size() && i < build->span_offsets.size(); ++i) {
        loom::text::SpanLayoutState& state = *build->spans[i].span_layout;
        state.bounds = {at.origin + build->span_offsets[i].origin, build->span_offsets[i].size};
        state.prepainted = true;
      }
      build->spans_placed_at = at.origin;
    }
    if (!block_visible(at, window)) {
      if (entry.build && !block_near_view(at, window, 2 * kPointerReach)) {
        entry.build.reset();
        frame.spans_changed = true;
      }
      // A block let go that came back within reach is laid out again, shown
      // or not, for the pointer's hit tests.
      if (entry.build || !block_near_view(at, window, kPointerReach)) {
        window.keep_element_states(entry.element_states.refs());
        continue;
      }
    }
    BuiltBlock built =
        build_rich_text_block(*frame.table->markups, entry.block, frame.source.view(), *frame.builders, entry.cells());
    AnyElement shown = block_box(std::move(built.elements), at.size.width.value);
    const Size<AvailableSpace> space {AvailableSpace::definite(at.size.width), AvailableSpace::min_content()};
    entry.element_states.clear();
    const std::size_t touched = window.element_state_touch_count();
    const Size<Pixels> measured = shown.layout_as_root(space, window, app);
    shown.prepaint_as_root(at.origin, space, window, app);
    entry.element_states.add_touched_since(window, touched);
    if (!entry.build) {
      // Back within reach: the layout just made is its layout again.
      entry.keep_build(built);
      note_span_offsets(entry, at.origin);
      frame.spans_changed = true;
    }
    if (!same_size(measured, at.size, window.scale_factor())) {
      // Its look changed from outside the markup: measured in the tree next
      // frame.
      entry.size.reset();
      frame.stale = true;
    }
    out.shown.push_back(std::move(shown));
    out.shown_entries.push_back(k);
  }
  return out;
}

void RichTextBlockSlot::paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&,
                              PrepaintState& prepaint, loom::window::Window& window, loom::app::App& app) {
  auto& entries = m_frame->table->entries;
  if (m_built) {
    const std::size_t touched = window.element_state_touch_count();
    m_built->paint(window, app);
    entries[m_first].element_states.add_touched_since(window, touched);
  }
  for (std::size_t i = 0; i < prepaint.shown.size(); ++i) {
    const std::size_t touched = window.element_state_touch_count();
    prepaint.shown[i].paint(window, app);
    entries[prepaint.shown_entries[i]].element_states.add_touched_since(window, touched);
  }
}

}  // namespace headless::components::rich_text::rich_text::xelement
