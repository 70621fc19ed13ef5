/*
 * Finds the highest order among the stored rectangles that overlap a given one. Bounds wait in a
 * queue until a query needs them, then get consecutive orders and enter the tree one at a time as
 * leaves. Nodes live in one vector and refer to each other by index. Each internal node holds the
 * union of the bounds below it and their maximum order, and keeps the child with that maximum
 * last, so the search's stack takes it first and can skip lower branches early.
 */
#include "bounds-tree/bounds_tree.h"

#include <utility>

#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace bounds_tree {

namespace {
using xstd::total_less;
using xstd::total_max;
using xstd::total_min;

[[noreturn]] void unreachable() { xstd::panic("internal error: entered unreachable code: Should only traverse internal nodes"); }
}  // namespace

// Strict comparisons, so rectangles that merely touch do not intersect: one from 0 to 10 and one
// starting at 10 fail on 10 < 10.
bool Bounds::intersects(const Bounds& o) const {
  return total_less(x, o.x + o.width) && total_less(o.x, x + width) && total_less(y, o.y + o.height) && total_less(o.y, y + height);
}

Bounds Bounds::union_with(const Bounds& o) const {
  float left = total_min(x, o.x);
  float top = total_min(y, o.y);
  float right = total_max(x + width, o.x + o.width);
  float bottom = total_max(y + height, o.y + o.height);
  return {left, top, right - left, bottom - top};
}

void BoundsTree::clear() {
  m_queued.clear();
  m_nodes.clear();
  m_root.reset();
  m_max_leaf.reset();
  m_path.clear();
  m_search.clear();
  m_counter = 0;
}

// Returns 0 when nothing overlaps, which no stored rectangle can have because orders start at 1.
std::uint32_t BoundsTree::highest_intersecting(const Bounds& bounds) {
  place_queued();
  if (!m_root) return 0;
  // No leaf has a higher order than this one, so an overlap here settles the answer without a
  // search.
  if (m_max_leaf && m_nodes[*m_max_leaf].bounds.intersects(bounds)) return m_nodes[*m_max_leaf].max_order;
  std::uint32_t highest = 0;
  m_search.clear();
  m_search.push_back(*m_root);
  while (!m_search.empty()) {
    const Node& node = m_nodes[m_search.back()];
    m_search.pop_back();
    // Tested again after the push, because highest may have risen while the node was on the stack.
    if (node.max_order <= highest || !node.bounds.intersects(bounds)) continue;
    if (node.leaf) {
      highest = node.max_order;
      continue;
    }
    for (std::uint8_t i = 0; i < node.child_count; ++i) {
      NodeIndex child = node.children[i];
      if (m_nodes[child].max_order > highest) m_search.push_back(child);
    }
  }
  return highest;
}

BoundsTree::NodeIndex BoundsTree::push_internal(NodeIndex a, NodeIndex b) const {
  if (m_nodes[a].max_order > m_nodes[b].max_order) std::swap(a, b);
  Node node;
  node.leaf = false;
  node.bounds = m_nodes[a].bounds.union_with(m_nodes[b].bounds);
  node.max_order = m_nodes[b].max_order;
  node.child_count = 2;
  node.children[0] = a;
  node.children[1] = b;
  m_nodes.push_back(node);
  return static_cast<NodeIndex>(m_nodes.size() - 1);
}

void BoundsTree::place_all() const {
  // NOTE: every order handed out is the counter plus one: the highest
  // intersecting order is at most the counter, so the overlap search could
  // not change it, and only `highest_intersecting` runs it.
  std::uint32_t order = m_counter - static_cast<std::uint32_t>(m_queued.size());
  // The counter already includes the queued bounds. With a counter of 5 and two queued, they get
  // orders 4 and 5.
  for (const Bounds& bounds : m_queued) place(bounds, ++order);
  m_queued.clear();
}

void BoundsTree::place(const Bounds& bounds, std::uint32_t order) const {
  Node leaf;
  leaf.bounds = bounds;
  leaf.max_order = order;
  m_nodes.push_back(leaf);
  auto leaf_index = static_cast<NodeIndex>(m_nodes.size() - 1);

  if (!m_root) {
    m_root = leaf_index;
  } else if (m_nodes[*m_root].leaf) {
    m_root = push_internal(*m_root, leaf_index);
  } else {
    m_path.clear();
    NodeIndex current = *m_root;
    NodeIndex sibling = 0;
    std::uint8_t slot = 0;
    while (true) {
      const Node& node = m_nodes[current];
      if (node.leaf || node.child_count == 0 || node.child_count > kMaxChildren) unreachable();
      std::uint8_t best = 0;
      float best_cost = 0;
      for (std::uint8_t i = 0; i < node.child_count; ++i) {
        // The cost is the size of the enlarged child, not its growth. On a tie the earlier child
        // wins.
        float cost = m_nodes[node.children[i]].bounds.union_with(bounds).half_perimeter();
        if (i == 0 || total_less(cost, best_cost)) {
          best = i;
          best_cost = cost;
        }
      }
      m_path.emplace_back(current, best);
      NodeIndex chosen = node.children[best];
      if (m_nodes[chosen].leaf) {
        sibling = chosen;
        slot = best;
        break;
      }
      current = chosen;
    }
    NodeIndex parent = m_path.back().first;
    if (m_nodes[parent].child_count == kMaxChildren) {
      // Joined before the reference to the parent is taken, because adding a node can reallocate
      // m_nodes. A full parent keeps its child count: the new pair replaces the sibling.
      NodeIndex joined = push_internal(sibling, leaf_index);
      Node& p = m_nodes[parent];
      p.children[slot] = joined;
      if (p.max_order < m_nodes[joined].max_order) std::swap(p.children[slot], p.children[kMaxChildren - 1]);
    } else {
      Node& p = m_nodes[parent];
      p.children[p.child_count++] = leaf_index;
      if (p.max_order >= order) std::swap(p.children[p.child_count - 1], p.children[p.child_count - 2]);
    }
    // Up from the parent: grow the bounds, raise the maximum, and keep the
    // child carrying the maximum last.
    for (std::size_t i = m_path.size(); i-- > 0;) {
      Node& node = m_nodes[m_path[i].first];
      node.bounds = node.bounds.union_with(bounds);
      if (node.max_order < order) {
        node.max_order = order;
        // The parent's own children were already ordered above, so only its ancestors swap here.
        if (i + 1 < m_path.size()) std::swap(node.children[m_path[i].second], node.children[node.child_count - 1]);
      }
    }
  }
  if (!m_max_leaf || m_nodes[*m_max_leaf].max_order < order) m_max_leaf = leaf_index;
}

}  // namespace bounds_tree
