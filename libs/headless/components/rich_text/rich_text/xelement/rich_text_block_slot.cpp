#include "headless/components/rich_text/rich_text/xelement/rich_text_block_slot.h"

#include <cmath>

#include "loom/components/div.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {

using loom::xtaffy::AvailableSpace;

// Box shadows, focus rings and glyphs reach this far past a block's box.
constexpr float kPaintMargin = 64;

bool same_size(Size<Pixels> a, Size<Pixels> b) {
  return std::abs(a.width.value - b.width.value) < 0.01f && std::abs(a.height.value - b.height.value) < 0.01f;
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
  if (!window.transformation().is_identity()) return true;
  const auto& mask = window.content_mask().bounds;
  const float top = bounds.origin.y.value, left = bounds.origin.x.value;
  const float bottom = top + bounds.size.height.value, right = left + bounds.size.width.value;
  const float mask_top = mask.origin.y.value, mask_left = mask.origin.x.value;
  const float mask_bottom = mask_top + mask.size.height.value, mask_right = mask_left + mask.size.width.value;
  return bottom + kPaintMargin >= mask_top && top - kPaintMargin <= mask_bottom && right + kPaintMargin >= mask_left &&
         left - kPaintMargin <= mask_right;
}

std::pair<loom::element::LayoutId, RichTextBlockSlot::RequestLayoutState> RichTextBlockSlot::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  if (m_built) return {m_built->request_layout(window, app), {}};
  const Size<Pixels> size = *m_frame->table->entries[m_index].size;
  loom::style::Style style;
  style.size = {loom::geometry::Length(size.width), loom::geometry::Length(size.height)};
  // As rigid as the box of content it stands for.
  style.min_size = style.size;
  style.flex_shrink = 0;
  return {window.request_layout(style, {}, app), {}};
}

RichTextBlockSlot::PrepaintState RichTextBlockSlot::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                                             Bounds<Pixels> bounds, RequestLayoutState&,
                                                             loom::window::Window& window, loom::app::App& app) {
  BlockEntry& entry = m_frame->table->entries[m_index];
  if (m_built) {
    (void)m_built->prepaint(window, app);
    entry.size = bounds.size;
    entry.span_offsets.clear();
    entry.span_offsets.reserve(entry.spans.size());
    for (const RichTextSpanLayout& span : entry.spans) {
      auto b = loom::text::span_layout_bounds(*span.span_layout);
      b.origin = b.origin - bounds.origin;
      entry.span_offsets.push_back(b);
    }
    return {};
  }
  // The spans stand where the block stands now, shown or not.
  for (std::size_t i = 0; i < entry.spans.size() && i < entry.span_offsets.size(); ++i) {
    loom::text::SpanLayoutState& state = *entry.spans[i].span_layout;
    state.bounds = {bounds.origin + entry.span_offsets[i].origin, entry.span_offsets[i].size};
    state.prepainted = true;
  }
  if (!block_visible(bounds, window)) return {};
  const BlockFrame& frame = *m_frame;
  BuiltBlock built =
      build_rich_text_block(*frame.table->markups, entry.block, frame.source.view(), *frame.builders, entry.cells);
  AnyElement shown = block_box(std::move(built.elements), bounds.size.width.value);
  const Size<AvailableSpace> space {AvailableSpace::definite(bounds.size.width), AvailableSpace::min_content()};
  const Size<Pixels> measured = shown.layout_as_root(space, window, app);
  shown.prepaint_as_root(bounds.origin, space, window, app);
  if (!same_size(measured, bounds.size)) {
    // Its look changed from outside the markup: measured in the tree next
    // frame.
    entry.size.reset();
    m_frame->stale = true;
  }
  return {std::move(shown)};
}

void RichTextBlockSlot::paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&,
                              PrepaintState& prepaint, loom::window::Window& window, loom::app::App& app) {
  if (m_built) {
    m_built->paint(window, app);
  } else if (prepaint.shown) {
    prepaint.shown->paint(window, app);
  }
}

}  // namespace headless::components::rich_text::rich_text::xelement
