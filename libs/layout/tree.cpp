#include "layout/tree.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "layout/detail/compute.h"
#include "layout/detail/node.h"
#include "xstd/stack_guard.h"
#include "xstd/panic.h"

namespace layout {

using detail::kNoNode;
using detail::Node;

struct LayoutTree::Storage {
  detail::TreeData data;
};

namespace {

bool sizes_auto(const Style& s) {
  auto none = [](const Size<Dimension>& d) { return d.width.is_auto() && d.height.is_auto(); };
  return none(s.size) && none(s.min_size) && none(s.max_size) && !s.aspect_ratio;
}

bool refers_to_parent_width(const Style& s) {
  auto dim = [](const Dimension& d) { return d.is_percent(); };
  auto lp = [](const LengthPercentage& l) { return l.is_percent(); };
  return dim(s.size.width) || dim(s.min_size.width) || dim(s.max_size.width) || dim(s.margin.left) ||
         dim(s.margin.right) || dim(s.margin.top) || dim(s.margin.bottom) || lp(s.padding.left) ||
         lp(s.padding.right) || lp(s.padding.top) || lp(s.padding.bottom) || lp(s.border.left) ||
         lp(s.border.right) || lp(s.border.top) || lp(s.border.bottom);
}

bool refers_to_parent_height(const Style& s) {
  return s.size.height.is_percent() || s.min_size.height.is_percent() || s.max_size.height.is_percent();
}

template <class S>
void set_node_style(detail::TreeData& d, uint32_t index, S&& style) {
  Node& n = d.nodes[index];
  n.uses_parent_width = refers_to_parent_width(style);
  n.uses_parent_height = refers_to_parent_height(style);
  n.sizes_auto = sizes_auto(style);
  n.is_grid = style.display == Display::Grid;
  n.box_cached = false;
  d.styles[index] = std::forward<S>(style);
}

std::string describe(NodeId id) { return fmt::format("{}v{}", id.index, id.version); }

xstd::Error invalid(NodeId id) { return xstd::error(fmt::format("layout: no node {}", describe(id))); }

// Rounds half away from zero, as std::round does, without a library call
// (a layout rounds six edges of every box).
float round_edge(float v) {
  // From 2^23 on every float is a whole number.
  if (!(std::fabs(v) < 8388608.0f)) return v;
  float t = static_cast<float>(static_cast<int32_t>(v));
  float d = v - t;
  if (d >= 0.5f) return t + 1.0f;
  if (d <= -0.5f) return t - 1.0f;
  return t;
}

}  // namespace

LayoutTree::LayoutTree() : m_storage(std::make_unique<Storage>()) {}
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

namespace {

bool live(const detail::TreeData& d, NodeId id) {
  return id.index < d.nodes.size() && d.nodes[id.index].alive && d.nodes[id.index].version == id.version;
}

const Node& checked(const detail::TreeData& d, NodeId id) {
  if (!live(d, id)) xstd::panic("layout: stale or unknown node id");
  return d.nodes[id.index];
}

void mark_dirty_from(detail::TreeData& d, uint32_t index) {
  while (index != kNoNode) {
    Node& n = d.nodes[index];
    n.clear_cache();
    index = n.parent;
  }
}

// Marks for a child seen earlier in the list being checked, by the parent
// it had (none, or the node getting the list).
constexpr uint32_t kSeenWithoutParent = kNoNode - 1;
constexpr uint32_t kSeenAsOwnChild = kNoNode - 2;

// Checks a child list for `node` (kNoNode for a node not made yet): live
// ids, no other parent, no duplicates, no cycle. Linear in the list's length.
xstd::Result<void> check_children(detail::TreeData& d, std::span<const NodeId> children, uint32_t node) {
  // The only ancestor of `node` without a parent is its root; any other
  // ancestor is refused for having a parent, so a cycle means the node or
  // its root.
  uint32_t root = node;
  while (root != kNoNode && d.nodes[root].parent != kNoNode) root = d.nodes[root].parent;
  auto unmark = [&](size_t count) {
    for (size_t j = 0; j < count; ++j) {
      uint32_t& p = d.nodes[children[j].index].parent;
      p = p == kSeenAsOwnChild ? node : kNoNode;
    }
  };
  for (size_t i = 0; i < children.size(); ++i) {
    NodeId c = children[i];
    if (!live(d, c)) {
      unmark(i);
      return invalid(c);
    }
    uint32_t& p = d.nodes[c.index].parent;
    std::optional<std::string> failure;
    if (p == kSeenWithoutParent || p == kSeenAsOwnChild) {
      failure = fmt::format("layout: node {} appears twice in a child list", describe(c));
    } else if (p != kNoNode && p != node) {
      failure = fmt::format("layout: node {} already has a parent", describe(c));
    } else if (node != kNoNode && (c.index == node || c.index == root)) {
      failure = fmt::format("layout: making {} a child of {} would form a cycle", describe(c),
                            describe(NodeId { node, d.nodes[node].version }));
    }
    if (failure) {
      unmark(i);
      return xstd::error(*failure);
    }
    p = p == kNoNode ? kSeenWithoutParent : kSeenAsOwnChild;
  }
  unmark(children.size());
  return xstd::ok();
}

}  // namespace

bool LayoutTree::contains(NodeId node) const { return live(m_storage->data, node); }
size_t LayoutTree::node_count() const { return m_storage->data.live; }
const Style& LayoutTree::style(NodeId node) const {
  const detail::TreeData& d = m_storage->data;
  checked(d, node);
  return d.styles[node.index];
}
std::span<const NodeId> LayoutTree::children(NodeId node) const { return checked(m_storage->data, node).children; }
bool LayoutTree::is_measured(NodeId node) const { return checked(m_storage->data, node).measured; }
uint64_t LayoutTree::measure_calls() const { return m_storage->data.measure_calls; }
uint64_t LayoutTree::node_computations() const { return m_storage->data.computations; }

std::optional<NodeId> LayoutTree::parent(NodeId node) const {
  const detail::TreeData& d = m_storage->data;
  uint32_t p = checked(d, node).parent;
  if (p == kNoNode) return std::nullopt;
  return NodeId { p, d.nodes[p].version };
}

const Layout& LayoutTree::layout(NodeId node) const {
  const detail::TreeData& d = m_storage->data;
  const Node& n = checked(d, node);
  return m_rounding ? d.rounded[node.index] : n.unrounded;
}

const Layout& LayoutTree::unrounded_layout(NodeId node) const { return checked(m_storage->data, node).unrounded; }

xstd::Result<NodeId> LayoutTree::new_leaf(Style style) { return new_with_children(std::move(style), {}); }

xstd::Result<NodeId> LayoutTree::new_measured_leaf(Style style) {
  NodeId id = TRY(new_leaf(std::move(style)));
  m_storage->data.nodes[id.index].measured = true;
  return id;
}

xstd::Result<NodeId> LayoutTree::new_with_children(Style style, std::span<const NodeId> children) {
  Style valid = TRY(validate_style(std::move(style)));
  // The children are checked before a slot is taken, so a refusal leaves
  // the tree as it was.
  TRY(check_children(m_storage->data, children, kNoNode));
  return insert(std::move(valid), children);
}

NodeId LayoutTree::new_leaf(const CheckedStyle& style) { return insert(style.style(), {}); }

// Takes a slot for a node of a checked style and checked children.
template <class S>
NodeId LayoutTree::insert(S&& valid, std::span<const NodeId> children) {
  detail::TreeData& d = m_storage->data;
  uint32_t index;
  if (!d.free_slots.empty()) {
    index = d.free_slots.back();
    d.free_slots.pop_back();
  } else {
    index = static_cast<uint32_t>(d.nodes.size());
    d.nodes.emplace_back();
    d.styles.emplace_back();
    d.rounded.emplace_back();
    d.boxes.emplace_back();
  }
  d.touched = std::max(d.touched, index + 1);
  Node& n = d.nodes[index];
  n.reset();
  n.alive = true;
  set_node_style(d, index, std::forward<S>(valid));
  d.rounded[index] = {};
  n.children.assign(children.begin(), children.end());
  for (NodeId c : children) d.nodes[c.index].parent = index;
  ++d.live;
  return NodeId { index, n.version };
}

xstd::Result<void> LayoutTree::set_style(NodeId node, Style style) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  Style valid = TRY(validate_style(std::move(style)));
  set_node_style(d, node.index, std::move(valid));
  mark_dirty_from(d, node.index);
  return xstd::ok();
}

