// The scrollbar over a list state: the virtualised message list's road.
#include <gtest/gtest.h>

#include "headless/components/scrollbar/scrollbar.h"
#include "headless/components/scrollbar/scrollbar_handle.h"
#include "loom/components/list.h"
#include "loom/components/list_state.h"
#include "loom/tests/element_fixture.h"
#include "loom/tests/view_fixture.h"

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

// A conversation of 10,000 messages in a 100 x 100 list, measured only
// around what it shows, the newest at the bottom as a conversation opens;
// its scrollbar in a 12 px strip to its right (x 100..112, track 5..95,
// the shortest thumb: 22.5 px of it).
// The first row is 61 px tall and the last 63, the rest 20 to 50.
struct LongConversation {
  static constexpr std::size_t kRows = 10000;
  loom::tests::ViewWindow view;
  ListState list {kRows, ListAlignment::Bottom, px(1024)};

  static float height(std::size_t row) {
    if (row == 0) return 61;
    if (row + 1 == kRows) return 63;
    return 20.0f + float(row % 7) * 5.0f;
  }
  LongConversation() {
    *view.root = [this](loom::window::Window&, loom::app::App&) {
      auto rows = loom::components::list(list, [](std::size_t row, loom::window::Window&, loom::app::App&) {
                    return loom::tests::swatch(100, height(row)).into_element();
                  }).with_style([](loom::style::StyleRefinement& s) { loom::tests::sized(s, 100, 100); });
      auto holder = loom::components::div()
                        .style([](loom::style::StyleRefinement& s) { loom::tests::sized(s, 12, 100); })
                        .child(Scrollbar::vertical(loom::element::ElementId::name("rows"), list).into_element());
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) { s.display = loom::style::Display::Flex; })
          .child(std::move(rows).into_element())
          .child(std::move(holder).into_element())
          .into_element();
    };
    frame();
  }
  std::string frame() {
    view.update([](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
    return view.frame();
  }
  // A user's drag of the thumb: pressed at `from`, moved 10 px at a time
  // to `to` with a frame after each move, released there.
  std::string drag(float from, float to) {
    view.press(105, from);
    frame();
    const float step = to > from ? 10.0f : -10.0f;
    for (float y = from + step; (step > 0) ? y <= to : y >= to; y += step) {
      view.input(loom::window::MouseMoveEvent {{px(105), px(y)}, loom::window::MouseButton::Left, {}});
      frame();
    }
    view.release(105, to);
    return frame();
  }
};

TEST(ScrollbarOverListState, DraggingTheThumbOfALongConversationReachesItsFirstAndLastMessages) {
  LongConversation t;
  const std::string first_row_at_top = " quad 0,0 100x61\n", last_row_at_bottom = " quad 0,37 100x63\n";
  const std::string thumb_at_top = " quad 100,5 8x22.5\n", thumb_at_bottom = " quad 100,72.5 8x22.5\n";
  std::string scene = t.frame();
  ASSERT_NE(scene.find(last_row_at_bottom), std::string::npos) << scene;
  ASSERT_NE(scene.find(thumb_at_bottom), std::string::npos) << scene;

  scene = t.drag(80, -60);  // from the thumb at the bottom to past the top of the track
  EXPECT_NE(scene.find(first_row_at_top), std::string::npos) << scene;
  EXPECT_NE(scene.find(thumb_at_top), std::string::npos) << scene;
  EXPECT_EQ(t.list.scroll_anchor(), (loom::components::ListOffset {0, px(0)}));

  scene = t.drag(10, 160);  // and back, past the bottom
  EXPECT_NE(scene.find(last_row_at_bottom), std::string::npos) << scene;
  EXPECT_NE(scene.find(thumb_at_bottom), std::string::npos) << scene;
  EXPECT_FALSE(t.list.scroll_anchor());  // following new messages again
}

}  // namespace
}  // namespace headless::components::scrollbar
