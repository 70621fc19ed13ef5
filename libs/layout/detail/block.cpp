// Block layout: children stacked vertically, auto widths filling the
// containing block, auto horizontal margins centring a narrower child,
// adjoining vertical margins collapsing (parent with first and last child,
// siblings, empty boxes collapsing through).

#include <vector>

#include "layout/detail/align.h"
#include "layout/detail/compute.h"

namespace layout::detail {
namespace {

struct ChildWidth {
  float width { 0.0f };
  Rect<float> margin {};
};

// The used width and horizontal margins of an in-flow child in a block
// container whose content box is `cw` wide. `cb` is the child's box resolved
// against that content box.
ChildWidth block_child_width(const Box& cb, float cw) {
  ChildWidth out { 0.0f, cb.margin };
  bool fills = false;
  if (cb.size.width) {
    out.width = clamp_size(*cb.size.width, cb.min.width, cb.max.width);
  } else if (cb.ratio && cb.size.height) {
    float h = clamp_size(*cb.size.height, cb.min.height, cb.max.height);
    out.width = clamp_size(through_ratio(*cb.ratio, Axis::Vertical, h), cb.min.width, cb.max.width);
  } else {
    float stretch = cw - cb.margin.left - cb.margin.right;
    out.width = clamp_size(stretch, cb.min.width, cb.max.width);
    fills = out.width == stretch;
  }
  out.width = std::max(out.width, cb.floor.width);
  if (!fills) {
    float free = cw - out.width - out.margin.left - out.margin.right;
    if (free < 0.0f) free = 0.0f;
    if (cb.margin_auto.left && cb.margin_auto.right) {
      out.margin.left = out.margin.right = free / 2;
    } else if (cb.margin_auto.left) {
      out.margin.left = free;
    } else if (cb.margin_auto.right) {
      out.margin.right = free;
    }
  }
  return out;
}

bool in_flow(const Style& s) { return s.display != Display::None && s.position != Position::Absolute; }

// The widest outer width of the in-flow children when each is sized under
// `constraint`: the min-content or max-content width of the content box.
float intrinsic_content_width(Context& ctx, uint32_t index, AvailableSpace constraint, AvailableSpace child_height) {
  float best = 0.0f;
  for (NodeId c : ctx.children(index)) {
    const Style& cs = ctx.style(c.index);
    if (!in_flow(cs)) continue;
    LayoutInput ci;
    ci.available = { constraint, child_height };
    float w = measure_node(ctx, c.index, ci, RequestedAxis::Horizontal).size.width;
    BoxSlot storage;
    const Box& cb = ctx.box_ref(c.index, {}, SizingMode::ContentSize, storage);
    best = std::max(best, w + cb.margin.left + cb.margin.right);
  }
  return best;
}

}  // namespace

LayoutOutput compute_block(Context& ctx, uint32_t index, const LayoutInput& in) {
  const Style& s = ctx.style(index);
  const bool perform = in.run_mode == RunMode::PerformLayout;
  Box b = ctx.box(index, in.parent_size, in.sizing_mode);
  Size<std::optional<float>> fixed = fixed_size(b, in.known);
  const bool size_only = !perform && !in.need_baseline && !in.margins_collapsible;
  // A height through the aspect ratio is at least the content's.
  const bool ratio_height = ratio_sets_height(b, s, in.known);

  if (size_only && fixed.width && ((fixed.height && !ratio_height) || in.axis == RequestedAxis::Horizontal)) {
    LayoutOutput out;
    out.size = { *fixed.width, fixed.height.value_or(0.0f) };
    return out;
  }

  AvailableSpace child_height = fixed.height ? AvailableSpace::definite(b.content_of_outer(Axis::Vertical, *fixed.height))
                                             : content_space(b, Axis::Vertical, in.available.height);
  float width = 0.0f;
  if (fixed.width) {
    width = *fixed.width;
  } else {
    AvailableSpace aw = in.available.width;
    float content_w = 0.0f;
    if (aw.is_definite()) {
      // fit-content: the max-content width, unless the space is narrower,
      // and never below the min-content width.
      float limit = content_space(b, Axis::Horizontal, aw).value();
      content_w = intrinsic_content_width(ctx, index, AvailableSpace::max_content(), child_height);
      if (content_w > limit) {
        float min_w = intrinsic_content_width(ctx, index, AvailableSpace::min_content(), child_height);
        content_w = std::max(min_w, limit);
      }
    } else {
      content_w = intrinsic_content_width(ctx, index, aw, child_height);
    }
    width = finish_size(b, Axis::Horizontal, content_w);
  }
  std::optional<float> height = fixed.height;
  if (!height && b.ratio) {
    height = std::max(clamp_size(through_ratio(*b.ratio, Axis::Horizontal, width), b.min.height, b.max.height),
                      b.floor.height);
  }
  if (size_only && in.axis == RequestedAxis::Horizontal) {
    LayoutOutput out;
    out.size = { width, height.value_or(0.0f) };
    return out;
  }

  const float inner_w = b.content_of_outer(Axis::Horizontal, width);
  const std::optional<float> inner_h =
      height ? std::optional<float>(b.content_of_outer(Axis::Vertical, *height)) : std::nullopt;
  if (height) child_height = AvailableSpace::definite(*inner_h);
  const Size<std::optional<float>> child_parent { inner_w, in.height_indefinite ? std::nullopt : inner_h };

  // Margins collapse through this box's top (and bottom) edge only when it
  // takes part in its parent's block flow, is no scroll container, does not
  // align its content itself, and has no padding or border on that edge;
  // through the bottom edge only when its height depends on its content
  // alone (auto, no minimum).
  const bool own_context = !in.margins_collapsible || is_scroll_container(s) || s.align_content.has_value();
  const bool collapse_top = !own_context && b.padding.top == 0.0f && b.border.top == 0.0f;
  const bool collapse_bottom = !own_context && !height && b.padding.bottom == 0.0f && b.border.bottom == 0.0f &&
                               b.gutter.height == 0.0f;

  const float content_left = b.border.left + b.padding.left;
  const float content_top = b.border.top + b.padding.top;
  CollapsibleMargins top_set = CollapsibleMargins::of(b.margin.top);
  bool top_open = collapse_top;
  CollapsibleMargins pending {};
  float cursor = 0.0f;
  std::optional<float> baseline;
  Size<float> extent {};
  bool any_child = false;
  std::vector<AbsoluteChild> absolute;
  std::vector<float> absolute_y;
  std::vector<uint32_t> placed;

  uint32_t order = 0;
  for (NodeId c : ctx.children(index)) {
    const uint32_t ci = c.index;
    const uint32_t child_order = order++;
    const Style& cs = ctx.style(ci);
    if (cs.display == Display::None) {
      if (perform) {
        hide_subtree(ctx, ci);
        ctx.node(ci).unrounded.order = child_order;
      }
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolute.push_back({ ci, child_order });
      absolute_y.push_back(top_open ? 0.0f : cursor + pending.resolve());
      continue;
    }
    BoxSlot storage;
    const Box& cb = ctx.box_ref(ci, child_parent, SizingMode::InherentSize, storage);
    ChildWidth cw = block_child_width(cb, inner_w);
    LayoutInput child_in;
    child_in.run_mode = in.run_mode;
    child_in.axis = RequestedAxis::Vertical;
    child_in.need_baseline = in.need_baseline && !baseline;
    child_in.margins_collapsible = true;
    child_in.known = { cw.width, std::nullopt };
    child_in.parent_size = child_parent;
    child_in.available = { AvailableSpace::definite(inner_w),
                           cb.size.height ? child_height : content_height_space(child_height) };
    LayoutOutput co = compute_node(ctx, ci, child_in);

    float y = 0.0f;
    if (top_open) {
      top_set = top_set.collapse(co.top_margin);
      if (co.collapses_through) {
        top_set = top_set.collapse(co.bottom_margin);
      } else {
        top_open = false;
        cursor = co.size.height;
        pending = co.bottom_margin;
      }
    } else {
      pending = pending.collapse(co.top_margin);
      y = cursor + pending.resolve();
      if (co.collapses_through) {
        pending = pending.collapse(co.bottom_margin);
      } else {
        cursor = y + co.size.height;
        pending = co.bottom_margin;
      }
    }
    Point<float> rel = relative_offset(cs, child_parent);
    Point<float> at { content_left + cw.margin.left + rel.x, content_top + y + rel.y };
    if (perform) {
      Rect<float> m = cw.margin;
      m.top = cb.margin.top;
      m.bottom = cb.margin.bottom;
      place_child(ctx, ci, child_order, at, m);
      if (s.align_content) placed.push_back(ci);
    }
    if (!baseline && co.baseline) baseline = content_top + y + *co.baseline;
    extend_content(extent, at, co.size);
    any_child = true;
  }

  LayoutOutput out;
  float content_h = 0.0f;
  CollapsibleMargins bottom_set = CollapsibleMargins::of(b.margin.bottom);
  if (top_open) {
    // Every child collapsed through: their margins joined the top margin.
    content_h = 0.0f;
  } else if (collapse_bottom) {
    content_h = cursor;
    // The last child's bottom margin collapses through only while the
    // content alone sets the height; a min or max height that changes it
    // ends the margin at the box's bottom edge.
    if (finish_size(b, Axis::Vertical, content_h) == std::max(content_h + b.inset.height, b.floor.height)) {
      bottom_set = bottom_set.collapse(pending);
    }
  } else {
    content_h = cursor + pending.resolve();
  }
  float final_h = height ? *height : finish_size(b, Axis::Vertical, content_h);
  if (height && ratio_height) final_h = std::max(final_h, ratio_content_floor(b, s, in.parent_size, content_h));
  if (s.align_content) {
    // The content moves as one piece within the content box.
    AlignContent mode = logical_alignment(*s.align_content, false);
    float shift = distribute(mode, b.content_of_outer(Axis::Vertical, final_h) - content_h, 1).leading;
    if (shift != 0.0f) {
      for (uint32_t ci : placed) ctx.node(ci).unrounded.location.y += shift;
      for (float& y : absolute_y) y += shift;
      if (baseline) *baseline += shift;
      if (any_child) extent.height += shift;
    }
  }
  out.size = { width, final_h };
  out.top_margin = top_set;
  out.bottom_margin = bottom_set;
  out.collapses_through = top_open && collapse_top && collapse_bottom && final_h == 0.0f;
  out.baseline = baseline;
  out.baseline_valid = perform || in.need_baseline;

  if (perform) {
    Size<float> content = extent;
    for (size_t i = 0; i < absolute.size(); ++i) {
      float y = content_top + absolute_y[i];
      layout_absolute_child(
          ctx, b, out.size, absolute[i], [&](uint32_t, Size<float>) { return Point<float> { content_left, y }; },
          content);
    }
    out.content_size = finish_content(b, out.size, content, any_child || !absolute.empty());
    write_own_layout(ctx, index, b, out.size, out.content_size);
  } else {
    out.content_size = finish_content(b, out.size, extent, any_child);
  }
  return out;
}

}  // namespace layout::detail