xstd::Result<void> LayoutTree::set_children(NodeId node, std::span<const NodeId> children) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  TRY(check_children(d, children, node.index));
  Node& n = d.nodes[node.index];
  for (NodeId old : n.children) d.nodes[old.index].parent = kNoNode;
  n.children.assign(children.begin(), children.end());
  for (NodeId c : children) d.nodes[c.index].parent = node.index;
  mark_dirty_from(d, node.index);
  return xstd::ok();
}

xstd::Result<void> LayoutTree::add_child(NodeId node, NodeId child) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  std::vector<NodeId> list = d.nodes[node.index].children;
  list.push_back(child);
  return set_children(node, list);
}

xstd::Result<void> LayoutTree::set_measured(NodeId node, bool measured) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  d.nodes[node.index].measured = measured;
  mark_dirty_from(d, node.index);
  return xstd::ok();
}

xstd::Result<void> LayoutTree::remove(NodeId node) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  Node& n = d.nodes[node.index];
  if (n.parent != kNoNode) {
    Node& p = d.nodes[n.parent];
    std::erase(p.children, node);
    mark_dirty_from(d, n.parent);
  }
  for (NodeId c : n.children) d.nodes[c.index].parent = kNoNode;
  n.reset();
  ++n.version;
  d.free_slots.push_back(node.index);
  --d.live;
  return xstd::ok();
}

