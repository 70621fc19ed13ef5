// The tree's interface: building and editing, refusing bad input, what
// measured leaves are asked, caching, rounding and deep trees.

#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "layout/tree.h"

namespace {

using namespace layout;

Style flex_row() {
  Style s;
  s.display = Display::Flex;
  return s;
}

Style sized(float w, float h) {
  Style s;
  s.size = { Dimension::length(w), Dimension::length(h) };
  return s;
}

Size<AvailableSpace> space(float w, float h) { return { AvailableSpace::definite(w), AvailableSpace::definite(h) }; }

TEST(LayoutTreeTest, RefusesNaNNamingTheProperty) {
  LayoutTree tree;
  Style s;
  // Only this one nested field is NaN, so the message must come from a check that goes field by
  // field and gives the path of the field.
  s.padding.top = LengthPercentage::length(std::nanf(""));
  auto r = tree.new_leaf(s);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "invalid style: padding.top is NaN");
  s = Style {};
  s.flex_grow = std::nanf("");
  EXPECT_EQ(tree.new_leaf(s).error().display(), "invalid style: flex_grow is NaN");
  s = Style {};
  s.aspect_ratio = std::nanf("");
  EXPECT_EQ(tree.new_leaf(s).error().display(), "invalid style: aspect_ratio is NaN");
  // None of the three refused leaves may have left a node behind.
  EXPECT_EQ(tree.node_count(), 0u);

  NodeId ok = tree.new_leaf(Style {}).value();
  s = Style {};
  s.size.width = Dimension::percent(std::nanf(""));
  EXPECT_EQ(tree.set_style(ok, s).error().display(), "invalid style: size.width is NaN");
  // The refused style must not be stored even in part: the width is still the auto it was made
  // with.
  EXPECT_TRUE(tree.style(ok).size.width.is_auto());
}

TEST(LayoutTreeTest, ClampsOutOfRangeValuesAsCssDoes) {
  Style s;
  // Unlike NaN, values that are merely out of range are no error: the style is accepted and comes
  // back with the nearest usable values.
  s.size.width = Dimension::length(-10);
  s.padding.left = LengthPercentage::length(-3);
  s.flex_shrink = -1;
  s.gap.width = LengthPercentage::percent(-0.5f);
  s.max_size.height = Dimension::length(std::numeric_limits<float>::infinity());
  s.margin.left = Dimension::length(-7);
  s.aspect_ratio = -2.0f;
  s.grid_column = { GridPlacement::at_line(0), GridPlacement::span_of(0) };
  Style v = validate_style(s).value();
  EXPECT_EQ(v.size.width.value, 0.0f);
  EXPECT_EQ(v.padding.left.value, 0.0f);
  EXPECT_EQ(v.flex_shrink, 0.0f);
  EXPECT_EQ(v.gap.width.value, 0.0f);
  // The stored maximum must be finite, so that later arithmetic on it cannot turn into infinity or
  // NaN.
  EXPECT_TRUE(std::isfinite(v.max_size.height.value));
  EXPECT_EQ(v.margin.left.value, -7.0f) << "margins may be negative";
  // A negative ratio is dropped rather than clamped, since a ratio of 0 would not describe a box
  // either.
  EXPECT_FALSE(v.aspect_ratio.has_value());
  EXPECT_EQ(v.grid_column.start.kind, GridPlacement::Kind::Auto);
  EXPECT_EQ(v.grid_column.end.span, 1);

  // An infinite maximum acts as no maximum.
  LayoutTree tree;
  Style leaf;
  leaf.max_size.width = Dimension::length(std::numeric_limits<float>::infinity());
  NodeId n = tree.new_leaf(leaf).value();
  ASSERT_TRUE(tree.compute_layout(n, space(300, 100)).ok());
  // With an auto width and no effective maximum, the leaf fills the 300 it is given.
  EXPECT_EQ(tree.layout(n).size.width, 300.0f);
}

TEST(LayoutTreeTest, ACheckedStyleIsCheckedOnceAndLaysOutAsTheSame) {
  Style nan;
  nan.margin.top = Dimension::length(std::nanf(""));
  // The check refuses NaN with the same words as new_leaf, so callers see one form of error on
  // both paths.
  EXPECT_EQ(CheckedStyle::check(nan).error().display(), "invalid style: margin.top is NaN");

  Style s;
  // The infinite height is deliberate: it must be accepted, and the maximum of 25 then decides the
  // height.
  s.size = { Dimension::length(40), Dimension::length(std::numeric_limits<float>::infinity()) };
  s.max_size.height = Dimension::length(25);
  s.padding.left = LengthPercentage::length(-3);
  CheckedStyle checked = CheckedStyle::check(s).value();
  EXPECT_EQ(checked.style().padding.left.value, 0.0f) << "clamped as by the plain path";

  // One checked style serves many leaves and gives the same boxes as the
  // plain path.
  LayoutTree tree;
  Style column;
  column.display = Display::Flex;
  column.flex_direction = FlexDirection::Column;
  // The first and last leaves share one checked style with the plain leaf between them. new_leaf
  // returns a bare id for a checked style, because the check that could fail has already been
  // passed.
  std::vector<NodeId> leaves { tree.new_leaf(checked), tree.new_leaf(s).value(), tree.new_leaf(checked) };
  NodeId root = tree.new_with_children(column, leaves).value();
  ASSERT_TRUE(tree.compute_layout(root, space(300, 200)).ok());
  for (NodeId leaf : leaves) {
    EXPECT_EQ(tree.layout(leaf).size.width, 40.0f);
    EXPECT_EQ(tree.layout(leaf).size.height, 25.0f);
  }
  // Equal sizes alone could hide a padding clamped on one path only, so the padding is compared as
  // well.
  EXPECT_EQ(tree.layout(leaves[0]).size, tree.layout(leaves[1]).size);
  EXPECT_EQ(tree.layout(leaves[0]).padding, tree.layout(leaves[1]).padding);
  // Two leaves of 25 stand above the third in the column, hence 50.
  EXPECT_EQ(tree.layout(leaves[2]).location.y, 50.0f);
  // Three leaves and the root; sharing a style does not share nodes.
  EXPECT_EQ(tree.node_count(), 4u);
}

