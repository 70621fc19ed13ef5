#pragma once
// BoundsTree: hands out the draw orders of one frame's primitives. Each
// inserted rectangle gets an order above every rectangle it overlaps and
// above every order handed out before it in the frame. The tree is a
// 12-way bounding-volume hierarchy; every node knows the greatest order in
// its subtree, which prunes the overlap search, and the leaf with the
// greatest order answers the common case (a primitive over the last one)
// without a search.
//
//   bounds_tree::BoundsTree tree;
//   auto background = tree.insert({0, 0, 100, 100});   // 1
//   auto text = tree.insert({10, 10, 50, 20});         // 2
//   tree.clear();                                      // next frame, storage kept
//
// Floats compare by a total order, so NaN or infinite bounds never break
// the tree. An order never depends on the tree (it is always one above the
// last), so inserts only queue their bounds and the tree places them when
// first read: a frame whose orders nobody searches never builds it. Main
// thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bounds_tree {

struct Bounds {
  float x { 0 };
  float y { 0 };
  float width { 0 };
  float height { 0 };
  friend bool operator==(const Bounds&, const Bounds&) = default;

  // Strict: rectangles that only touch do not intersect.
  bool intersects(const Bounds& other) const;
  Bounds union_with(const Bounds& other) const;
  float half_perimeter() const { return width + height; }
};

class BoundsTree {
 public:
  static constexpr std::size_t kMaxChildren = 12;
  using NodeIndex = std::uint32_t;

  struct Node {
    Bounds bounds {};
    std::uint32_t max_order { 0 };
    bool leaf { true };
    std::uint8_t child_count { 0 };
    // For a leaf: its order is `max_order`. For an internal node: the child
    // carrying `max_order` is always the last one.
    std::array<NodeIndex, kMaxChildren> children {};
  };

  std::uint32_t insert(const Bounds& bounds) {
    m_queued.push_back(bounds);
    return ++m_counter;
  }
  // Empties the tree for the next frame, keeping its storage.
  void clear();

  // The greatest order among inserted rectangles that intersect `bounds`
  // (0 for none), found with the max-leaf fast path and a pruned search.
  std::uint32_t highest_intersecting(const Bounds& bounds);

  std::optional<NodeIndex> root() const {
    place_queued();
    return m_root;
  }
  std::optional<NodeIndex> max_leaf() const {
    place_queued();
    return m_max_leaf;
  }
  const std::vector<Node>& nodes() const {
    place_queued();
    return m_nodes;
  }
  std::uint32_t max_order() const { return m_counter; }

 private:
  // Places the queued bounds, in insertion order, as eager inserts would have.
  void place_queued() const {
    if (!m_queued.empty()) place_all();
  }
  void place_all() const;
  void place(const Bounds& bounds, std::uint32_t order) const;
  NodeIndex push_internal(NodeIndex a, NodeIndex b) const;

  // NOTE: mutable, since reading the tree places what was queued; the
  // placed tree is the same whenever that happens.
  mutable std::vector<Node> m_nodes;
  mutable std::optional<NodeIndex> m_root;
  mutable std::optional<NodeIndex> m_max_leaf;
  // (node, slot taken) from the root down, reused between inserts.
  mutable std::vector<std::pair<NodeIndex, std::uint8_t>> m_path;
  std::vector<NodeIndex> m_search;
  // Inserted but not placed yet; the last one carries the counter's order.
  mutable std::vector<Bounds> m_queued;
  std::uint32_t m_counter { 0 };
};

}  // namespace bounds_tree
