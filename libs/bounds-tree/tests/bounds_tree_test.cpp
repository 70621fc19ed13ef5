/*
 * Exercises the tree through its public calls: the orders that insert hands out, the overlap
 * search against a plain scan, the shape after a node fills up, odd float bounds and clearing.
 * check_invariants walks the placed nodes down from the root and is shared by several tests, each
 * passing the leaf count it expects. Inserts only queue their bounds until something reads the
 * tree, so where a test calls root(), nodes() or highest_intersecting() decides when the building
 * happens. The random generators have constant seeds, which keeps a failure repeatable.
 */
#include "bounds-tree/bounds_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace bounds_tree {
namespace {

using Tree = BoundsTree;

// Checks every structural promise: child counts, the maximum carried by the
// last child, bounds that hold their children, every leaf reached once.
void check_invariants(const Tree& tree, std::size_t expected_leaves, bool finite = true) {
  // A missing root is accepted only when no leaves are expected. A failed ASSERT returns from this
  // helper, not from the test that called it.
  ASSERT_TRUE(tree.root().has_value() || expected_leaves == 0);
  if (!tree.root()) return;
  const auto& nodes = tree.nodes();
  std::set<std::uint32_t> orders;
  std::vector<Tree::NodeIndex> stack {*tree.root()};
  while (!stack.empty()) {
    const auto& node = nodes[stack.back()];
    stack.pop_back();
    if (node.leaf) {
      // The set refuses a repeated order, so a leaf reached by two paths fails here; the size
      // check after the walk catches leaves that were never reached.
      EXPECT_TRUE(orders.insert(node.max_order).second);
      continue;
    }
    ASSERT_GE(node.child_count, 2);
    ASSERT_LE(node.child_count, Tree::kMaxChildren);
    std::uint32_t greatest = 0;
    for (std::uint8_t i = 0; i < node.child_count; ++i) {
      const auto& child = nodes[node.children[i]];
      greatest = std::max(greatest, child.max_order);
      // NaN compares false with everything, and -inf + inf is NaN, so the containment checks
      // cannot hold for such bounds and the caller turns them off.
      if (finite) {
        // Within float rounding of the recomputed far edges.
        const float slack = 1e-3f;
        // The near edges are stored values and compare exactly; the far edges are sums of position
        // and size, which round, hence the slack below.
        EXPECT_GE(child.bounds.x, node.bounds.x);
        EXPECT_GE(child.bounds.y, node.bounds.y);
        EXPECT_LE(child.bounds.x + child.bounds.width, node.bounds.x + node.bounds.width + slack);
        EXPECT_LE(child.bounds.y + child.bounds.height, node.bounds.y + node.bounds.height + slack);
      }
      stack.push_back(node.children[i]);
    }
    EXPECT_EQ(node.max_order, greatest);
    EXPECT_EQ(nodes[node.children[node.child_count - 1]].max_order, greatest) << "the maximum is carried last";
  }
  EXPECT_EQ(orders.size(), expected_leaves);
  // Orders only count up, so the leaf with the greatest order must be the newest one, carrying the
  // counter's value.
  EXPECT_EQ(nodes[*tree.max_leaf()].max_order, tree.max_order());
}

// The second and fourth boxes overlap nothing, yet they still take the next number.
TEST(BoundsTree, OrdersCountUpWhetherOrNotTheBoundsOverlap) {
  Tree tree;
  EXPECT_EQ(tree.insert({0, 0, 10, 10}), 1u);
  EXPECT_EQ(tree.insert({100, 100, 10, 10}), 2u);
  EXPECT_EQ(tree.insert({5, 5, 10, 10}), 3u);
  EXPECT_EQ(tree.insert({200, 0, 1, 1}), 4u);
  check_invariants(tree, 4);
}

TEST(BoundsTree, TheSearchFindsTheHighestOverlappingOrder) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(0, 500);
  std::uniform_real_distribution<float> size(1, 50);
  Tree tree;
  std::vector<Bounds> inserted;
  for (int i = 0; i < 500; ++i) {
    Bounds b {pos(rng), pos(rng), size(rng), size(rng)};
    std::uint32_t expected = 0;
    for (std::size_t j = 0; j < inserted.size(); ++j) {
      // Box j was inserted as order j + 1. The scan runs upwards, so the last match left in
      // `expected` is the greatest.
      if (inserted[j].intersects(b)) expected = static_cast<std::uint32_t>(j + 1);
    }
    // The query comes before the insert, so a box never finds itself. It also places the previous
    // box, which grows the tree one insert at a time.
    EXPECT_EQ(tree.highest_intersecting(b), expected);
    tree.insert(b);
    inserted.push_back(b);
  }
}

TEST(BoundsTree, TouchingEdgesDoNotIntersect) {
  EXPECT_FALSE((Bounds {0, 0, 10, 10}).intersects({10, 0, 10, 10}));
  EXPECT_FALSE((Bounds {0, 0, 10, 10}).intersects({0, 10, 10, 10}));
  EXPECT_TRUE((Bounds {0, 0, 10, 10}).intersects({9.5f, 9.5f, 10, 10}));
}