void LayoutTree::clear() {
  detail::TreeData& d = m_storage->data;
  d.free_slots.clear();
  // NOTE: slots are kept and reused lowest first; their versions move on,
  // so every earlier id is stale. Only the slots used since the last clear
  // need the walk: a frame that used few of a large tree's slots (cached
  // views) pays for those few.
  for (size_t i = d.touched; i-- > 0;) {
    Node& n = d.nodes[i];
    if (!n.alive) continue;  // freed nodes were reset then
    ++n.version;
    n.reset();
  }
  for (size_t i = d.nodes.size(); i-- > 0;) d.free_slots.push_back(static_cast<uint32_t>(i));
  d.touched = 0;
  d.live = 0;
}

xstd::Result<void> LayoutTree::mark_dirty(NodeId node) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  mark_dirty_from(d, node.index);
  return xstd::ok();
}

namespace {

void round_subtree(detail::TreeData& d, uint32_t root, Point<float> parent_abs) {
  struct Entry {
    uint32_t node;
    Point<float> parent;
  };
  std::vector<Entry> stack { { root, parent_abs } };
  while (!stack.empty()) {
    Entry e = stack.back();
    stack.pop_back();
    Node& n = d.nodes[e.node];
    const Layout& u = n.unrounded;
    Layout& r = d.rounded[e.node];
    float x = e.parent.x + u.location.x;
    float y = e.parent.y + u.location.y;
    float rx = round_edge(x);
    float ry = round_edge(y);
    float right = x + u.size.width;
    float bottom = y + u.size.height;
    r.order = u.order;
    r.location = { rx - round_edge(e.parent.x), ry - round_edge(e.parent.y) };
    r.size = { round_edge(right) - rx, round_edge(bottom) - ry };
    r.content_size = { round_edge(x + u.content_size.width) - rx, round_edge(y + u.content_size.height) - ry };
    r.border = { round_edge(x + u.border.left) - rx, round_edge(right) - round_edge(right - u.border.right),
                 round_edge(y + u.border.top) - ry, round_edge(bottom) - round_edge(bottom - u.border.bottom) };
    float inner_right = right - u.border.right - u.scrollbar_size.width;
    float inner_bottom = bottom - u.border.bottom - u.scrollbar_size.height;
    r.scrollbar_size = { round_edge(right - u.border.right) - round_edge(inner_right),
                         round_edge(bottom - u.border.bottom) - round_edge(inner_bottom) };
    r.padding = { round_edge(x + u.border.left + u.padding.left) - round_edge(x + u.border.left),
                  round_edge(inner_right) - round_edge(inner_right - u.padding.right),
                  round_edge(y + u.border.top + u.padding.top) - round_edge(y + u.border.top),
                  round_edge(inner_bottom) - round_edge(inner_bottom - u.padding.bottom) };
    r.margin = { rx - round_edge(x - u.margin.left), round_edge(right + u.margin.right) - round_edge(right),
                 ry - round_edge(y - u.margin.top), round_edge(bottom + u.margin.bottom) - round_edge(bottom) };
    for (NodeId c : n.children) stack.push_back({ c.index, { x, y } });
  }
}

bool bad_space(AvailableSpace s) { return s.is_definite() && !std::isfinite(s.value()); }

}  // namespace