// A container of leaves made from checked styles, made again every frame in
// a cleared tree (a list of cached boxes), keeps the layouts of a fresh tree
// of plain styles through every change of its inputs; an unchanged frame is
// not laid out again.
TEST(LayoutTreeTest, AContainerOfCheckedLeavesMadeAgainLaysOutAsAFreshTree) {
  std::vector<Style> plain;
  // The children mix many kinds of input, so that a layout reused by mistake shows up somewhere.
  // The widths run through 30, 37.5, 45 and 52.5 and the heights through 10, 10.3 and 10.6, which
  // makes rounding matter. Some children meet several cases: child 11 has a percentage margin,
  // grows and is absolute, and child 18 is half the width and grows.
  for (int i = 0; i < 20; ++i) {
    Style s = sized(30.0f + float(i % 4) * 7.5f, 10.0f + float(i % 3) * 0.3f);
    // A percentage margin, even the top one, is taken from the container's width, so these
    // children move when only the width of the space changes.
    if (i % 5 == 1) s.margin.top = Dimension::percent(0.013f);
    if (i % 5 == 2) s.padding = Rect<LengthPercentage>::all(LengthPercentage::length(1.7f));
    if (i % 5 == 3) s.size.width = Dimension::percent(0.5f);
    if (i % 7 == 4) s.flex_grow = 1.0f;
    if (i == 9) s.display = Display::None;
    if (i == 11) s.position = Position::Absolute;
    plain.push_back(s);
  }
  std::vector<CheckedStyle> checked;
  for (const Style& s : plain) checked.push_back(CheckedStyle::check(s).value());
  // The replacement differs from child 3 in both width and height: 12.5 by 3.25 instead of half
  // the width by 10.
  Style other = sized(12.5f, 3.25f);
  CheckedStyle other_checked = CheckedStyle::check(other).value();

  // One layout of the whole container: what it is given, how child 3 departs from the others, and
  // whether it repeats the frame before it.
  struct Frame {
    const char* what;
    Style root;
    Size<AvailableSpace> space;
    // Child 3 as another checked style, as a plain style, restyled or
    // measured after it was made, or given a child.
    enum class Child3 { Same, OtherChecked, Plain, Restyled, Measured, WithChild } child3 { Child3::Same };
    // Set only where root style, space and children all equal those of the frame just before, so
    // that no node may be computed again.
    bool repeats { false };
  };
  Style column = flex_row();
  column.flex_direction = FlexDirection::Column;
  column.padding.top = LengthPercentage::length(0.4f);
  Style gapped = column;
  gapped.gap.height = LengthPercentage::length(2.2f);
  Style block;
  block.padding.left = LengthPercentage::length(3.3f);
  // The order matters: the kept tree can only reuse what the frames before left behind, so each
  // repeating frame stands right after its twin. Going back to the first frame after others have
  // come between must give the first layout, not that of the latest frame.
  const std::vector<Frame> frames {
    { "first", column, space(403.3f, 900) },
    { "the same again", column, space(403.3f, 900), Frame::Child3::Same, true },
    { "another space", column, space(250.6f, 300) },
    { "a content constraint", column, { AvailableSpace::max_content(), AvailableSpace::definite(300) } },
    { "another root style", gapped, space(250.6f, 300) },
    { "another checked child", gapped, space(250.6f, 300), Frame::Child3::OtherChecked },
    { "a plain child", gapped, space(250.6f, 300), Frame::Child3::Plain },
    { "a restyled child", gapped, space(250.6f, 300), Frame::Child3::Restyled },
    { "a measured child", gapped, space(250.6f, 300), Frame::Child3::Measured },
    { "a child with a child", gapped, space(250.6f, 300), Frame::Child3::WithChild },
    { "back to the first", column, space(403.3f, 900) },
    { "the first again", column, space(403.3f, 900), Frame::Child3::Same, true },
    { "a block", block, space(403.3f, 900) },
    { "a row", flex_row(), space(903.3f, 900) },
  };
  // Only a measured leaf is asked for its size, so this answer matters in the one frame that makes
  // child 3 measured.
  auto measure = [](NodeId, const MeasureInput&) { return Size<float> { 6.5f, 4.25f }; };
  // Declared outside the loop so that whatever the tree keeps across clear() is carried from frame
  // to frame; the fresh tree is made anew inside the loop and has nothing to reuse.
  LayoutTree kept;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    kept.clear();
    LayoutTree fresh;
    std::vector<NodeId> kept_children, fresh_children;
    for (size_t i = 0; i < plain.size(); ++i) {
      const bool third = i == 3;
      const bool other_style = third && f.child3 == Frame::Child3::OtherChecked;
      if (third && f.child3 == Frame::Child3::Plain) {
        // The style is the same as the checked one, so the boxes must not change; only the way the
        // leaf was made differs.
        kept_children.push_back(kept.new_leaf(plain[i]).value());
      } else {
        kept_children.push_back(kept.new_leaf(other_style ? other_checked : checked[i]));
      }
      // The tree to compare with takes the plain path throughout, so it does not depend on what is
      // being tested.
      fresh_children.push_back(fresh.new_leaf(other_style ? other : plain[i]).value());
    }
    NodeId kept3 = kept_children[3];
    NodeId fresh3 = fresh_children[3];
    // These edits come after the leaf was made from its checked style. A tree that compared only
    // the styles handed to new_leaf would miss them and reuse the layout of an earlier frame.
    if (f.child3 == Frame::Child3::Restyled) {
      ASSERT_TRUE(kept.set_style(kept3, other).ok());
      ASSERT_TRUE(fresh.set_style(fresh3, other).ok());
    } else if (f.child3 == Frame::Child3::Measured) {
      ASSERT_TRUE(kept.set_measured(kept3, true).ok());
      ASSERT_TRUE(fresh.set_measured(fresh3, true).ok());
    } else if (f.child3 == Frame::Child3::WithChild) {
      ASSERT_TRUE(kept.add_child(kept3, kept.new_leaf(sized(2.5f, 30.5f)).value()).ok());
      ASSERT_TRUE(fresh.add_child(fresh3, fresh.new_leaf(sized(2.5f, 30.5f)).value()).ok());
    }
    NodeId kept_root = kept.new_with_children(f.root, kept_children).value();
    NodeId fresh_root = fresh.new_with_children(f.root, fresh_children).value();
    // Read after the nodes are made and just before the layout, so that the difference below
    // counts this layout alone.
    const uint64_t before = kept.node_computations();
    ASSERT_TRUE(kept.compute_layout(kept_root, f.space, measure).ok());
    ASSERT_TRUE(fresh.compute_layout(fresh_root, f.space, measure).ok());
    if (f.repeats) {
      EXPECT_EQ(kept.node_computations(), before) << "the unchanged frame is copied";
    } else {
      // The counterpart of the check above: a changed frame must cause work, or a tree that copies
      // too eagerly could go unnoticed here.
      EXPECT_GT(kept.node_computations(), before);
    }
    EXPECT_EQ(kept.layout(kept_root), fresh.layout(fresh_root));
    // Unrounded boxes are compared too, since rounding can hide a difference of a fraction of a
    // unit.
    EXPECT_EQ(kept.unrounded_layout(kept_root), fresh.unrounded_layout(fresh_root));
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(kept.layout(kept_children[i]), fresh.layout(fresh_children[i])) << "child " << i;
      EXPECT_EQ(kept.unrounded_layout(kept_children[i]), fresh.unrounded_layout(fresh_children[i])) << "child " << i;
    }
    if (f.child3 == Frame::Child3::WithChild) {
      // The grandchild is reached through the tree, as its id was not kept when it was added.
      EXPECT_EQ(kept.layout(kept.children(kept3)[0]), fresh.layout(fresh.children(fresh3)[0]));
    }
  }
}

