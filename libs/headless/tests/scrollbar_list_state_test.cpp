// The scrollbar over a list state: the virtualised message list's road.
#include <gtest/gtest.h>

#include "headless/components/scrollbar/scrollbar_handle.h"
#include "loom/components/list_state.h"
#include "loom/tests/element_fixture.h"

namespace headless::components::scrollbar {
namespace {

using loom::components::ListAlignment;
using loom::components::ListState;
using loom::geometry::px;

// 50 rows of 20 px measured in a 100 px viewport: max offset 900.
ListState laid_out(ListAlignment alignment, loom::tests::ElementWindow& t) {
  // An overdraw past the whole list measures every row.
  ListState state(50, alignment, px(2000));
  t.frame([&](loom::window::Window& w, loom::app::App& app) {
    auto render = [](std::size_t, loom::window::Window&, loom::app::App&) {
      return loom::element::make_element(loom::tests::Probe {std::nullopt, {px(100), px(20)}, nullptr});
    };
    (void)state.layout_items(px(100), px(100), px(0), px(0), render, w, app);
  });
  state.set_last_layout({{px(0), px(0)}, {px(100), px(100)}}, {});
  return state;
}

TEST(ScrollbarOverListState, OffsetsAreItemPositions) {
  loom::tests::ElementWindow t;
  ListState list = laid_out(ListAlignment::Top, t);
  ScrollbarHandle handle(list);
  EXPECT_EQ(handle.max_offset().height.value, 900);
  EXPECT_EQ(handle.bounds().size.height.value, 100);
  handle.set_offset({px(0), px(-450)});
  EXPECT_EQ(handle.offset().y.value, -450);
  EXPECT_EQ(list.scroll_anchor(), (loom::components::ListOffset {22, px(10)}));
  handle.set_offset({px(0), px(-5000)});  // past the end: the maximum
  EXPECT_EQ(handle.offset().y.value, -900);
  handle.set_offset({px(0), px(NAN)});  // no move
  EXPECT_EQ(handle.offset().y.value, -900);
}

TEST(ScrollbarOverListState, DraggingToTheBottomOfAFollowingListKeepsFollowing) {
  loom::tests::ElementWindow t;
  ListState list = laid_out(ListAlignment::Bottom, t);
  ScrollbarHandle handle(list);
  list.scrollbar_drag_started();
  handle.set_offset({px(0), px(-900)});
  list.scrollbar_drag_ended();
  EXPECT_EQ(list.scroll_anchor(), std::nullopt);  // following the tail again
  EXPECT_EQ(handle.offset().y.value, -900);
  handle.set_offset({px(0), px(-300)});
  EXPECT_TRUE(list.scroll_anchor().has_value());
}

}  // namespace
}  // namespace headless::components::scrollbar
