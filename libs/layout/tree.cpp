#include "layout/tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "layout/detail/compute.h"
#include "layout/detail/node.h"
#include "layout/detail/style_facts.h"
#include "xstd/stack_guard.h"
#include "xstd/panic.h"

namespace layout {

using detail::kNoNode;
using detail::Node;

struct LayoutTree::Storage {
  detail::TreeData data;
};

namespace {

template <class S>
void set_node_style(detail::TreeData& d, uint32_t index, S&& style, const detail::StyleFacts& facts) {
  Node& n = d.nodes[index];
  n.facts = Node::pack_facts(facts, false);
  n.from_checked = false;
  n.held_facts = 0;
  d.styles[index] = std::forward<S>(style);
}

std::string describe(NodeId id) { return fmt::format("{}v{}", id.index, id.version); }

xstd::Error invalid(NodeId id) { return xstd::error(fmt::format("layout: no node {}", describe(id))); }

// Rounds half away from zero, as std::round does, without a library call
// (a layout rounds six edges of every box).
// The half steps are added without branches: an edge's fraction is as
// likely below a half as above, which no branch predictor learns.
float round_edge(float v) {
  // From 2^23 on every float is a whole number.
  if (!(std::fabs(v) < 8388608.0f)) return v;
  const float t = static_cast<float>(static_cast<int32_t>(v));
  const float d = v - t;
  return t + static_cast<float>(d >= 0.5f) - static_cast<float>(d <= -0.5f);
}

}  // namespace

LayoutTree::LayoutTree() : m_storage(std::make_unique<Storage>()) {}
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

namespace {

bool live(const detail::TreeData& d, NodeId id) {
  if (id.index >= d.nodes.size()) return false;
  const Node& n = d.nodes[id.index];
  return n.alive && n.born == d.epoch && n.version == id.version;
}

const Node& checked(const detail::TreeData& d, NodeId id) {
  if (!live(d, id)) xstd::panic("layout: stale or unknown node id");
  return d.nodes[id.index];
}

void mark_dirty_from(detail::TreeData& d, uint32_t index) {
  while (index != kNoNode) {
    detail::clear_cache(d, index);
    index = d.nodes[index].parent;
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

const Layout& LayoutTree::layout(NodeId node, std::optional<NodeId>& parent) const {
  const detail::TreeData& d = m_storage->data;
  const Node& n = checked(d, node);
  parent.reset();
  if (n.parent != kNoNode) parent = NodeId { n.parent, d.nodes[n.parent].version };
  return m_rounding ? d.rounded[node.index] : n.unrounded;
}

const Layout* LayoutTree::find_layout(NodeId node, std::optional<NodeId>& parent) const {
  const detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return nullptr;
  const Node& n = d.nodes[node.index];
  parent.reset();
  if (n.parent != kNoNode) parent = NodeId { n.parent, d.nodes[n.parent].version };
  return m_rounding ? &d.rounded[node.index] : &n.unrounded;
}

xstd::Result<NodeId> LayoutTree::new_leaf(Style style) { return new_with_children(std::move(style), {}); }

xstd::Result<NodeId> LayoutTree::new_measured_leaf(Style style) {
  NodeId id = TRY(new_leaf(std::move(style)));
  m_storage->data.nodes[id.index].measured = true;
  return id;
}

namespace {

// The slot `take_slot` hands out next.
uint32_t next_slot(const detail::TreeData& d) { return d.free_slots.empty() ? d.touched : d.free_slots.back(); }

// `check_children` for a node about to take slot `index`, in one pass that
// also makes it the children's parent. A free slot is nobody's parent and
// cannot be a live child, so a child whose parent is already `index` was
// seen earlier in the list, and no cycle can form. On a refusal the list is
// left as it was.
xstd::Result<void> adopt_children(detail::TreeData& d, std::span<const NodeId> children, uint32_t index) {
  auto undo = [&](size_t count) {
    for (size_t j = 0; j < count; ++j) d.nodes[children[j].index].parent = kNoNode;
  };
  for (size_t i = 0; i < children.size(); ++i) {
    NodeId c = children[i];
    if (!live(d, c)) {
      undo(i);
      return invalid(c);
    }
    uint32_t& p = d.nodes[c.index].parent;
    if (p != kNoNode) {
      const bool twice = p == index;
      undo(i);
      if (twice) return xstd::error(fmt::format("layout: node {} appears twice in a child list", describe(c)));
      return xstd::error(fmt::format("layout: node {} already has a parent", describe(c)));
    }
    p = index;
  }
  return xstd::ok();
}

}  // namespace

xstd::Result<NodeId> LayoutTree::new_with_children(Style style, std::span<const NodeId> children) {
  TRY(detail::validate_in_place(style));
  // The children are checked before a slot is taken, so a refusal leaves
  // the tree as it was.
  detail::TreeData& d = m_storage->data;
  const uint32_t index = next_slot(d);
  TRY(adopt_children(d, children, index));
  detail::StyleFacts facts = detail::facts_of(style);
  NodeId id = insert(std::move(style), children, facts, true);
  if (id.index != index) xstd::panic("layout: a new node took another slot than its children were given");
  return id;
}

namespace {

// Grows the slot arrays by one free slot.
[[gnu::noinline]] void grow_slots(detail::TreeData& d) {
  d.nodes.emplace_back();
  d.caches.emplace_back();
  d.styles.emplace_back();
  d.rounded.emplace_back();
  d.boxes.emplace_back();
  d.prepared.emplace_back();
}

// Takes a slot for a new node and makes it a fresh live node, without a
// style or children yet.
inline uint32_t take_slot(detail::TreeData& d) {
  uint32_t index;
  if (!d.free_slots.empty()) {
    index = d.free_slots.back();
    d.free_slots.pop_back();
    d.touched = std::max(d.touched, index + 1);
  } else {
    // Every slot from `touched` on is free: left by the last clear, or new.
    index = d.touched;
    if (index == d.nodes.size()) grow_slots(d);
    d.touched = index + 1;
  }
  Node& n = d.nodes[index];
  // A free slot still marked alive held a node of an earlier epoch.
  if (n.alive) ++n.version;
  n.reset();
  detail::clear_cache(d, index);
  n.alive = true;
  n.born = d.epoch;
  detail::zero_layout(d.rounded[index]);
  ++d.live;
  return index;
}

}  // namespace

NodeId LayoutTree::new_leaf(const CheckedStyle& style) {
  const std::shared_ptr<const detail::PreparedStyle>& prepared = style.prepared();
  detail::TreeData& d = m_storage->data;
  const uint32_t index = d.touched;
  // The common case first: the next slot is the one this checked style
  // took last frame, and it still holds the style, box and facts, so making
  // the leaf is what `take_slot` and the rest below do to such a slot.
  if (prepared && d.free_slots.empty() && index < d.nodes.size()) {
    Node& n = d.nodes[index];
    if (n.slot_holds_prepared() && !n.cache_filled && n.children.empty() && d.prepared[index] == prepared) {
      d.touched = index + 1;
      ++d.live;
      if (n.alive) ++n.version;
      n.parent = kNoNode;
      n.alive = true;
      n.born = d.epoch;
      n.measured = false;
      n.from_checked = true;
      n.apply_held_facts();
      detail::zero_layout(n.unrounded);
      detail::zero_layout(d.rounded[index]);
      return NodeId { index, n.version };
    }
  }
  return new_checked_leaf(style);
}

NodeId LayoutTree::new_checked_leaf(const CheckedStyle& style) {
  const std::shared_ptr<const detail::PreparedStyle>& prepared = style.prepared();
  if (!prepared) return insert(style.style(), {}, detail::facts_of(style.style()), false);
  detail::TreeData& d = m_storage->data;
  uint32_t index = take_slot(d);
  Node& n = d.nodes[index];
  n.from_checked = true;
  // A slot made from the same checked style last time still holds its
  // style, box and facts (a list of cached boxes takes the same slots each
  // frame), so the shared style is not read.
  if (!n.slot_holds_prepared() || d.prepared[index] != prepared) {
    d.styles[index] = style.style();
    if (prepared->box) d.boxes[index] = *prepared->box;
    if (d.prepared[index] != prepared) d.prepared[index] = prepared;
    n.hold_prepared(prepared->facts, prepared->box.has_value());
  }
  n.apply_held_facts();
  return NodeId { index, n.version };
}

// Takes a slot for a node of a checked style and checked children.
template <class S>
NodeId LayoutTree::insert(S&& valid, std::span<const NodeId> children, const detail::StyleFacts& facts,
                          bool adopted) {
  detail::TreeData& d = m_storage->data;
  uint32_t index = take_slot(d);
  Node& n = d.nodes[index];
  set_node_style(d, index, std::forward<S>(valid), facts);
  n.children.assign(children.begin(), children.end());
  if (!adopted) {
    for (NodeId c : children) d.nodes[c.index].parent = index;
  }
  return NodeId { index, n.version };
}

xstd::Result<void> LayoutTree::set_style(NodeId node, Style style) {
  detail::TreeData& d = m_storage->data;
  if (!live(d, node)) return invalid(node);
  TRY(detail::validate_in_place(style));
  detail::StyleFacts facts = detail::facts_of(style);
  set_node_style(d, node.index, std::move(style), facts);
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
  detail::clear_cache(d, node.index);
  ++n.version;
  d.free_slots.push_back(node.index);
  --d.live;
  return xstd::ok();
}

void LayoutTree::clear() {
  detail::TreeData& d = m_storage->data;
  d.free_slots.clear();
  // NOTE: slots are kept and reused lowest first (`insert` takes them from
  // `touched` on, and resets each as it takes it). Moving the epoch on makes
  // every node dead without visiting it; a slot's version moves on when it
  // is taken again, so every earlier id is stale. Once in 65,535 clears the
  // epoch starts over, and the slots still marked alive are settled then.
  if (++d.epoch == 0) {
    for (Node& n : d.nodes) {
      if (!n.alive) continue;  // a removed node's version moved on then
      ++n.version;
      n.alive = false;
    }
    d.epoch = 1;
  }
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

// A box without border, padding, margin or scrollbar gutter: its rounded
// edges all coincide with its border box's, so those rects round to 0.
// Tested on the bits without their signs (-0 counts as 0), without branches.
bool plain_box(const Layout& u) {
  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  auto rect = [&](const Rect<float>& r) { return bits(r.left) | bits(r.right) | bits(r.top) | bits(r.bottom); };
  uint32_t any = rect(u.border) | rect(u.padding) | rect(u.margin) | bits(u.scrollbar_size.width) |
                 bits(u.scrollbar_size.height);
  return (any & 0x7fffffffu) == 0;
}

void round_subtree(detail::TreeData& d, uint32_t root, Point<float> parent_abs) {
  std::vector<detail::RoundingEntry>& stack = d.rounding_stack;
  stack.clear();
  stack.push_back({ root, parent_abs, { round_edge(parent_abs.x), round_edge(parent_abs.y) } });
  while (!stack.empty()) {
    detail::RoundingEntry e = stack.back();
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
    r.location = { rx - e.parent_rounded.x, ry - e.parent_rounded.y };
    r.size = { round_edge(right) - rx, round_edge(bottom) - ry };
    r.content_size = { round_edge(x + u.content_size.width) - rx, round_edge(y + u.content_size.height) - ry };
    // NOTE: the general form gives the same zeros for such a box whenever
    // its edges are finite (x - x is +0 then); infinite edges take it.
    if (plain_box(u) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(x) && std::isfinite(y)) {
      r.border = {};
      r.scrollbar_size = {};
      r.padding = {};
      r.margin = {};
    } else {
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
    }
    for (NodeId c : n.children) stack.push_back({ c.index, { x, y }, { rx, ry } });
  }
}

bool bad_space(AvailableSpace s) { return s.is_definite() && !std::isfinite(s.value()); }

// Below this many children a container is laid out faster than compared.
constexpr size_t kFlatMemoMinChildren = 16;

// Whether `root` can be laid out from the flat memo, or recorded into it:
// a parentless flex or block container, not measured, whose children are
// leaves made from checked styles.
enum class FlatMemo { None, Record, Serve };

// Whether `root` is such a container, and whether the memo holds its layout
// for `space` (the same container style, the same checked styles in the
// same order): one pass over the children.
FlatMemo flat_memo_of(const detail::TreeData& d, uint32_t root, Size<AvailableSpace> space) {
  const Node& n = d.nodes[root];
  const size_t count = n.children.size();
  if (n.parent != kNoNode || n.measured || count < kFlatMemoMinChildren) return FlatMemo::None;
  Display display = d.styles[root].display;
  if (display != Display::Flex && display != Display::Block) return FlatMemo::None;
  const detail::FlatLayoutMemo& memo = d.flat_memo;
  bool serves = memo.valid && memo.children.size() == count;
  const NodeId* children = n.children.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = children[i].index;
    const Node& child = d.nodes[c];
    if (!child.from_checked || child.measured || !child.children.empty()) return FlatMemo::None;
    serves = serves && memo.children[i].prepared == d.prepared[c];
  }
  if (serves && memo.space == space && memo.root_unrounded.order == n.unrounded.order && memo.style == d.styles[root]) {
    return FlatMemo::Serve;
  }
  return FlatMemo::Record;
}

// NOTE: a kept final layout vouches for the node's layout as it stands;
// the copied layouts may come from other questions than the kept ones (the
// container was laid out inside another box since), so those are dropped.
void restore_flat_memo(detail::TreeData& d, uint32_t root) {
  const detail::FlatLayoutMemo& memo = d.flat_memo;
  Node& n = d.nodes[root];
  n.unrounded = memo.root_unrounded;
  detail::forget_final_layout(d, root);
  d.rounded[root] = memo.root_rounded;
  for (size_t i = 0; i < n.children.size(); ++i) {
    uint32_t c = n.children[i].index;
    Node& child = d.nodes[c];
    child.unrounded = memo.children[i].unrounded;
    detail::forget_final_layout(d, c);
    d.rounded[c] = memo.children[i].rounded;
  }
}

void record_flat_memo(detail::TreeData& d, uint32_t root, Size<AvailableSpace> space) {
  detail::FlatLayoutMemo& memo = d.flat_memo;
  const Node& n = d.nodes[root];
  memo.valid = true;
  memo.style = d.styles[root];
  memo.space = space;
  memo.root_unrounded = n.unrounded;
  memo.root_rounded = d.rounded[root];
  const size_t count = n.children.size();
  memo.children.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = n.children[i].index;
    detail::FlatLayoutMemo::Child& kept = memo.children[i];
    if (kept.prepared != d.prepared[c]) kept.prepared = d.prepared[c];
    kept.unrounded = d.nodes[c].unrounded;
    kept.rounded = d.rounded[c];
  }
}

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
  const FlatMemo memo = flat_memo_of(d, root.index, space);
  if (memo == FlatMemo::Serve) {
    restore_flat_memo(d, root.index);
    return xstd::ok();
  }
  const bool flat = memo == FlatMemo::Record;
  // Ancestors' final layouts included this subtree's old layout.
  Point<float> parent_abs {};
  for (uint32_t a = d.nodes[root.index].parent; a != kNoNode; a = d.nodes[a].parent) {
    detail::forget_final_layout(d, a);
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
  // A height that follows the width through the ratio is the node's own
  // to work out: its content may make it taller.
  if (b.ratio && !b.size.height) known.height.reset();
  if (!known.width && space.width.is_definite()) {
    float w = detail::clamp_size(space.width.value() - b.margin_sum(Axis::Horizontal), b.min.width, b.max.width);
    known.width = std::max(w, b.inset.width);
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
  if (flat) record_flat_memo(d, root.index, space);
  return xstd::ok();
}

}  // namespace layout