TEST(BoundsTree, AFullNodeGetsANewInnerNodeInsteadOfAThirteenthChild) {
  Tree tree;
  // Boxes 10 wide start at x = 0, 20, up to 220, so none touch, and twelve of them fill the root
  // to kMaxChildren.
  for (int i = 0; i < 12; ++i) tree.insert({float(i) * 20, 0, 10, 10});
  const auto root = *tree.root();
  ASSERT_FALSE(tree.nodes()[root].leaf);
  ASSERT_EQ(tree.nodes()[root].child_count, 12);
  auto order = tree.insert({0, 0, 10, 10});  // nearest to the first leaf
  EXPECT_EQ(order, 13u);
  // Taken after the thirteenth insert is placed, because placing can grow the node vector and
  // invalidate older references.
  const auto& r = tree.nodes()[*tree.root()];
  EXPECT_EQ(*tree.root(), root);
  EXPECT_EQ(r.child_count, 12);
  const auto& last = tree.nodes()[r.children[11]];
  ASSERT_FALSE(last.leaf) << "the joined node carries the maximum, so it moved last";
  EXPECT_EQ(last.child_count, 2);
  // The joined node holds the old leaf first and the new one second. Both have the same bounds, so
  // the order tells them apart.
  EXPECT_EQ(tree.nodes()[last.children[0]].bounds, (Bounds {0, 0, 10, 10}));
  EXPECT_EQ(tree.nodes()[last.children[1]].max_order, 13u);
  check_invariants(tree, 13);
}

TEST(BoundsTree, ManyRandomInsertsKeepTheStructure) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0, 1000);
  std::uniform_real_distribution<float> size(1, 80);
  Tree tree;
  for (std::uint32_t i = 1; i <= 2000; ++i) {
    EXPECT_EQ(tree.insert({pos(rng), pos(rng), size(rng), size(rng)}), i);
  }
  check_invariants(tree, 2000);
}

TEST(BoundsTree, NanAndInfiniteBoundsNeverBreakIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Tree tree;
  // The last entry's -0.0 equals 0 under == but differs from it in a total order.
  const Bounds odd[] = {{nan, 0, 10, 10}, {0, 0, inf, inf}, {-inf, -inf, inf, inf}, {0, nan, nan, 1}, {0, -0.0f, 5, 5}};
  std::uint32_t expected = 0;
  for (int round = 0; round < 30; ++round) {
    for (const auto& b : odd) EXPECT_EQ(tree.insert(b), ++expected);
    // One ordinary box follows the five odd ones in each round, so finite and non-finite bounds
    // share the tree; 30 rounds give 180 orders.
    EXPECT_EQ(tree.insert({float(round), float(round), 3, 3}), ++expected);
  }
  check_invariants(tree, expected, false);
}

TEST(BoundsTree, ReadingBetweenInsertsBuildsTheSameTreeAsReadingAtTheEnd) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0, 500);
  std::uniform_real_distribution<float> size(1, 40);
  std::vector<Bounds> boxes(300);
  for (auto& b : boxes) b = {pos(rng), pos(rng), size(rng), size(rng)};
  Tree read_often;
  Tree read_once;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(read_often.insert(boxes[i]), read_once.insert(boxes[i]));
    // Reads after boxes 0, 7, 14 and 0, 11, 22 cut the queue into batches of uneven length, while
    // the other tree places all 300 at once.
    if (i % 7 == 0) (void)read_often.highest_intersecting(boxes[i]);
    if (i % 11 == 0) (void)read_often.root();
  }
  // Equal sizes must hold before the loop indexes both vectors. Children are compared as indices,
  // so the nodes must also have been created in the same order.
  ASSERT_EQ(read_often.nodes().size(), read_once.nodes().size());
  for (std::size_t i = 0; i < read_once.nodes().size(); ++i) {
    const auto& a = read_often.nodes()[i];
    const auto& b = read_once.nodes()[i];
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.max_order, b.max_order);
    EXPECT_EQ(a.children, b.children);
  }
  EXPECT_EQ(read_often.root(), read_once.root());
  EXPECT_EQ(read_often.max_leaf(), read_once.max_leaf());
  check_invariants(read_once, boxes.size());
}

TEST(BoundsTree, ClearStartsTheNextFrameAtOrderOne) {
  Tree tree;
  for (int i = 0; i < 50; ++i) tree.insert({float(i), 0, 2, 2});
  // Nothing has read the tree yet, so the fifty boxes are still queued. If clear left the queue
  // alone, the root() call below would place them.
  tree.clear();
  EXPECT_FALSE(tree.root().has_value());
  EXPECT_FALSE(tree.max_leaf().has_value());
  EXPECT_TRUE(tree.nodes().empty());
  EXPECT_EQ(tree.insert({0, 0, 1, 1}), 1u);
}

}  // namespace
}  // namespace bounds_tree
