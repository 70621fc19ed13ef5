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
// the tree. Main thread only.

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

  std::uint32_t insert(const Bounds& bounds);
  // Empties the tree for the next frame, keeping its storage.
  void clear();

  std::optional<NodeIndex> root() const { return m_root; }
  std::optional<NodeIndex> max_leaf() const { return m_max_leaf; }
  const std::vector<Node>& nodes() const { return m_nodes; }
  std::uint32_t max_order() const { return m_counter; }

 private:
  std::uint32_t highest_intersecting(const Bounds& bounds);
  NodeIndex push_internal(NodeIndex a, NodeIndex b);

  std::vector<Node> m_nodes;
  std::optional<NodeIndex> m_root;
  std::optional<NodeIndex> m_max_leaf;
  // (node, slot taken) from the root down, reused between inserts.
  std::vector<std::pair<NodeIndex, std::uint8_t>> m_path;
  std::vector<NodeIndex> m_search;
  std::uint32_t m_counter { 0 };
};

}  // namespace bounds_tree