// A container of checked leaves laid out inside another box, taken out and
// copied from its last layout as a root keeps no result of its time inside:
// a later layout whose children meet their questions from then again lays
// them out as a fresh tree does.
TEST(LayoutTreeTest, AContainerCopiedFromItsLastLayoutForgetsItsLayoutInsideAnotherBox) {
  Style grow = sized(0.0f, 10.0f);
  // The 0 passed to sized is replaced at once: an auto width lets the item start from its empty
  // content and take its size from growing alone.
  grow.size.width = Dimension::auto_();
  grow.flex_grow = 1.0f;
  CheckedStyle item = CheckedStyle::check(grow).value();
  Style row = flex_row();
  // A fixed height keeps the row 50 high in all the layouts, so that only the width differs
  // between them.
  row.size.height = Dimension::length(50.0f);
  LayoutTree tree;
  std::vector<NodeId> children;
  for (int i = 0; i < 16; ++i) children.push_back(tree.new_leaf(item));
  NodeId root = tree.new_with_children(row, children).value();
  // The 16 items share 400 equally, 25 each.
  ASSERT_TRUE(tree.compute_layout(root, space(400, 300)).ok());
  // Inside a box 200 wide, then a root again, in the space of the first
  // layout (copied), then in a space 200 wide.
  NodeId outer = tree.new_with_children(Style {}, std::vector<NodeId> { root }).value();
  // Inside the outer box the row is 200 wide and the items are 12.5 each. These are the results
  // that must not outlive the next layout as a root.
  ASSERT_TRUE(tree.compute_layout(outer, space(200, 300)).ok());
  // Emptying the outer box gives the row no parent again, so that it is laid out as a root as it
  // was at first.
  ASSERT_TRUE(tree.set_children(outer, {}).ok());
  ASSERT_TRUE(tree.compute_layout(root, space(400, 300)).ok());
  // The items are back at 25 each, as in the first layout.
  EXPECT_EQ(tree.layout(children[0]).size.width, 25.0f);
  // The items are now asked for the same sizes as inside the outer box. An answer left from then
  // could be taken for a current one although the boxes were overwritten in between.
  ASSERT_TRUE(tree.compute_layout(root, space(200, 300)).ok());

  LayoutTree fresh;
  std::vector<NodeId> fresh_children;
  for (int i = 0; i < 16; ++i) fresh_children.push_back(fresh.new_leaf(grow).value());
  NodeId fresh_root = fresh.new_with_children(row, fresh_children).value();
  // The fresh tree sees only the last of the spaces, so nothing from an earlier layout can have
  // shaped its boxes.
  ASSERT_TRUE(fresh.compute_layout(fresh_root, space(200, 300)).ok());
  EXPECT_EQ(tree.unrounded_layout(root), fresh.unrounded_layout(fresh_root));
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(tree.unrounded_layout(children[i]), fresh.unrounded_layout(fresh_children[i])) << "child " << i;
    EXPECT_EQ(tree.layout(children[i]), fresh.layout(fresh_children[i])) << "child " << i;
  }
}

