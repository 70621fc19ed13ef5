// Leaves: a box whose content size comes from the measure callback (or is
// zero), with padding, border, the scrollbar gutter and the size rules of
// its style around it.

#include <cmath>
#include <optional>

#include "layout/detail/compute.h"

namespace layout::detail {
namespace {

constexpr float kLargestMeasure = 1.0e15f;

float sane(float v) {
  if (std::isnan(v) || v < 0.0f) return 0.0f;
  return v > kLargestMeasure ? kLargestMeasure : v;
}

// What a leaf tells its parent besides its size, and, when laid out, what it
// writes of itself.
LayoutOutput leaf_output(Context& ctx, uint32_t index, const LayoutInput& in, const Box& b, Size<float> size,
                         bool empty) {
  LayoutOutput out;
  out.size = size;
  out.top_margin = CollapsibleMargins::of(b.margin.top);
  out.bottom_margin = CollapsibleMargins::of(b.margin.bottom);
  // Margins collapse through an empty box only: not through a line of
  // text, nor through a box that lays out its own content (a flex or grid
  // container, a scroll container), even when it has no children.
  if (in.margins_collapsible && empty && size.height == 0.0f && b.inset.height == 0.0f) {
    const Style& s = ctx.style(index);
    out.collapses_through = s.display != Display::Flex && s.display != Display::Grid && s.display != Display::Table &&
                            !is_scroll_container(s);
  }
  return out;
}

}  // namespace

LayoutOutput compute_empty_leaf(Context& ctx, uint32_t index, const LayoutInput& in) {
  const Node& n = ctx.node(index);
  BoxSlot storage;
  const Box& b = ctx.box_ref(index, in.parent_size, n.sizes_auto() ? SizingMode::InherentSize : in.sizing_mode, storage);
  const Size<std::optional<float>> fixed = fixed_size(b, in.known);
  Size<float> size;
  size.width = fixed.width ? *fixed.width : finish_size(b, Axis::Horizontal, 0.0f);
  if (fixed.height) {
    size.height = *fixed.height;
  } else if (b.ratio) {
    size.height =
        std::max(clamp_size(through_ratio(*b.ratio, Axis::Horizontal, size.width), b.min.height, b.max.height),
                 b.floor.height);
  } else {
    size.height = finish_size(b, Axis::Vertical, 0.0f);
  }
  LayoutOutput out = leaf_output(ctx, index, in, b, size, true);
  out.baseline_valid = true;
  out.content_size = padding_box_extent(b, size);
  if (in.run_mode == RunMode::PerformLayout) write_own_layout(ctx, index, b, size, out.content_size);
  return out;
}

LayoutOutput compute_leaf(Context& ctx, uint32_t index, const LayoutInput& in) {
  const Node& n = ctx.node(index);
  if (!n.measured || !ctx.measure) {
    if (n.children.empty()) return compute_empty_leaf(ctx, index, in);
  }
  const Style& s = ctx.style(index);
  BoxSlot storage;
  const Box& b = ctx.box_ref(index, in.parent_size, in.sizing_mode, storage);
  Size<std::optional<float>> fixed = fixed_size(b, in.known);

  auto measure = [&](Size<std::optional<float>> outer) -> Size<float> {
    MeasureInput mi;
    for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
      if (outer.get(a)) {
        float c = b.content_of_outer(a, *outer.get(a));
        mi.known_dimensions.get(a) = c;
        mi.available_space.get(a) = AvailableSpace::definite(c);
      } else {
        mi.available_space.get(a) = content_space(b, a, in.available.get(a));
      }
    }
    mi.whole_words = ctx.whole_words && mi.available_space.width.is_min_content();
    ++ctx.tree.measure_calls;
    Size<float> r = ctx.measure(NodeId { index, n.version }, mi);
    return { sane(r.width), sane(r.height) };
  };

  Size<float> size;
  Size<float> measured;
  const bool measurable = n.measured && static_cast<bool>(ctx.measure);
  bool has_content = measurable;
  // Whether the content is known to be empty (no line of text). A measured
  // leaf of fixed size counts as holding text: it is not measured to find out.
  bool empty = !measurable;
  // A height that comes through the aspect ratio grows to the content at
  // the used width, capped by the style's own maximum height: the automatic
  // minimum height of a box with a ratio.
  bool measured_at_width = false;
  if (measurable && fixed.width && fixed.height && in.axis != RequestedAxis::Horizontal &&
      ratio_sets_height(b, s, in.known)) {
    measured = measure({ fixed.width, std::nullopt });
    measured_at_width = true;
    fixed.height = std::max(*fixed.height, ratio_content_floor(b, s, in.parent_size, measured.height));
  }
  if (fixed.width && fixed.height) {
    size = { *fixed.width, *fixed.height };
    if (measurable && (in.run_mode == RunMode::PerformLayout || in.need_baseline)) {
      // The size needs no measuring, but the content may overflow it,
      // scrolling needs its extent and alignment its baseline: it is
      // measured at the box's width.
      if (!measured_at_width) measured = measure({ fixed.width, std::nullopt });
    } else {
      has_content = false;
    }
  } else {
    if (has_content) measured = measure(fixed);
    float w = fixed.width ? *fixed.width : finish_size(b, Axis::Horizontal, measured.width);
    std::optional<float> h = fixed.height;
    if (!h && b.ratio) {
      h = std::max(clamp_size(through_ratio(*b.ratio, Axis::Horizontal, w), b.min.height, b.max.height),
                   b.floor.height);
      if (has_content && ratio_sets_height(b, s, in.known)) {
        if (!fixed.width && w != measured.width + b.inset.width) measured = measure({ w, std::nullopt });
        h = std::max(*h, ratio_content_floor(b, s, in.parent_size, measured.height));
      }
    }
    if (!h) {
      // The width was clamped away from what the content wanted: the
      // content flows again at the used width.
      if (has_content && !fixed.width && w != measured.width + b.inset.width) {
        measured = measure({ w, std::nullopt });
      }
      h = finish_size(b, Axis::Vertical, measured.height);
    }
    size = { w, *h };
    if (measurable) empty = measured.width == 0.0f && measured.height == 0.0f;
  }

  LayoutOutput out = leaf_output(ctx, index, in, b, size, empty);
  // Measured content is text or an inline object: its baseline is the
  // bottom of its content (its line, for one line), so that a block holding
  // it aligns by it. An empty box has none. Content of a fixed size left
  // unmeasured leaves the baseline unknown to this answer.
  out.baseline_valid = has_content || !measurable;
  if (has_content && !empty) out.baseline = b.border.top + b.padding.top + measured.height;
  Size<float> extent { b.border.left + b.padding.left + measured.width, b.border.top + b.padding.top + measured.height };
  out.content_size = finish_content(b, size, extent, has_content);
  if (in.run_mode == RunMode::PerformLayout) {
    write_own_layout(ctx, index, b, size, out.content_size);
    // A measured leaf's content is its own; children it was given are not
    // laid out.
    uint32_t order = 0;
    for (NodeId c : n.children) {
      hide_subtree(ctx, c.index);
      ctx.node(c.index).unrounded.order = order++;
    }
  }
  return out;
}

}  // namespace layout::detail