xstd::Result<void> LayoutTree::compute_layout(NodeId root, Size<AvailableSpace> space, MeasureCallback measure) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, root)) return invalid(root);
  if (bad_space(space.width) || bad_space(space.height)) {
    return xstd::error("layout: the available space must be a finite length or a content constraint");
  }
  for (AvailableSpace* s : { &space.width, &space.height }) {
    if (s->is_definite() && s->value() < 0.0f) *s = AvailableSpace::definite(0.0f);
  }
  // Ancestors' final layouts included this subtree's old layout.
  Point<float> parent_abs {};
  for (uint32_t a = d.nodes[root.index].parent; a != kNoNode; a = d.nodes[a].parent) {
    d.nodes[a].forget_final_layout();
    parent_abs.x += d.nodes[a].unrounded.location.x;
    parent_abs.y += d.nodes[a].unrounded.location.y;
  }

  detail::Context ctx { d, measure };
  const Style& s = d.styles[root.index];
  Size<std::optional<float>> cb { space.width.as_definite(), space.height.as_definite() };
  detail::Box b = detail::resolve_box(s, cb, detail::SizingMode::InherentSize);
  // The root is a block-level box of a containing block the size of the
  // space: an auto width fills a definite space.
  Size<std::optional<float>> known = detail::fixed_size(b, {});
  if (!known.width && space.width.is_definite()) {
    float w = detail::clamp_size(space.width.value() - b.margin_sum(Axis::Horizontal), b.min.width, b.max.width);
    known.width = std::max(w, b.inset.width);
    known = detail::fixed_size(b, known);
  }
  detail::LayoutInput in;
  in.run_mode = detail::RunMode::PerformLayout;
  in.known = known;
  in.parent_size = cb;
  in.available = space;
  detail::LayoutOutput out;
  xstd::with_enough_stack([&] { out = detail::compute_node(ctx, root.index, in); });

  Rect<float> m = b.margin;
  if (space.width.is_definite() && (b.margin_auto.left || b.margin_auto.right)) {
    float free = std::max(0.0f, space.width.value() - out.size.width - m.left - m.right);
    if (b.margin_auto.left && b.margin_auto.right) {
      m.left = m.right = free / 2;
    } else if (b.margin_auto.left) {
      m.left = free;
    } else {
      m.right = free;
    }
  }
  if (s.display == Display::None) m = {};
  detail::place_child(ctx, root.index, d.nodes[root.index].unrounded.order, { m.left, m.top }, m);
  round_subtree(d, root.index, parent_abs);
  return xstd::ok();
}

}  // namespace layout
