#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/dispatch/dispatch_tree.h"

namespace loom::tests {

using dispatch::DispatchNodeId;
using dispatch::DispatchTree;

namespace {

DispatchTree make_tree() { return DispatchTree(std::make_shared<keymap::Keymap>()); }

// The parent each node of `old`'s run [start, end) must have once reused at
// `base` under `outer`, checked against `next`.
void expect_reused_shape(const DispatchTree& old, std::size_t start, std::size_t end, const DispatchTree& next,
                         std::size_t base, std::optional<DispatchNodeId> outer) {
  for (std::size_t i = start; i < end; ++i) {
    const auto parent = old.node(i).parent;
    const std::optional<DispatchNodeId> expected =
        parent && *parent >= start ? std::optional<DispatchNodeId>(*parent - start + base) : outer;
    EXPECT_EQ(next.node(i - start + base).parent, expected) << "node " << i;
  }
}

struct ShapeCase {
  std::string name;
  // Fills the old tree under its open root; returns where the reused run starts.
  std::function<std::size_t(DispatchTree&)> build;
};

// Frame 2 copies the run [start, end) of `old` under an outer node, with a
// focused sibling after it; frame 3 reuses the whole of frame 2 under another
// node: the sibling stays findable and the shape comes over.
void expect_copy_reused_again(DispatchTree& old, std::size_t start, std::size_t end, focus::FocusId focus) {
  DispatchTree next = make_tree();
  next.push_node();
  const auto base = next.len();
  next.reuse_nodes(old, start, end, std::nullopt);
  const auto after = next.push_node();
  next.set_focus_id(focus);
  next.pop_node();
  next.pop_node();

  DispatchTree third = make_tree();
  const auto outer = third.push_node();
  third.push_node();
  third.pop_node();
  const auto base3 = third.len();
  EXPECT_TRUE(third.reuse_nodes(next, base, next.len(), focus));
  EXPECT_EQ(third.focusable_node_id(focus), base3 + (after - base));
  expect_reused_shape(next, base, next.len(), third, base3, outer);
}

}  // namespace

TEST(DispatchTree, ReusedRunsKeepTheirShapeUnderTheActiveNode) {
  const std::vector<ShapeCase> cases = {
      {"plain subtrees side by side",
       [](DispatchTree& t) {
         const auto start = t.push_node();
         t.push_node();
         t.push_node();
         t.pop_node();
         t.pop_node();
         t.pop_node();
         t.push_node();
         t.push_node();
         t.pop_node();
         t.pop_node();
         return start;
       }},
      {"a focused node deep in one subtree",
       [](DispatchTree& t) {
         const auto start = t.push_node();
         t.push_node();
         t.set_focus_id({1, 2});
         t.push_node();
         t.pop_node();
         t.pop_node();
         t.pop_node();
         t.push_node();
         t.pop_node();
         return start;
       }},
      {"a child added to a closed node after its siblings",
       [](DispatchTree& t) {
         const auto start = t.push_node();
         const auto inner = t.push_node();
         t.pop_node();
         t.pop_node();
         t.push_node();
         t.pop_node();
         t.make_node_current(inner);  // as a deferred draw drawn later
         t.push_node();
         t.pop_node();
         t.pop_node();
         t.make_node_current(0);
         return start;
       }},
      {"nodes cut and pushed again inside an open one",
       [](DispatchTree& t) {
         const auto start = t.push_node();
         t.push_node();
         t.pop_node();
         const auto cut = t.len();
         t.push_node();
         t.push_node();
         t.pop_node();
         t.pop_node();
         t.truncate(cut);
         t.push_node();
         t.pop_node();
         t.pop_node();
         return start;
       }},
      {"a closed subtree cut short, then a sibling pushed",
       [](DispatchTree& t) {
         t.push_node();  // stays open over the cut
         const auto start = t.push_node();
         const auto cut = t.len();
         t.push_node();
         t.pop_node();
         t.pop_node();  // closes over the node about to be cut
         t.truncate(cut);
         t.push_node();
         t.pop_node();
         t.pop_node();
         return start;
       }},
      {"a node opened away from its open ancestry",
       [](DispatchTree& t) {
         const auto start = t.push_node();
         const auto inner = t.push_node();
         t.pop_node();
         t.pop_node();
         t.pop_node();  // the root closes too
         t.make_node_current(inner);
         t.push_node();
         t.pop_node();
         t.pop_node();
         t.pop_node();
         t.pop_node();
         t.make_node_current(0);
         return start;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchTree old = make_tree();
    old.push_node();
    const auto start = c.build(old);
    old.pop_node();
    const auto end = old.len();

    DispatchTree next = make_tree();
    const auto outer = next.push_node();
    next.push_node();
    next.pop_node();
    const auto base = next.len();
    next.reuse_nodes(old, start, end, std::nullopt);
    next.pop_node();
    ASSERT_EQ(next.len(), base + (end - start));
    expect_reused_shape(old, start, end, next, base, outer);

    // Reused again from the copy, at the root of a third tree.
    DispatchTree third = make_tree();
    third.reuse_nodes(next, base, next.len(), std::nullopt);
    expect_reused_shape(next, base, next.len(), third, 0, std::nullopt);
  }
}

TEST(DispatchTree, AFocusedNodeReusedFromAPlainLookingRunIsFound) {
  DispatchTree old = make_tree();
  old.push_node();
  const auto start = old.push_node();
  old.push_node();
  old.pop_node();
  old.pop_node();
  old.make_node_current(start + 1);
  old.set_focus_id({3, 4});  // marked once the subtree had closed
  old.pop_node();
  old.pop_node();

  DispatchTree next = make_tree();
  next.push_node();
  const auto base = next.len();
  EXPECT_TRUE(next.reuse_nodes(old, start, old.len(), focus::FocusId {3, 4}));
  EXPECT_EQ(next.focusable_node_id(focus::FocusId {3, 4}), base + 1);
}

TEST(DispatchTree, AViewFindsItsLastRecordedNodeHoweverOftenItIsLookedUp) {
  const entity::EntityId shared {1, 1};
  DispatchTree tree = make_tree();
  tree.push_node();
  std::vector<DispatchNodeId> singles;
  for (std::uint32_t i = 0; i < 20; ++i) {
    singles.push_back(tree.push_node());
    tree.set_view_id({1, 100 + i});
    tree.pop_node();
  }
  const auto first = tree.push_node();
  tree.set_view_id(shared);
  tree.pop_node();
  const auto cut = tree.len();
  const auto second = tree.push_node();
  tree.set_view_id(shared);
  tree.pop_node();
  for (int round = 0; round < 3; ++round) {
    for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(tree.view_node({1, 100 + i}), singles[i]);
    EXPECT_EQ(tree.view_node(shared), second);
    EXPECT_FALSE(tree.view_node({2, 2}).has_value());
  }
  tree.pop_node();
  tree.truncate(cut);
  EXPECT_EQ(tree.view_node(shared), first);
  EXPECT_EQ(tree.view_node({1, 119}), singles[19]);
}


// A node re-entered after it closed (as under a deferred draw) gains children
// past its closed extent; a cut under one of them must not stretch that
// extent over the siblings pushed in between.
TEST(DispatchTree, ACutUnderAReenteredNodeKeepsItsSiblingsInAReusedRun) {
  DispatchTree old = make_tree();
  const auto reentered = old.push_node();
  old.pop_node();
  const auto sibling = old.push_node();
  old.set_focus_id({5, 6});
  old.pop_node();
  old.make_node_current(reentered);
  const auto cut = old.push_node();
  old.pop_node();
  old.pop_node();
  old.truncate(cut);
  ASSERT_EQ(old.len(), 2u);

  DispatchTree next = make_tree();
  const auto outer = next.push_node();
  const auto base = next.len();
  EXPECT_TRUE(next.reuse_nodes(old, reentered, old.len(), focus::FocusId {5, 6}));
  EXPECT_EQ(next.node(base + sibling).parent, outer);
  EXPECT_EQ(next.focusable_node_id(focus::FocusId {5, 6}), base + sibling);
}

// Same, with the stretched extent copied by a reuse and tripping a reuse of the
// copy one frame later, once a sibling pushed after the copy lies under it.
TEST(DispatchTree, AReenteredNodesCutKeepsTheNodesAfterItOverTwoReuses) {
  DispatchTree old = make_tree();
  old.push_node();  // the root, open over everything
  const auto start = old.push_node();
  old.pop_node();
  old.push_node();
  old.pop_node();
  old.pop_node();
  old.make_node_current(start);  // re-enters the root and `start`
  const auto cut = old.push_node();
  old.pop_node();
  old.truncate(cut);
  old.pop_node();
  old.pop_node();

  expect_copy_reused_again(old, start, start + 2, {7, 8});
}


// The sibling's listener must come over with it; a skipped node keeps the
// source's side-table index, which lies past the new table.
TEST(DispatchTree, ACutUnderAReenteredNodeKeepsTheSiblingsListener) {
  DispatchTree old = make_tree();
  const auto reentered = old.push_node();
  old.pop_node();
  old.push_node();
  old.on_key_event(nullptr);  // extras entry 0
  old.pop_node();
  const auto sibling = old.push_node();
  old.on_key_event(nullptr);
  old.on_key_event(nullptr);  // extras entry 1, two listeners
  old.pop_node();
  old.make_node_current(reentered);
  const auto cut = old.push_node();
  old.pop_node();
  old.pop_node();
  old.truncate(cut);

  DispatchTree next = make_tree();
  next.push_node();
  const auto base = next.len();
  next.reuse_nodes(old, reentered, old.len(), std::nullopt);
  EXPECT_EQ(next.key_listeners(base + sibling).size(), 2u);
}


// A run that ends inside a closed subtree is mended node by node, but its
// copy keeps the subtree's full extent, which then covers the nodes pushed
// after the copy; a reuse of the copy skips them.
TEST(DispatchTree, ACopyOfARunCutInsideASubtreeDoesNotCoverTheNodesAfterIt) {
  DispatchTree old = make_tree();
  const auto cut_open = old.push_node();
  old.push_node();
  old.pop_node();
  old.push_node();
  old.pop_node();
  old.pop_node();  // extent 3

  expect_copy_reused_again(old, cut_open, cut_open + 2, {9, 9});
}

}  // namespace loom::tests