TEST(LayoutTreeTest, RefusesCyclesDuplicatesAndSecondParents) {
  LayoutTree tree;
  NodeId a = tree.new_leaf(Style {}).value();
  NodeId b = tree.new_leaf(Style {}).value();
  NodeId c = tree.new_leaf(Style {}).value();
  // The chain a, b, c is built from the top down by edits, so that each refusal below meets links
  // that already exist.
  ASSERT_TRUE(tree.set_children(a, std::vector<NodeId> { b }).ok());
  ASSERT_TRUE(tree.set_children(b, std::vector<NodeId> { c }).ok());

  // c stands below a, so taking a as its child would close the ring a, b, c, a. Finding this takes
  // a walk up the ancestors, not just a look at the direct parent.
  auto cycle = tree.set_children(c, std::vector<NodeId> { a });
  ASSERT_FALSE(cycle.ok());
  EXPECT_NE(cycle.error().display().find("would form a cycle"), std::string::npos);
  // The shortest cycle is a node that is its own child.
  EXPECT_FALSE(tree.set_children(a, std::vector<NodeId> { a }).ok());
  EXPECT_FALSE(tree.add_child(c, b).ok()) << "b already has a parent";

  NodeId d = tree.new_leaf(Style {}).value();
  // d has no parent yet, so the check for an existing parent alone would not catch the second
  // mention unless the first had already been attached.
  auto twice = tree.new_with_children(Style {}, std::vector<NodeId> { d, d });
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.error().display().find("appears twice"), std::string::npos);
  EXPECT_FALSE(tree.parent(d).has_value()) << "a refused list changes nothing";
  // The good id stands before the bad one on purpose: a list attached one by one would leave d
  // with a parent when b is refused.
  auto second_parent = tree.new_with_children(Style {}, std::vector<NodeId> { d, b });
  ASSERT_FALSE(second_parent.ok());
  EXPECT_NE(second_parent.error().display().find("already has a parent"), std::string::npos);
  EXPECT_FALSE(tree.parent(d).has_value());
  EXPECT_EQ(tree.parent(b), a);
  NodeId removed = tree.new_leaf(Style {}).value();
  ASSERT_TRUE(tree.remove(removed).ok());
  // The same order with a removed id: the whole list has to be checked before the first link is
  // made.
  EXPECT_FALSE(tree.new_with_children(Style {}, std::vector<NodeId> { d, removed }).ok());
  EXPECT_FALSE(tree.parent(d).has_value());
  // After three refusals d can still be adopted as if nothing had happened.
  NodeId adopted = tree.new_with_children(Style {}, std::vector<NodeId> { d }).value();
  EXPECT_EQ(tree.parent(d), adopted);

  // The tree is unchanged and still lays out.
  EXPECT_EQ(tree.children(c).size(), 0u);
  EXPECT_TRUE(tree.compute_layout(a, space(100, 100)).ok());
}

TEST(LayoutTreeTest, StaleIdsAreRefusedByEditsAndStopReads) {
  LayoutTree tree;
  NodeId a = tree.new_leaf(Style {}).value();
  ASSERT_TRUE(tree.remove(a).ok());
  EXPECT_FALSE(tree.contains(a));
  // The freed slot is taken again, so the index alone cannot tell the old node from the new one;
  // the version does.
  NodeId reused = tree.new_leaf(Style {}).value();
  EXPECT_EQ(reused.index, a.index);
  EXPECT_NE(reused.version, a.version);
  // Edits and layouts return a result and so can report a stale id as an error, leaving the node
  // that now holds the slot alone.
  EXPECT_FALSE(tree.set_style(a, Style {}).ok());
  EXPECT_FALSE(tree.compute_layout(a, space(10, 10)).ok());
  EXPECT_FALSE(tree.mark_dirty(a).ok());
  // A read has no result to carry an error, so it stops the program instead. The death test runs
  // it in a child process, and this one goes on.
  EXPECT_DEATH((void)tree.layout(a), "stale or unknown node id");

  tree.clear();
  // This id was current until the clear, which ends every id handed out before it.
  EXPECT_FALSE(tree.contains(reused));
  EXPECT_EQ(tree.node_count(), 0u);
}

TEST(LayoutTreeTest, AnIdStaysStaleAcrossAnyNumberOfClears) {
  LayoutTree tree;
  (void)tree.new_leaf(Style {}).value();
  // Made second, so that it gets a slot that the single leaf of each round below does not take.
  const NodeId kept = tree.new_leaf(Style {}).value();
  tree.clear();
  // Its slot is not taken again for longer than clears are counted apart.
  for (int round = 0; round < 70'000; ++round) {
    NodeId only = tree.new_leaf(Style {}).value();
    // Guards the setup: if a round took this slot, its version would be renewed and the test would
    // no longer cover a slot left alone for long.
    ASSERT_NE(only.index, kept.index);
    // Asked in each round, because a counter that wraps would make the old id valid only for a
    // moment and a check at the end could miss it.
    ASSERT_FALSE(tree.contains(kept)) << "after " << round + 1 << " clears";
    tree.clear();
  }
  (void)tree.new_leaf(Style {}).value();
  NodeId again = tree.new_leaf(Style {}).value();
  // The second leaf at last takes the slot again. Its version must still be new, although the slot
  // was not used in any of the rounds.
  EXPECT_EQ(again.index, kept.index);
  EXPECT_NE(again.version, kept.version);
  EXPECT_FALSE(tree.contains(kept));
  EXPECT_TRUE(tree.contains(again));
  EXPECT_EQ(tree.node_count(), 2u);
}

