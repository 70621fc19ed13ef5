// Leaves: a box whose content size comes from the measure callback (or is
// zero), with padding, border, the scrollbar gutter and the size rules of
// its style around it.

#include <cmath>

#include "layout/detail/compute.h"

namespace layout::detail {
namespace {

constexpr float kLargestMeasure = 1.0e15f;

float sane(float v) {
  if (std::isnan(v) || v < 0.0f) return 0.0f;
  return v > kLargestMeasure ? kLargestMeasure : v;
}

}  // namespace

LayoutOutput compute_leaf(Context& ctx, uint32_t index, const LayoutInput& in) {
  const Node& n = ctx.node(index);
  const Style& s = n.style;
  Box b = resolve_box(s, in.parent_size, in.sizing_mode);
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
    ++ctx.tree.measure_calls;
    Size<float> r = ctx.measure(NodeId { index, n.version }, mi);
    return { sane(r.width), sane(r.height) };
  };

  Size<float> size;
  Size<float> measured;
  bool has_content = n.measured && static_cast<bool>(ctx.measure);
  if (fixed.width && fixed.height) {
    // NOTE: a box of fixed size needs no measuring; its content extent is
    // reported as its padding box.
    size = { *fixed.width, *fixed.height };
    has_content = false;
  } else {
    if (has_content) measured = measure(fixed);
    float w = fixed.width ? *fixed.width : finish_size(b, Axis::Horizontal, measured.width);
    std::optional<float> h = fixed.height;
    if (!h && b.ratio) {
      h = std::max(clamp_size(through_ratio(*b.ratio, Axis::Horizontal, w), b.min.height, b.max.height),
                   b.inset.height);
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
  }

  LayoutOutput out;
  out.size = size;
  out.baseline_valid = true;
  out.top_margin = CollapsibleMargins::of(b.margin.top);
  out.bottom_margin = CollapsibleMargins::of(b.margin.bottom);
  out.collapses_through = in.margins_collapsible && size.height == 0.0f && b.inset.height == 0.0f;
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
