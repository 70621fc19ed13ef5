/*
 * Checks the bookkeeping behind a scrolling list without opening a window: items are planted as
 * already measured, the anchor and last layout are set by hand, and the results are compared with
 * sums that can be done on paper. A position is an item index plus pixels into that item; item_top
 * turns it into a distance from the top and offset_for_height turns a distance back. Without an
 * anchor a top list rests at item 0 and a bottom list follows its end, which is why several bottom
 * cases expect the anchor to vanish. Scrollbar offsets are the same distances with a negative
 * sign.
 */
#include "loom/components/list_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace loom::components {
namespace {

using geometry::px;

// A list of `count` items, each measured `height` pixels tall.
ListState measured_list(std::size_t count, float height, ListAlignment alignment) {
  ListState state(count, alignment, px(0));
  std::vector<ListStateItem> items(count, ListStateItem {ListStateItem::Measured {{px(100), px(height)}, {}}});
  // Swapping in measured items gives the scroll arithmetic real heights with no layout pass. The
  // last layout stays unset, so a test that depends on the viewport has to call set_last_layout
  // itself.
  state.borrow_mut()->items = ListState::Items::from_items(std::move(items));
  return state;
}

// Writes the anchor directly, with none of the clamping that scroll_by applies, so a test can
// start from a position of its choice.
void set_anchor(ListState& state, std::optional<ListOffset> anchor) { state.borrow_mut()->scroll_anchor = anchor; }

TEST(ListStateTest, NewStateHasUnmeasuredItemsAndNoAnchor) {
  ListState state(4, ListAlignment::Bottom, px(1024));
  auto r = state.borrow_mut();
  EXPECT_EQ(r->items.size(), 4u);
  EXPECT_EQ(r->items.summary().unrendered_count, 4u);
  EXPECT_EQ(r->items.summary().rendered_count, 0u);
  EXPECT_EQ(r->items.summary().height, px(0));
  EXPECT_FALSE(r->scroll_anchor);
  EXPECT_FALSE(r->last_layout_bounds);
  EXPECT_FALSE(r->last_padding);
  EXPECT_FALSE(r->scrollbar_drag_height);
  EXPECT_EQ(r->overdraw, px(1024));
}

TEST(ListStateTest, SummaryCountsHintsAndFocusHandles) {
  ListStateItem hinted {ListStateItem::Unmeasured {Size<Pixels> {px(5), px(7)}, {}}};
  ListStateItem measured {ListStateItem::Measured {{px(5), px(11)}, focus::FocusHandle {}}};
  ListStateSummary sum = hinted.summary();
  sum += measured.summary();
  EXPECT_EQ(sum.count, 2u);
  EXPECT_EQ(sum.rendered_count, 1u);
  EXPECT_EQ(sum.unrendered_count, 1u);
  // An unmeasured item with a size hint still contributes its height: 7 + 11 = 18.
  EXPECT_EQ(sum.height, px(18));
  EXPECT_EQ(sum.unsized_count, 0u);  // the hint gives its height
  EXPECT_EQ(ListStateItem {}.summary().unsized_count, 1u);
  EXPECT_TRUE(sum.has_focus_handles);
  EXPECT_FALSE(hinted.summary().has_focus_handles);
}

TEST(ListStateTest, SpliceAdjustsTheAnchor) {
  struct Case {
    const char* name;
    std::size_t start, end, count;
    ListOffset expected;
  };
  // The anchor starts 10 px into item 5. A splice that ends at or before item 5 shifts the index
  // and keeps the pixels: replacing 0..3 by one item gives 5 - 3 + 1 = 3. A splice that removes
  // item 5 moves the anchor to the start of the range with no pixels, as the item they referred to
  // is gone. An insertion exactly at 5 counts as above it, so the same content stays at the top of
  // the view.
  const std::vector<Case> cases {
      {"insert above", 2, 2, 1, {6, px(10)}},
      {"remove the anchored item", 5, 6, 0, {5, px(0)}},
      {"remove below", 7, 8, 0, {5, px(10)}},
      {"replace a range around it", 3, 7, 2, {3, px(0)}},
      {"replace a range above it", 0, 3, 1, {3, px(10)}},
      {"insert at the anchor", 5, 5, 2, {7, px(10)}},
  };
  for (const Case& c : cases) {
    ListState state = measured_list(10, 20, ListAlignment::Top);
    set_anchor(state, ListOffset {5, px(10)});
    state.splice_items(c.start, c.end, c.count);
    EXPECT_EQ(state.scroll_anchor(), c.expected) << c.name;
    EXPECT_EQ(state.item_count(), 10 - (c.end - c.start) + c.count) << c.name;
  }
}

TEST(ListStateTest, SplicedItemsAreUnmeasuredAndOthersKeepTheirSize) {
  ListState state = measured_list(5, 20, ListAlignment::Bottom);
  state.splice_items(1, 2, 2);
  auto r = state.borrow_mut();
  // One of five items goes and two new ones come in, leaving four measured at 4 * 20 = 80 px and
  // two that add no height yet. The old item 2 is now item 3 and keeps its size.
  EXPECT_EQ(r->items.summary().rendered_count, 4u);
  EXPECT_EQ(r->items.summary().unrendered_count, 2u);
  EXPECT_EQ(r->items.summary().height, px(80));
  EXPECT_FALSE(r->items.at(1).is_measured());
  EXPECT_TRUE(r->items.at(3).is_measured());
}

TEST(ListStateTest, BottomListAtItsEndStaysUnanchoredWhenAnItemIsAppended) {
  ListState state = measured_list(3, 20, ListAlignment::Bottom);
  state.splice_items(3, 3, 1);
  EXPECT_FALSE(state.scroll_anchor());
  // The effective position of an unanchored bottom list is derived from the item count, so it
  // moves from 3 to 4 with the append and the list keeps following its end.
  EXPECT_EQ(state.effective_scroll_anchor(), (ListOffset {4, px(0)}));
}

TEST(ListStateTest, EffectiveAnchorFollowsTheAlignment) {
  EXPECT_EQ(ListState(3, ListAlignment::Top, px(0)).effective_scroll_anchor(), (ListOffset {0, px(0)}));
  EXPECT_EQ(ListState(3, ListAlignment::Bottom, px(0)).effective_scroll_anchor(), (ListOffset {3, px(0)}));
  ListState anchored(3, ListAlignment::Bottom, px(0));
  set_anchor(anchored, ListOffset {1, px(4)});
  EXPECT_EQ(anchored.effective_scroll_anchor(), (ListOffset {1, px(4)}));
}

TEST(ListStateTest, ItemTopAndOffsetForHeight) {
  ListState state = measured_list(5, 20, ListAlignment::Top);
  EXPECT_EQ(state.item_top(0, px(3)), px(3));
  EXPECT_EQ(state.item_top(2, px(5)), px(45));
  EXPECT_EQ(state.item_top(9, px(5)), px(105));  // past the end: the total height plus the offset

  EXPECT_EQ(state.offset_for_height(px(0)), (ListOffset {0, px(0)}));
  EXPECT_EQ(state.offset_for_height(px(19.5f)), (ListOffset {0, px(19.5f)}));
  // A distance exactly on a boundary belongs to the item that begins there, not to the end of the
  // one before.
  EXPECT_EQ(state.offset_for_height(px(20)), (ListOffset {1, px(0)}));
  EXPECT_EQ(state.offset_for_height(px(45)), (ListOffset {2, px(5)}));
  EXPECT_EQ(state.offset_for_height(px(100)), (ListOffset {5, px(0)}));
  // Beyond the 100 px of content the index stays at the item count and the remainder, 130 - 100 =
  // 30, is kept as pixels.
  EXPECT_EQ(state.offset_for_height(px(130)), (ListOffset {5, px(30)}));
}

// 10 items of 20 pixels in a 50 pixel viewport: max top 150.
TEST(ListStateTest, ScrollByClampsAtTopAndEnd) {
  struct Case {
    const char* name;
    ListAlignment alignment;
    ListOffset from;
    float delta_y;
    std::optional<ListOffset> expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // A negative delta moves the view down. From item 2 (top 40), -15 gives 55, which is item 2 plus
  // 15; +5 gives 35, which is item 1 plus 15. The limit of 150 is item 7 plus 10, and a bottom
  // list that reaches it drops its anchor. {10, 0} stands for a top of 200, so 65 up gives 135,
  // item 6 plus 15.
  const std::vector<Case> cases {
      {"down a little", ListAlignment::Top, {2, px(0)}, -15, ListOffset {2, px(15)}},
      {"up a little", ListAlignment::Top, {2, px(0)}, 5, ListOffset {1, px(15)}},
      {"past the top", ListAlignment::Top, {1, px(0)}, 500, ListOffset {0, px(0)}},
      {"past the end, top aligned", ListAlignment::Top, {1, px(0)}, -500, ListOffset {7, px(10)}},
      {"past the end, bottom aligned", ListAlignment::Bottom, {1, px(0)}, -500, std::nullopt},
      {"onto the end, bottom aligned", ListAlignment::Bottom, {7, px(0)}, -10, std::nullopt},
      {"up from the end, bottom aligned", ListAlignment::Bottom, {10, px(0)}, 65, ListOffset {6, px(15)}},
      {"infinite up", ListAlignment::Top, {3, px(0)}, inf, ListOffset {0, px(0)}},
      {"infinite down", ListAlignment::Bottom, {3, px(0)}, -inf, std::nullopt},
  };
  for (const Case& c : cases) {
    ListState state = measured_list(10, 20, c.alignment);
    // This anchor differs from the starting points in the table, so a result computed from the
    // stored anchor and not from the passed position would show up.
    set_anchor(state, ListOffset {3, px(3)});
    state.scroll_by(c.from, px(50), {px(0), px(c.delta_y)});
    EXPECT_EQ(state.scroll_anchor(), c.expected) << c.name;
  }
}

TEST(ListStateTest, NanDeltaLeavesAValidPosition) {
  for (float nan : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()}) {
    ListState state = measured_list(10, 20, ListAlignment::Top);
    state.scroll_by({3, px(0)}, px(50), {px(0), px(nan)});
    ListOffset top = state.effective_scroll_anchor();
    Pixels height = state.item_top(top);
    // A NaN has no place in the range, so either end, 0 or 150, is accepted; what matters is that
    // no NaN reaches the stored position.
    EXPECT_TRUE(height == px(0) || height == px(150)) << height.value;
    EXPECT_LE(top.item_ix, 10u);
  }
}

TEST(ListStateTest, PaddingAddsToTheScrollRange) {
  ListState state = measured_list(10, 20, ListAlignment::Top);
  state.set_last_layout({{}, {px(100), px(50)}}, {px(8), px(0), px(12), px(0)});
  state.scroll_by({0, px(0)}, px(50), {px(0), px(-1000)});
  // The padding of 8 and 12 extends the content: 200 + 20 - 50 = 170.
  EXPECT_EQ(state.item_top(state.effective_scroll_anchor()), px(170));
}

TEST(ListStateTest, ShortContentNeverScrolls) {
  for (ListAlignment alignment : {ListAlignment::Top, ListAlignment::Bottom}) {
    for (float delta : {-40.0f, 40.0f}) {
      ListState state = measured_list(3, 20, alignment);
      state.scroll_by({1, px(5)}, px(200), {px(0), px(delta)});
      // The content is 60 px in a 200 px view, so there is no range to scroll in. The top list is
      // pinned to item 0, while the bottom list stays unanchored at position {3, 0}, whose top is
      // 60.
      EXPECT_EQ(state.item_top(state.effective_scroll_anchor()),
                alignment == ListAlignment::Top ? px(0) : px(60));
      if (alignment == ListAlignment::Bottom) EXPECT_FALSE(state.scroll_anchor());
      else EXPECT_EQ(state.scroll_anchor(), (ListOffset {0, px(0)}));
    }
  }
}

TEST(ListStateTest, MaxOffsetHeightUsesTheLastBoundsAndTheDragHeight) {
  ListState state = measured_list(10, 20, ListAlignment::Bottom);
  EXPECT_EQ(state.max_offset_height(), px(200));  // no layout yet: a zero viewport
  EXPECT_EQ(state.viewport_bounds(), Bounds<Pixels> {});
  state.set_last_layout({{}, {px(100), px(50)}}, {px(8), px(0), px(8), px(0)});
  EXPECT_EQ(state.max_offset_height(), px(150));  // padding not included

  // Starting the drag records the current content height of 200, which then stands in for the live
  // height until the drag ends.
  state.scrollbar_drag_started();
  {
    auto r = state.borrow_mut();
    // push_back returns the new collection, so the result has to be assigned back. The enclosing
    // scope ends the borrow before the state's own methods are called again.
    r->items = r->items.push_back(ListStateItem {ListStateItem::Measured {{px(100), px(30)}, {}}});
  }
  EXPECT_EQ(state.max_offset_height(), px(150));  // frozen while dragging
  state.scrollbar_drag_ended();
  // With the drag over, the live height counts again: 230 - 50 = 180.
  EXPECT_EQ(state.max_offset_height(), px(180));
}

TEST(ListStateTest, ScrollbarOffsetOfABottomListAtItsEnd) {
  ListState state = measured_list(10, 20, ListAlignment::Bottom);
  state.set_last_layout({{}, {px(100), px(50)}}, {});
  EXPECT_EQ(state.scrollbar_offset(), (Point<Pixels> {px(0), -state.max_offset_height()}));
  EXPECT_EQ(state.scrollbar_offset().y, px(-150));
}

// The thumb's place is the view's share of the scroll range, on the track
// frozen by a drag: content grown at the end meanwhile (a streamed reply)
// moves the thumb up by the share it takes, the view keeping its item.
TEST(ListStateTest, ScrollbarOffsetIsTheViewsShareOfTheRange) {
  ListState state = measured_list(10, 20, ListAlignment::Top);
  set_anchor(state, ListOffset {2, px(5)});
  // With no layout the viewport is zero, so the range is the full 200 px and the view sits at 2 *
  // 20 + 5 = 45.
  EXPECT_EQ(state.scrollbar_offset().y, px(-45));
  state.scrollbar_drag_started();
  {
    auto r = state.borrow_mut();
    r->items = r->items.push_back(ListStateItem {ListStateItem::Measured {{px(100), px(30)}, {}}});
  }
  // The view is still at 45, but the live range is now 230 while the track stays at 200: 45 / 230
  // * 200 is about 39.1.
  EXPECT_FLOAT_EQ(state.scrollbar_offset().y.value, -45.0f * 200.0f / 230.0f);
  EXPECT_EQ(state.scroll_anchor(), (ListOffset {2, px(5)}));
}

// A long list measured only near its end (as a conversation opens): the
// unmeasured items count as the measured ones' average, and the thumb
// reaches both ends of the list, sitting at an end exactly when the view is.
TEST(ListStateTest, TheScrollbarMapsUnmeasuredItemsAtTheMeasuredAverage) {
  ListState state(10000, ListAlignment::Bottom, px(0));
  {
    auto r = state.borrow_mut();
    std::vector<ListStateItem> tail;
    // Heights alternate between 10 and 30, so the average of 20 matches none of the measured
    // items; an estimate taken from a single item would give a different total.
    for (int i = 0; i < 10; ++i) tail.push_back(ListStateItem {ListStateItem::Measured {{px(100), px(i % 2 ? 30 : 10)}, {}}});
    r->items = r->items.splice(9990, 10000, std::move(tail));
  }
  state.set_last_layout({{}, {px(100), px(100)}}, {});
  EXPECT_EQ(state.max_offset_height(), px(10000 * 20 - 100));
  EXPECT_EQ(state.scrollbar_offset().y, -state.max_offset_height());  // following the end

  state.scrollbar_drag_started();
  state.set_scrollbar_offset(px(0));
  EXPECT_EQ(state.scroll_anchor(), (ListOffset {0, px(0)}));
  EXPECT_EQ(state.scrollbar_offset().y, px(0));
  state.set_scrollbar_offset(px(-(10000 * 20 - 100) / 2.0f));  // half way: the middle item
  // Half of 199900 is 99950, and 99950 / 20 = 4997.5, so the view starts in the middle of item
  // 4997.
  EXPECT_EQ(state.scroll_anchor()->item_ix, 4997u);
  state.set_scrollbar_offset(-state.max_offset_height());
  EXPECT_FALSE(state.scroll_anchor());  // the end: following again
  state.scrollbar_drag_ended();

  // Top-aligned, the end is the last viewport's worth.
  ListState top(10000, ListAlignment::Top, px(0));
  {
    auto r = top.borrow_mut();
    // One measured item is enough to set the average, so the other 9999 count as 20 px as well.
    r->items = r->items.splice(0, 1, std::vector<ListStateItem> {ListStateItem {ListStateItem::Measured {{px(100), px(20)}, {}}}});
  }
  top.set_last_layout({{}, {px(100), px(100)}}, {});
  top.set_scrollbar_offset(-top.max_offset_height());
  // The largest top is 200000 - 100 = 199900, and 199900 / 20 = 9995 exactly. Unlike the bottom
  // list, a top list keeps an anchor at its end.
  EXPECT_EQ(top.scroll_anchor(), (ListOffset {9995, px(0)}));
  EXPECT_EQ(top.scrollbar_offset().y, -top.max_offset_height());
}

TEST(ListStateTest, SetScrollbarOffset) {
  ListState state = measured_list(10, 20, ListAlignment::Bottom);
  state.set_scrollbar_offset(px(-30));  // no layout yet: ignored
  EXPECT_FALSE(state.scroll_anchor());

  state.set_last_layout({{}, {px(100), px(50)}}, {});
  state.set_scrollbar_offset(px(-45));
  // 45 px is two whole items of 20 plus 5 px.
  EXPECT_EQ(state.scroll_anchor(), (ListOffset {2, px(5)}));
  state.set_scrollbar_offset(px(-400));  // past the end: sticks to it
  EXPECT_FALSE(state.scroll_anchor());
  // The list is following its end at this point, and a NaN must not replace that with an anchor.
  state.set_scrollbar_offset(px(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(state.scroll_anchor());
}

TEST(ListStateDeathTest, ReentrantBorrowStops) {
  ListState state(3, ListAlignment::Top, px(0));
  // The guard in outer is still alive when splice_items borrows the state itself, so the second
  // borrow stops the process. EXPECT_DEATH runs the block in a child process, which keeps the rest
  // of the test run going.
  EXPECT_DEATH(
      {
        auto outer = state.borrow_mut();
        state.splice_items(0, 0, 1);
      },
      "list state already borrowed");
}

}  // namespace
}  // namespace loom::components