TEST(LayoutTreeTest, RefusesANonFiniteSpace) {
  LayoutTree tree;
  NodeId a = tree.new_leaf(Style {}).value();
  // Neither NaN nor infinity can stand for a definite length; space without a limit is asked for
  // as max-content instead.
  EXPECT_FALSE(tree.compute_layout(a, space(std::nanf(""), 10)).ok());
  EXPECT_FALSE(tree.compute_layout(a, space(10, std::numeric_limits<float>::infinity())).ok());
  ASSERT_TRUE(tree.compute_layout(a, space(-5, 10)).ok()) << "a negative space is clamped";
  // The -5 counts as 0, and the auto width fills just that.
  EXPECT_EQ(tree.layout(a).size.width, 0.0f);
}

TEST(LayoutTreeTest, RemoveDetachesFromParentAndChildren) {
  LayoutTree tree;
  NodeId leaf = tree.new_leaf(sized(10, 10)).value();
  NodeId mid = tree.new_with_children(Style {}, std::vector<NodeId> { leaf }).value();
  NodeId root = tree.new_with_children(flex_row(), std::vector<NodeId> { mid }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100)).ok());
  // The height of 10 comes from the leaf through the middle box, as neither the middle box nor the
  // root has a height of its own.
  EXPECT_EQ(tree.layout(root).size.height, 10.0f);
  ASSERT_TRUE(tree.remove(mid).ok());
  // Both links of the removed node are cut, upwards and downwards. The leaf is not removed with it
  // but lives on without a parent.
  EXPECT_TRUE(tree.children(root).empty());
  EXPECT_FALSE(tree.parent(leaf).has_value());
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100)).ok());
  EXPECT_EQ(tree.layout(root).size.height, 0.0f) << "the removal invalidated the root's cache";
}

TEST(LayoutTreeTest, MeasuredLeavesSeeContentBoxSizes) {
  LayoutTree tree;
  Style text;
  text.padding = Rect<LengthPercentage>::all(LengthPercentage::length(5));
  text.border = Rect<LengthPercentage>::all(LengthPercentage::length(1));
  text.margin.left = Dimension::length(8);
  NodeId t = tree.new_measured_leaf(text).value();
  Style col;
  col.display = Display::Flex;
  col.flex_direction = FlexDirection::Column;
  col.size.width = Dimension::length(200);
  NodeId root = tree.new_with_children(col, std::vector<NodeId> { t }).value();

  std::vector<MeasureInput> calls;
  ASSERT_TRUE(tree.compute_layout(root, space(800, 600), [&](NodeId, const MeasureInput& in) {
                    calls.push_back(in);
                    // The height depends on whether the width is known, so the final box shows
                    // which of the answers was used.
                    return Size<float> { 50, in.known_dimensions.width ? 20.0f : 10.0f };
                  }).ok());
  ASSERT_FALSE(calls.empty());
  // Stretched across the column: the known width is the content box,
  // 200 - 8 (margin) - 12 (padding and border).
  bool saw_known = false;
  // Calls without a known width may also occur and are not judged; the flag makes sure that the
  // loop checked at least one.
  for (const MeasureInput& in : calls) {
    if (in.known_dimensions.width) {
      EXPECT_EQ(*in.known_dimensions.width, 180.0f);
      EXPECT_EQ(in.available_space.width, AvailableSpace::definite(180.0f));
      saw_known = true;
    }
  }
  EXPECT_TRUE(saw_known);
  const Layout& l = tree.layout(t);
  EXPECT_EQ(l.location, (Point<float> { 8, 0 }));
  // The border box is 200 - 8 = 192 wide. Its height is the 20 answered for a known width plus 12
  // of padding and border.
  EXPECT_EQ(l.size, (Size<float> { 192, 32 }));
  EXPECT_EQ(l.padding, Rect<float>::all(5));
  EXPECT_EQ(l.border, Rect<float>::all(1));
  EXPECT_EQ(l.margin.left, 8.0f);
}

// The two bad answers differ in kind: NaN would spread through every sum it enters, and a negative
// size would pull later boxes backwards. Both count as 0.
TEST(LayoutTreeTest, MeasureResultsThatAreNotSizesCountAsZero) {
  LayoutTree tree;
  NodeId t = tree.new_measured_leaf(Style {}).value();
  NodeId root = tree.new_with_children(flex_row(), std::vector<NodeId> { t }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100), [](NodeId, const MeasureInput&) {
                    return Size<float> { std::nanf(""), -4.0f };
                  }).ok());
  EXPECT_EQ(tree.layout(t).size, (Size<float> { 0, 0 }));
}

