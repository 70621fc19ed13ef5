#include "layout/detail/compute.h"

#include <algorithm>

#include "xstd/stack_guard.h"

namespace layout::detail {
namespace {

// Inputs that cannot change the result are dropped, so that equal problems
// share one cache entry: the parent's size when the style has no
// percentage that refers to it, the available space on an axis whose size is
// fixed, a min-content height constraint where it makes no difference, and
// content sizing for a style without sizes of its own.
SizingMode effective_mode(const Node& n, SizingMode mode) { return n.sizes_auto() ? SizingMode::InherentSize : mode; }

LayoutInput normalise(const Node& n, LayoutInput in) {
  if (!n.uses_parent_width()) in.parent_size.width.reset();
  if (!n.uses_parent_height()) in.parent_size.height.reset();
  in.sizing_mode = effective_mode(n, in.sizing_mode);
  if (in.known.width) in.available.width = AvailableSpace::definite(*in.known.width);
  if (in.known.height) {
    in.available.height = AvailableSpace::definite(*in.known.height);
  } else if (in.available.height.is_min_content() && n.height_ignores_constraint()) {
    in.available.height = AvailableSpace::max_content();
  }
  if (in.run_mode == RunMode::PerformLayout) {
    in.axis = RequestedAxis::Both;
    in.need_baseline = false;
  }
  return in;
}

// The key of the problem `normalise(n, in)` poses, read from `in` itself:
// copying the input first costs more than most lookups.
CacheKey key_of(const Node& n, const LayoutInput& in) {
  CacheKey k;
  uint32_t f = static_cast<uint32_t>(effective_mode(n, in.sizing_mode)) | (in.margins_collapsible ? 1u << 1 : 0u) |
               (in.height_indefinite ? 1u << 2 : 0u);
  if (in.known.width) {
    k.known_width = k.available_width = *in.known.width;
    f |= 1u << 7 | static_cast<uint32_t>(AvailableSpace::Kind::Definite) << 3;
  } else {
    k.available_width = in.available.width.value();
    f |= static_cast<uint32_t>(in.available.width.kind()) << 3;
  }
  if (in.known.height) {
    k.known_height = k.available_height = *in.known.height;
    f |= 1u << 8 | static_cast<uint32_t>(AvailableSpace::Kind::Definite) << 5;
  } else if (in.available.height.is_min_content() && n.height_ignores_constraint()) {
    f |= static_cast<uint32_t>(AvailableSpace::Kind::MaxContent) << 5;
  } else {
    k.available_height = in.available.height.value();
    f |= static_cast<uint32_t>(in.available.height.kind()) << 5;
  }
  if (n.uses_parent_width() && in.parent_size.width) {
    k.parent_width = *in.parent_size.width;
    f |= 1u << 9;
  }
  if (n.uses_parent_height() && in.parent_size.height) {
    k.parent_height = *in.parent_size.height;
    f |= 1u << 10;
  }
  k.flags = f;
  return k;
}

// What a lookup asks besides the problem: which axes, and the baseline.
struct Question {
  bool perform;
  RequestedAxis axis;
  bool need_baseline;
};

Question question_of(const LayoutInput& in) {
  const bool perform = in.run_mode == RunMode::PerformLayout;
  return { perform, perform ? RequestedAxis::Both : in.axis, !perform && in.need_baseline };
}

bool serves(const CacheEntry& e, const CacheKey& key, Question q) {
  if (!(e.key == key)) return false;
  if (q.need_baseline && !e.output.baseline_valid) return false;
  return e.axis == RequestedAxis::Both || e.axis == q.axis;
}

const LayoutOutput* lookup(const NodeCache* cache, const CacheKey& key, Question q) {
  if (!cache) return nullptr;
  // A final layout also answers a size question about the same problem.
  if (cache->final_layout && serves(*cache->final_layout, key, q)) return &cache->final_layout->output;
  if (q.perform) return nullptr;
  for (uint8_t i = 0; i < cache->size_count; ++i) {
    if (serves(cache->sizes[i], key, q)) return &cache->sizes[i].output;
  }
  return nullptr;
}

// Where to keep a new result: the final layout, the entry of the same
// problem, a free slot or the oldest.
CacheEntry& slot_for(std::unique_ptr<NodeCache>& slot, const CacheKey& key, RunMode mode) {
  if (!slot) slot = std::make_unique<NodeCache>();
  NodeCache& cache = *slot;
  if (mode == RunMode::PerformLayout) {
    if (!cache.final_layout) cache.final_layout.emplace();
    return *cache.final_layout;
  }
  for (uint8_t i = 0; i < cache.size_count; ++i) {
    if (cache.sizes[i].key == key) return cache.sizes[i];
  }
  uint8_t index;
  if (cache.size_count < NodeCache::kSlots) {
    index = cache.size_count++;
  } else {
    index = cache.next_slot;
    cache.next_slot = static_cast<uint8_t>((cache.next_slot + 1) % NodeCache::kSlots);
  }
  return cache.sizes[index];
}

LayoutOutput compute_by_mode(Context& ctx, uint32_t index, const LayoutInput& in) {
  const Node& n = ctx.node(index);
  const Style& style = ctx.style(index);
  if (style.display == Display::None) {
    if (in.run_mode == RunMode::PerformLayout) hide_subtree(ctx, index);
    LayoutOutput out;
    out.baseline_valid = true;
    return out;
  }
  if (n.measured || (n.children.empty() && style.display != Display::Grid)) return compute_leaf(ctx, index, in);
  if (style.display == Display::Flex) return compute_flex(ctx, index, in);
  if (style.display == Display::Grid) return compute_grid(ctx, index, in);
  if (style.display == Display::Table) return compute_table(ctx, index, in);
  return compute_block(ctx, index, in);
}

// NOTE: results are built in place (no assignment of a finished result)
// wherever the language allows: a copy right after a result was written
// field by field stalls on its way through the store buffer.
LayoutOutput compute_uncached(Context& ctx, uint32_t index, const LayoutInput& in) {
  LayoutOutput out = compute_by_mode(ctx, index, in);
  // A scroll container's baseline comes from its content at the initial
  // scroll position, but stays within its border box.
  if (out.baseline && is_scroll_container(ctx.style(index))) {
    out.baseline = std::clamp(*out.baseline, 0.0f, out.size.height);
  }
  return out;
}

LayoutOutput compute_on_new_stack(Context& ctx, uint32_t index, const LayoutInput& in) {
  LayoutOutput out;
  auto call = [&] { out = compute_uncached(ctx, index, in); };
  xstd::run_on_new_stack(call);
  return out;
}

}  // namespace

LayoutOutput compute_node(Context& ctx, uint32_t index, const LayoutInput& input) {
  Node& n = ctx.node(index);
  // A box without children or content is sized from its style in fewer
  // steps than a cache lookup takes, and recurses into nothing: it keeps no
  // cache.
  if (n.children.empty() && !n.measured && !n.is_grid()) {
    ++ctx.tree.computations;
    if (ctx.style(index).display == Display::None) return compute_uncached(ctx, index, normalise(n, input));
    return compute_empty_leaf(ctx, index, input);
  }
  CacheKey key = key_of(n, input);
  // Answers that keep words whole are others than the usual ones.
  if (ctx.whole_words) key.flags |= 1u << 11;
  if (const LayoutOutput* hit = lookup(n.cache_filled ? ctx.tree.caches[index].get() : nullptr, key, question_of(input))) {
    return *hit;
  }
  const LayoutInput in = normalise(n, input);
  ++ctx.tree.computations;
  LayoutOutput out = xstd::stack_is_low() ? compute_on_new_stack(ctx, index, in) : compute_uncached(ctx, index, in);
  ctx.node(index).cache_filled = true;
  CacheEntry& entry = slot_for(ctx.tree.caches[index], key, in.run_mode);
  entry.key = key;
  entry.axis = in.axis;
  entry.output = out;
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
    forget_final_layout(ctx.tree, i);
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
                           xstd::FunctionRef<Point<float>(uint32_t, Size<float>)> static_position, Size<float>& content) {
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
    known.width = std::max(clamp_size(w, b.min.width, b.max.width), b.floor.width);
    // The ratio gives the height before the vertical insets could.
    known = fixed_size(b, known);
  }
  if (!known.height && top && bottom) {
    float h = cb.height - *top - *bottom - b.margin_sum(Axis::Vertical);
    known.height = std::max(clamp_size(h, b.min.height, b.max.height), b.floor.height);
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
