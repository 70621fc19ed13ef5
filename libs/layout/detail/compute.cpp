#include "layout/detail/compute.h"

#include "xstd/stack_guard.h"

namespace layout::detail {
namespace {

// Inputs that cannot change the result are dropped, so that equal problems
// share one cache entry: the parent's size when the style has no
// percentage that refers to it, the available space on an axis whose size is
// fixed.
LayoutInput normalise(const Node& n, LayoutInput in) {
  if (!n.uses_parent_size) in.parent_size = {};
  if (in.known.width) in.available.width = AvailableSpace::definite(*in.known.width);
  if (in.known.height) in.available.height = AvailableSpace::definite(*in.known.height);
  if (in.run_mode == RunMode::PerformLayout) {
    in.axis = RequestedAxis::Both;
    in.need_baseline = false;
  }
  return in;
}

bool same_problem(const LayoutInput& a, const LayoutInput& b) {
  return a.sizing_mode == b.sizing_mode && a.margins_collapsible == b.margins_collapsible && a.known == b.known &&
         a.parent_size == b.parent_size && a.available == b.available;
}

bool serves(const CacheEntry& e, const LayoutInput& in) {
  if (!same_problem(e.key, in)) return false;
  if (in.need_baseline && !e.output.baseline_valid) return false;
  return e.key.axis == RequestedAxis::Both || e.key.axis == in.axis;
}

const LayoutOutput* lookup(const NodeCache& cache, const LayoutInput& in) {
  // A final layout also answers a size question about the same problem.
  if (cache.final_layout && serves(*cache.final_layout, in)) return &cache.final_layout->output;
  if (in.run_mode == RunMode::PerformLayout) return nullptr;
  for (uint8_t i = 0; i < cache.size_count; ++i) {
    if (serves(cache.sizes[i], in)) return &cache.sizes[i].output;
  }
  return nullptr;
}

void store(NodeCache& cache, const LayoutInput& in, const LayoutOutput& out) {
  if (in.run_mode == RunMode::PerformLayout) {
    cache.final_layout = CacheEntry { in, out };
    return;
  }
  for (uint8_t i = 0; i < cache.size_count; ++i) {
    if (same_problem(cache.sizes[i].key, in)) {
      cache.sizes[i] = CacheEntry { in, out };
      return;
    }
  }
  uint8_t slot;
  if (cache.size_count < NodeCache::kSlots) {
    slot = cache.size_count++;
  } else {
    slot = cache.next_slot;
    cache.next_slot = static_cast<uint8_t>((cache.next_slot + 1) % NodeCache::kSlots);
  }
  cache.sizes[slot] = CacheEntry { in, out };
}

LayoutOutput compute_uncached(Context& ctx, uint32_t index, const LayoutInput& in) {
  Node& n = ctx.node(index);
  if (n.style.display == Display::None) {
    if (in.run_mode == RunMode::PerformLayout) hide_subtree(ctx, index);
    LayoutOutput out;
    out.baseline_valid = true;
    return out;
  }
  if (n.measured || (n.children.empty() && n.style.display != Display::Grid)) return compute_leaf(ctx, index, in);
  switch (n.style.display) {
    case Display::Flex:
      return compute_flex(ctx, index, in);
    case Display::Grid:
      return compute_grid(ctx, index, in);
    default:
      return compute_block(ctx, index, in);
  }
}

}  // namespace

LayoutOutput compute_node(Context& ctx, uint32_t index, const LayoutInput& input) {
  Node& n = ctx.node(index);
  LayoutInput in = normalise(n, input);
  if (const LayoutOutput* hit = lookup(n.cache, in)) return *hit;
  ++ctx.tree.computations;
  LayoutOutput out;
  xstd::with_enough_stack([&] { out = compute_uncached(ctx, index, in); });
  store(ctx.node(index).cache, in, out);
  return out;
}

LayoutOutput measure_node(Context& ctx, uint32_t node, LayoutInput input, RequestedAxis axis) {
  input.run_mode = RunMode::ComputeSize;
  input.axis = axis;
  return compute_node(ctx, node, input);
}

void hide_subtree(Context& ctx, uint32_t node) {
  std::vector<uint32_t> stack { node };
  while (!stack.empty()) {
    uint32_t i = stack.back();
    stack.pop_back();
    Node& n = ctx.node(i);
    uint32_t order = n.unrounded.order;
    n.unrounded = Layout {};
    n.unrounded.order = order;
    n.cache.final_layout.reset();
    uint32_t child_order = 0;
    for (NodeId c : n.children) {
      ctx.node(c.index).unrounded.order = child_order++;
      stack.push_back(c.index);
    }
  }
}

void write_own_layout(Context& ctx, uint32_t node, const Box& box, Size<float> size, Size<float> content_size) {
  Layout& l = ctx.node(node).unrounded;
  l.size = size;
  l.content_size = content_size;
  l.padding = box.padding;
  l.border = box.border;
  l.scrollbar_size = box.gutter;
}

void place_child(Context& ctx, uint32_t child, uint32_t order, Point<float> location, Rect<float> margin) {
  Layout& l = ctx.node(child).unrounded;
  l.order = order;
  l.location = location;
  l.margin = margin;
}

Point<float> relative_offset(const Style& s, Size<std::optional<float>> cb) {
  Point<float> p;
  if (s.position != Position::Relative) return p;
  if (auto l = s.inset.left.resolve(cb.width)) {
    p.x = *l;
  } else if (auto r = s.inset.right.resolve(cb.width)) {
    p.x = -*r;
  }
  if (auto t = s.inset.top.resolve(cb.height)) {
    p.y = *t;
  } else if (auto b = s.inset.bottom.resolve(cb.height)) {
    p.y = -*b;
  }
  return p;
}

void layout_absolute_child(Context& ctx, const Box& parent, Size<float> parent_size, const AbsoluteChild& child,
                           FunctionRef<Point<float>(uint32_t, Size<float>)> static_position, Size<float>& content) {
  const Style& s = ctx.style(child.node);
  Point<float> origin = child.cb_origin.value_or(Point<float> { parent.border.left, parent.border.top });
  Size<float> cb = child.cb_size.value_or(Size<float> {
      std::max(0.0f, parent_size.width - parent.border.left - parent.border.right - parent.gutter.width),
      std::max(0.0f, parent_size.height - parent.border.top - parent.border.bottom - parent.gutter.height) });
  Size<std::optional<float>> cbo { cb.width, cb.height };
  Box b = resolve_box(s, cbo, SizingMode::InherentSize);
  std::optional<float> left = s.inset.left.resolve(cb.width);
  std::optional<float> right = s.inset.right.resolve(cb.width);
  std::optional<float> top = s.inset.top.resolve(cb.height);
  std::optional<float> bottom = s.inset.bottom.resolve(cb.height);

  Size<std::optional<float>> known = fixed_size(b, {});
  if (!known.width && left && right) {
    float w = cb.width - *left - *right - b.margin_sum(Axis::Horizontal);
    known.width = std::max(clamp_size(w, b.min.width, b.max.width), b.inset.width);
  }
  if (!known.height && top && bottom) {
    float h = cb.height - *top - *bottom - b.margin_sum(Axis::Vertical);
    known.height = std::max(clamp_size(h, b.min.height, b.max.height), b.inset.height);
  }
  known = fixed_size(b, known);
  Size<AvailableSpace> avail { AvailableSpace::definite(std::max(0.0f, cb.width - left.value_or(0) - right.value_or(0))),
                               AvailableSpace::definite(std::max(0.0f, cb.height - top.value_or(0) - bottom.value_or(0))) };
  if (!known.width || !known.height) {
    LayoutInput in;
    in.known = known;
    in.parent_size = cbo;
    in.available = avail;
    LayoutOutput m = measure_node(ctx, child.node, in, RequestedAxis::Both);
    if (!known.width) known.width = m.size.width;
    if (!known.height) known.height = m.size.height;
  }
  Size<float> size { *known.width, *known.height };
  LayoutInput in;
  in.run_mode = RunMode::PerformLayout;
  in.known = { size.width, size.height };
  in.parent_size = cbo;
  in.available = { AvailableSpace::definite(cb.width), AvailableSpace::definite(cb.height) };
  compute_node(ctx, child.node, in);

  Rect<float> m = b.margin;
  if (left && right) {
    float free = cb.width - *left - *right - size.width - m.left - m.right;
    if (b.margin_auto.left && b.margin_auto.right) {
      if (free >= 0) {
        m.left = m.right = free / 2;
      } else {
        m.right = free;
      }
    } else if (b.margin_auto.left) {
      m.left = free;
    } else if (b.margin_auto.right) {
      m.right = free;
    }
  }
  if (top && bottom) {
    float free = cb.height - *top - *bottom - size.height - m.top - m.bottom;
    if (b.margin_auto.top && b.margin_auto.bottom) {
      m.top = m.bottom = free / 2;
    } else if (b.margin_auto.top) {
      m.top = free;
    } else if (b.margin_auto.bottom) {
      m.bottom = free;
    }
  }
  std::optional<Point<float>> stat;
  auto static_at = [&] {
    if (!stat) stat = static_position(child.node, { size.width + m.left + m.right, size.height + m.top + m.bottom });
    return *stat;
  };
  Point<float> at;
  if (left) {
    at.x = origin.x + *left + m.left;
  } else if (right) {
    at.x = origin.x + cb.width - *right - m.right - size.width;
  } else {
    at.x = static_at().x + m.left;
  }
  if (top) {
    at.y = origin.y + *top + m.top;
  } else if (bottom) {
    at.y = origin.y + cb.height - *bottom - m.bottom - size.height;
  } else {
    at.y = static_at().y + m.top;
  }
  place_child(ctx, child.node, child.order, at, m);
  extend_content(content, at, size);
}

}  // namespace layout::detail