TEST(LayoutTreeTest, CachedResultsSurviveUntilMarkedDirty) {
  LayoutTree tree;
  NodeId t = tree.new_measured_leaf(Style {}).value();
  NodeId root = tree.new_with_children(flex_row(), std::vector<NodeId> { t }).value();
  float width = 40;
  // The callback reads the width by reference, so its answer can change without any edit to the
  // tree.
  auto measure = [&](NodeId, const MeasureInput& in) {
    return Size<float> { in.known_dimensions.width.value_or(width), 10 };
  };
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100), measure).ok());
  uint64_t calls = tree.measure_calls();
  EXPECT_EQ(tree.layout(t).size.width, 40.0f);

  width = 60;
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100), measure).ok());
  // The layout is answered from the cache with the old 40, which is why a caller whose content
  // changes has to mark the leaf dirty.
  EXPECT_EQ(tree.measure_calls(), calls) << "nothing changed that the tree knows of";
  EXPECT_EQ(tree.layout(t).size.width, 40.0f);

  // Only the leaf is marked, yet the layout starts at the root. The mark therefore has to reach
  // the ancestors, or the root would answer from its own cache and never come to the leaf.
  ASSERT_TRUE(tree.mark_dirty(t).ok());
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100), measure).ok());
  EXPECT_GT(tree.measure_calls(), calls);
  EXPECT_EQ(tree.layout(t).size.width, 60.0f);
}

TEST(LayoutTreeTest, LayingOutASubtreeAgainRefreshesItsAncestorsLater) {
  LayoutTree tree;
  NodeId leaf = tree.new_leaf(Style {}).value();
  Style inner = flex_row();
  // Growth makes the middle box as wide as its root, so its width tells which of the two layouts
  // wrote it last.
  inner.flex_grow = 1;
  NodeId mid = tree.new_with_children(inner, std::vector<NodeId> { leaf }).value();
  NodeId root = tree.new_with_children(flex_row(), std::vector<NodeId> { mid }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(300, 50)).ok());
  EXPECT_EQ(tree.layout(mid).size.width, 300.0f);
  // The subtree alone, in another space.
  ASSERT_TRUE(tree.compute_layout(mid, space(120, 50)).ok());
  // The middle box now holds a result that does not fit its parent, whose own cache still
  // describes the layout at 300.
  EXPECT_EQ(tree.layout(mid).size.width, 120.0f);
  // Laying out the root again puts the subtree back.
  ASSERT_TRUE(tree.compute_layout(root, space(300, 50)).ok());
  // The root's input is the same as in its first layout and no edit was made, so a cache that
  // looked at those alone would leave the 120 in place.
  EXPECT_EQ(tree.layout(mid).size.width, 300.0f);
}

TEST(LayoutTreeTest, ASecondComputationInOtherSpaceReplacesTheFirst) {
  LayoutTree tree;
  Style grow;
  grow.flex_grow = 1;
  NodeId inner = tree.new_leaf(Style {}).value();
  NodeId item = tree.new_with_children(grow, std::vector<NodeId> { inner }).value();
  NodeId root = tree.new_with_children(flex_row(), std::vector<NodeId> { item }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(300, 50)).ok());
  ASSERT_TRUE(tree.compute_layout(root, space(120, 50)).ok());
  // No node was edited between the two layouts. The new space alone has to pass through every
  // level: the row, its growing item and the block inside it.
  EXPECT_EQ(tree.layout(root).size.width, 120.0f);
  EXPECT_EQ(tree.layout(item).size.width, 120.0f);
  EXPECT_EQ(tree.layout(inner).size.width, 120.0f);
}

// A text item in a shrink-to-fit row is asked for its min-content and
// max-content widths, then laid out at a definite width.
TEST(LayoutTreeTest, MeasureCallbacksSeeEachKindOfSpace) {
  LayoutTree tree;
  NodeId text = tree.new_measured_leaf(Style {}).value();
  Style rigid = sized(90, 10);
  // The filler cannot shrink, so the text has to give up the whole of what the row lacks.
  rigid.flex_shrink = 0;
  NodeId filler = tree.new_leaf(rigid).value();
  NodeId row = tree.new_with_children(flex_row(), std::vector<NodeId> { text, filler }).value();
  Style col;
  col.display = Display::Flex;
  col.flex_direction = FlexDirection::Column;
  // Without this the column would stretch the row to its own width, and the row would not have to
  // ask its items for their content widths.
  col.align_items = AlignItems::FlexStart;
  NodeId root = tree.new_with_children(col, std::vector<NodeId> { row }).value();
  bool min = false, max = false;
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100), [&](NodeId, const MeasureInput& in) {
                    AvailableSpace w = in.available_space.width;
                    min = min || w.is_min_content();
                    max = max || w.is_max_content();
                    if (in.known_dimensions.width) return Size<float> { *in.known_dimensions.width, 30 };
                    // Narrow answers are taller, as with wrapped text: 10 by 30 at its narrowest
                    // and 50 by 10 on one line.
                    return w.is_min_content() ? Size<float> { 10, 30 } : Size<float> { 50, 10 };
                  }).ok());
  EXPECT_TRUE(min);
  EXPECT_TRUE(max);
  // The row fits 100: the text shrinks to 10, its min-content width, beside
  // the inflexible 90.
  EXPECT_EQ(tree.layout(row).size.width, 100.0f);
  // The items ask for 50 + 90 = 140 in a row of 100. The text loses the missing 40 and ends at 10,
  // which is also the least it may shrink to.
  EXPECT_EQ(tree.layout(text).size.width, 10.0f);
  // A height of 30 shows that the text did not keep the 10 of its one-line answer once its width
  // had changed.
  EXPECT_EQ(tree.layout(text).size.height, 30.0f);
}

TEST(LayoutTreeTest, RoundingKeepsAdjacentBoxesAdjacent) {
  LayoutTree tree;
  std::vector<NodeId> kids;
  for (int i = 0; i < 3; ++i) {
    Style s;
    s.flex_grow = 1;
    kids.push_back(tree.new_leaf(s).value());
  }
  Style row = flex_row();
  row.size.width = Dimension::length(100);
  NodeId root = tree.new_with_children(row, kids).value();
  // Edges are rounded, not widths. They lie at 0, 33.33, 66.67 and 100 and become 0, 33, 67 and
  // 100, so the widths are 33, 34 and 33. Rounding each width by itself would give 33 three times
  // and leave one unit over.
  ASSERT_TRUE(tree.compute_layout(root, space(800, 600)).ok());
  EXPECT_EQ(tree.layout(kids[0]).location.x, 0.0f);
  EXPECT_EQ(tree.layout(kids[0]).size.width, 33.0f);
  EXPECT_EQ(tree.layout(kids[1]).location.x, 33.0f);
  EXPECT_EQ(tree.layout(kids[1]).size.width, 34.0f);
  EXPECT_EQ(tree.layout(kids[2]).location.x, 67.0f);
  EXPECT_EQ(tree.layout(kids[2]).size.width, 33.0f);
  EXPECT_NEAR(tree.unrounded_layout(kids[1]).size.width, 100.0f / 3, 1e-4);
  // No new layout is made here: turning rounding off changes what layout() returns from the
  // results already there.
  tree.set_rounding(false);
  EXPECT_NEAR(tree.layout(kids[1]).location.x, 100.0f / 3, 1e-4);
}

TEST(LayoutTreeTest, RoundingIsCumulativeAcrossNesting) {
  LayoutTree tree;
  // The NaN never reaches the tree, which would refuse it: the next line sets the width to auto.
  // Only the height of 1.5 is kept.
  Style c = sized(std::numeric_limits<float>::quiet_NaN(), 1.5f);
  c.size.width = Dimension::auto_();
  NodeId child = tree.new_leaf(c).value();
  Style p;
  p.padding.left = LengthPercentage::length(0.4f);
  NodeId mid = tree.new_with_children(p, std::vector<NodeId> { child }).value();
  Style r;
  r.size.width = Dimension::length(10);
  r.padding.left = LengthPercentage::length(0.4f);
  NodeId root = tree.new_with_children(r, std::vector<NodeId> { mid }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100)).ok());
  // Absolute edges: mid at 0.4 → 0, child at 0.8 → 1; right edges at 10.
  EXPECT_EQ(tree.layout(mid).location.x, 0.0f);
  // Its width without rounding is 9.6, but its edges at 0.4 and 10 round to 0 and 10.
  EXPECT_EQ(tree.layout(mid).size.width, 10.0f);
  // By itself the child's offset of 0.4 would round to 0. Its absolute edge at 0.8 rounds to 1,
  // and the offset is counted from its parent's rounded edge at 0.
  EXPECT_EQ(tree.layout(child).location.x, 1.0f);
  EXPECT_EQ(tree.layout(child).size.width, 9.0f);
  // The height of 1.5 comes from the child, and the bottom edge rounds up to 2.
  EXPECT_EQ(tree.layout(root).size.height, 2.0f);
}

TEST(LayoutTreeTest, ContentSizeAndScrollbarGutter) {
  LayoutTree tree;
  NodeId big = tree.new_leaf(sized(300, 200)).value();
  Style view;
  view.size = { Dimension::length(100), Dimension::length(80) };
  // Both axes scroll, so each of them sets aside a gutter of 8.
  view.overflow = { Overflow::Scroll, Overflow::Scroll };
  view.scrollbar_width = 8;
  view.padding = Rect<LengthPercentage>::all(LengthPercentage::length(4));
  NodeId root = tree.new_with_children(view, std::vector<NodeId> { big }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(800, 600)).ok());
  const Layout& l = tree.layout(root);
  EXPECT_EQ(l.scrollbar_size, (Size<float> { 8, 8 }));
  // The child's 300 by 200 plus 4 of padding on each side. The content size is not cut to the 100
  // by 80 of the box, as it tells how far the box can scroll.
  EXPECT_EQ(l.content_size, (Size<float> { 308, 208 }));
  EXPECT_EQ(tree.layout(big).location, (Point<float> { 4, 4 }));
}

TEST(LayoutTreeTest, DisplayNoneRootAndDescendants) {
  LayoutTree tree;
  NodeId leaf = tree.new_leaf(sized(10, 10)).value();
  Style none;
  none.display = Display::None;
  NodeId root = tree.new_with_children(none, std::vector<NodeId> { leaf }).value();
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100)).ok());
  EXPECT_EQ(tree.layout(root).size, (Size<float> { 0, 0 }));
  // The leaf has a fixed size and is not hidden itself, so its zero comes from the hidden root
  // alone.
  EXPECT_EQ(tree.layout(leaf).size, (Size<float> { 0, 0 }));
  // Shown again: the hidden descendants are laid out afresh.
  ASSERT_TRUE(tree.set_style(root, Style {}).ok());
  ASSERT_TRUE(tree.compute_layout(root, space(100, 100)).ok());
  // The zeros written while hidden must not be taken for a cached result now that the root is
  // shown again.
  EXPECT_EQ(tree.layout(leaf).size, (Size<float> { 10, 10 }));
}

// Nested rows, each a text leaf beside the next row: every level's results
// are reused, so the measure calls grow with the number of leaves, not
// exponentially with the depth.
TEST(LayoutTreeTest, NestedFlexRowsMeasureEachLeafABoundedNumberOfTimes) {
  // Two depths tell linear growth from exponential: asking each level twice without reuse would
  // pass a million calls at depth 20, where the limit is 84.
  for (int depth : { 5, 20 }) {
    LayoutTree tree;
    Style leaf;
    NodeId inner = tree.new_measured_leaf(leaf).value();
    for (int i = 0; i < depth; ++i) {
      NodeId text = tree.new_measured_leaf(leaf).value();
      Style row = flex_row();
      row.flex_grow = 1;
      row.flex_shrink = 1;
      // Each round wraps the row made so far, so the last row made is the outermost and the first
      // measured leaf the innermost.
      inner = tree.new_with_children(row, std::vector<NodeId> { text, inner }).value();
    }
    Style col;
    col.display = Display::Flex;
    col.flex_direction = FlexDirection::Column;
    NodeId root = tree.new_with_children(col, std::vector<NodeId> { inner }).value();
    auto measure = [](NodeId, const MeasureInput& in) {
      // The content keeps an area of 400: 10 wide gives 40 high, and 40 wide gives 10 high. The
      // divisor is at least 10, so a width of 0 does no harm.
      float w = in.known_dimensions.width.value_or(in.available_space.width.is_min_content() ? 10.0f : 40.0f);
      return Size<float> { w, 400.0f / std::max(w, 10.0f) };
    };
    ASSERT_TRUE(tree.compute_layout(root, space(2000, 600), measure).ok());
    const uint64_t leaves = static_cast<uint64_t>(depth) + 1;
    EXPECT_LE(tree.measure_calls(), 4 * leaves) << "depth " << depth;
    // The tree has depth + 1 leaves, depth rows and the column, which makes 2 * leaves nodes, with
    // at most 6 computations for each on average. At depth 20 that is 42 nodes and 252
    // computations.
    EXPECT_LE(tree.node_computations(), 6 * (2 * leaves)) << "depth " << depth;
  }
}

// Runs `fn` on a thread with a 2 MiB stack.
void on_small_stack(std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes; the
  // function to run travels through the void pointer.
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, &fn), 0);
  // The thread works on this function's own parameter, so it has to end before the call returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A chain of 10,000 nested boxes, alternating block, flex row, flex column
// and grid, each with padding, ending in a measured leaf.
TEST(LayoutTreeTest, TenThousandNestedNodesFitATwoMebibyteStack) {
  // ASSERT macros inside this lambda return from the lambda only, which ends the thread; failures
  // are still recorded for the test.
  on_small_stack([] {
    LayoutTree tree;
    NodeId node = tree.new_measured_leaf(Style {}).value();
    NodeId leaf = node;
    // Counting from 1 gives 9,999 boxes around the leaf, 10,000 nodes in all.
    for (int i = 1; i < 10000; ++i) {
      Style s;
      switch (i % 4) {
        case 0:
          s.display = Display::Block;
          break;
        case 1:
          s.display = Display::Flex;
          break;
        case 2:
          s.display = Display::Flex;
          s.flex_direction = FlexDirection::Column;
          break;
        default:
          s.display = Display::Grid;
          s.grid_template_columns = repeat_tracks(1, GridTrackMinSize::Zero);
          break;
      }
      s.padding.left = LengthPercentage::length(0.01f);
      // The node becomes the new outermost box in each round, while the leaf variable keeps hold
      // of the innermost.
      node = tree.new_with_children(s, std::vector<NodeId> { node }).value();
    }
    ASSERT_EQ(tree.node_count(), 10000u);
    auto measure = [](NodeId, const MeasureInput& in) {
      return Size<float> { in.known_dimensions.width.value_or(5.0f), 7.0f };
    };
    ASSERT_TRUE(tree.compute_layout(node, space(1000, 1000), measure).ok());
    EXPECT_EQ(tree.layout(node).size.width, 1000.0f);
    // The padding is on the left side only, so the leaf's height of 7 passes unchanged through all
    // the levels.
    EXPECT_EQ(tree.layout(node).size.height, 7.0f);
    EXPECT_EQ(tree.layout(leaf).size.height, 7.0f);
    float x = 0;
    // A location is relative to the parent, so the sum along the parents is the leaf's absolute
    // offset: 9,999 paddings of 0.01, or 99.99. The tolerance leaves room for the error of that
    // many float additions.
    for (std::optional<NodeId> n = leaf; n; n = tree.parent(*n)) x += tree.unrounded_layout(*n).location.x;
    EXPECT_NEAR(x, 0.01f * 9999, 0.05f) << "each level starts its child after its padding";
    // A second pass over the same tree is served from the caches.
    uint64_t computations = tree.node_computations();
    ASSERT_TRUE(tree.compute_layout(node, space(1000, 1000), measure).ok());
    // The same space and no edits: not even the root may be computed again.
    EXPECT_EQ(tree.node_computations(), computations + 0);
    // Display none on the root hides the whole chain without recursion.
    Style none;
    none.display = Display::None;
    ASSERT_TRUE(tree.set_style(node, none).ok());
    ASSERT_TRUE(tree.compute_layout(node, space(1000, 1000), measure).ok());
    // The leaf had a height of 7 before, so the 0 shows that hiding the root reached the far end
    // of the chain.
    EXPECT_EQ(tree.layout(leaf).size.height, 0.0f);
  });
}

}  // namespace
