/*
 * Drives a real UniformList in a test window and checks what it asks its owner to render.
 * ListWindow rebuilds the list from its own fields on each render and records the ranges and
 * decoration calls; tests change a field, turn the wheel or use the scroll handle, call frame(),
 * then read the records. The handle carries the scroll state from one frame to the next, and
 * requests made on it show up in the offset after the following frame.
 */
#include "headless/components/uniform_list/uniform_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/tests/view_fixture.h"

namespace headless::components::uniform_list {
namespace {

using loom::app::App;
using loom::element::AnyElement;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

// A 200 x `height` list of `count` rows `row_height` tall; records every
// range it is asked to render.
struct ListWindow {
  // The list's closures capture `this` and read these fields on each render, so a ListWindow must
  // stay where it was built. The view is declared last and so destroyed first, while the fields
  // its closures refer to still exist.
  std::size_t count;
  float row_height;
  float height;
  UniformListScrollHandle handle;
  std::vector<IndexRange> rendered;
  ListSizing sizing { ListSizing::FromStyle };
  std::vector<std::string> decorations;
  bool decorate = false;
  ViewWindow view;

  // Draws a first frame at once, so a new ListWindow already has ranges and a measured size to
  // check. Fields set afterwards, such as sizing or decorate, take effect at the next frame().
  ListWindow(std::size_t n, float row, float viewport_height = 720) : count(n), row_height(row), height(viewport_height) {
    *view.root = [this](Window&, App&) {
      auto list = UniformList::create(loom::element::ElementId::name("rows"), count,
                                      [this](std::size_t start, std::size_t end, Window&, App&) {
                                        // Measuring passes go through this callback too, so they
                                        // are recorded next to the visible range.
                                        rendered.push_back({start, end});
                                        std::vector<AnyElement> items;
                                        for (std::size_t i = start; i < end; ++i) {
                                          items.push_back(loom::tests::swatch(200, row_height).into_element());
                                        }
                                        return items;
                                      })
                      .with_sizing(sizing)
                      .with_decoration([this](IndexRange range, const loom::geometry::Bounds<loom::geometry::Pixels>& b,
                                              loom::geometry::Point<loom::geometry::Pixels> offset, float h,
                                              std::size_t n, Window&, App&) {
                        if (decorate) {
                          // Fields in order: visible range, y of the bounds, y of the scroll
                          // offset, row height, row count. The reals are cut to whole numbers.
                          decorations.push_back(std::to_string(range.start) + "-" + std::to_string(range.end) + " " +
                                                std::to_string(int(b.origin.y.value)) + " " +
                                                std::to_string(int(offset.y.value)) + " " + std::to_string(int(h)) +
                                                " " + std::to_string(n));
                        }
                        return loom::tests::swatch(200, 200).into_element();
                      })
                      .track_scroll(handle)
                      .style([this](StyleRefinement& s) {
                        s.size.width = Length(px(200));
                        // Sized from its items, the list gets no height here, so `height` has no
                        // effect and the rows decide.
                        if (sizing == ListSizing::FromStyle) s.size.height = Length(px(height));
                        s.overflow.y = loom::style::Overflow::Scroll;
                      });
      return std::move(list).into_element();
    };
    frame();
  }
  // Clears the ranges first, so `rendered` holds those of one frame. Decorations are not cleared,
  // so tests look at the last one. The redraw is requested explicitly because setting a plain
  // field here tells the window nothing.
  std::string frame() {
    rendered.clear();
    view.update([](Window& w, App&) { w.request_redraw(); });
    return view.frame();
  }
  // The range rendered for the view (the measurements are one-item ranges).
  IndexRange visible() const {
    // The first range of another size than one is taken as the visible one. A one-row list has no
    // such range, so its first is used; if no range qualifies, the last recorded one is returned,
    // or an empty range if there is none.
    for (const auto& r : rendered) {
      if (r.size() != 1 || count == 1) return r;
    }
    return rendered.empty() ? IndexRange {} : rendered.back();
  }
  float offset_y() const { return handle.base_handle().offset().y.value; }
};

TEST(UniformList, RendersOnlyTheRowsInView) {
  ListWindow t(100000, 24);
  // 720 / 24 = 30 rows fill the viewport exactly.
  EXPECT_EQ(t.visible(), (IndexRange {0, 30}));
  // Two measurements of the first item and the visible range.
  EXPECT_EQ(t.rendered.size(), 3u);
  EXPECT_EQ(t.handle.state().last_item_size->contents.height.value, 2400000);
}

TEST(UniformList, WheelStepsMoveTheRange) {
  ListWindow t(100000, 24);
  struct Step {
    float dy;
    IndexRange expected;
    float offset;
  };
  // The steps add up. After -240 and -12 the offset is -252: 252 / 24 = 10.5 starts at row 10, and
  // 972 / 24 = 40.5 ends at 41, so one more row is needed. The last two overshoot and are clamped,
  // to 0 and to 720 - 2400000 = -2399280.
  const Step steps[] = {{-240, {10, 40}, -240}, {-12, {10, 41}, -252}, {+1000, {0, 30}, 0}, {-1e9f, {99970, 100000}, -2399280}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dy);
    t.view.wheel(100, 100, 0, s.dy);
    t.frame();
    EXPECT_EQ(t.visible(), s.expected);
    EXPECT_EQ(t.offset_y(), s.offset);
  }
}

TEST(UniformList, ScrollToItemInItsStrategies) {
  ListWindow t(100000, 24);
  t.handle.scroll_to_item(50000, ScrollStrategy::Top);
  t.frame();
  EXPECT_EQ(t.visible(), (IndexRange {50000, 50030}));
  t.handle.scroll_to_item(50010, ScrollStrategy::Nearest);  // visible: nothing moves
  t.frame();
  EXPECT_EQ(t.offset_y(), -1200000);
  t.handle.scroll_to_item(50100, ScrollStrategy::Bottom);
  t.frame();
  // Bottom puts the lower edge of row 50100, at 50101 * 24, on the viewport's lower edge, 720
  // below its top.
  EXPECT_EQ(t.offset_y(), -(50101 * 24 - 720));
  t.handle.scroll_to_item(0, ScrollStrategy::Center, 0, true);
  t.frame();
  EXPECT_EQ(t.offset_y(), 0);
}

TEST(UniformList, RowsArePlacedByIndexAndFlipped) {
  ListWindow t(10, 20, 50);
  std::string scene = t.frame();
  EXPECT_NE(scene.find("quad 0,0 200x20"), std::string::npos) << scene;
  // The third row is half cut off by the viewport of 50, but is still drawn at its full height.
  EXPECT_NE(scene.find("quad 0,40 200x20"), std::string::npos) << scene;
  EXPECT_EQ(t.visible(), (IndexRange {0, 3}));
  t.handle.state().y_flipped = true;
  t.handle.scroll_to_item(0, ScrollStrategy::Nearest);
  t.frame();
  // Index 0 is the bottom row: scrolled to the end, rendering [0, 3) of the flipped order.
  EXPECT_EQ(t.offset_y(), -150);
  EXPECT_EQ(t.rendered.back(), (IndexRange {0, 3}));
}

TEST(UniformList, DecorationsSeeTheVisibleRangeAndAreDrawnOverTheRows) {
  ListWindow t(100, 20, 100);
  t.decorate = true;
  t.view.wheel(100, 50, 0, -45);
  std::string scene = t.frame();
  ASSERT_FALSE(t.decorations.empty());
  // Scrolled by 45 in a viewport of 100: 45 / 20 = 2.25 starts at row 2, and 145 / 20 = 7.25 ends
  // at 8. The bounds move with the offset, so a decoration can place itself in content
  // coordinates.
  EXPECT_EQ(t.decorations.back(), "2-8 -45 -45 20 100");
  // Last in the scene, at the scrolled origin, clipped to the list.
  EXPECT_NE(scene.rfind("quad 0,-45 200x200 clip 0,0 200x100\n"), std::string::npos) << scene;
}

// With no row to measure, neither the row callback nor the decoration runs, though the size is
// still stored, with height 0.
TEST(UniformList, EmptyListRendersNothing) {
  ListWindow t(0, 24);
  t.decorate = true;
  t.frame();
  EXPECT_TRUE(t.decorations.empty());
  EXPECT_TRUE(t.rendered.empty());
  EXPECT_EQ(t.handle.state().last_item_size->contents.height.value, 0);
}

// A height of 0 would fit any number of rows into the viewport. The list must fall back to the
// measured row rather than build all 100000.
TEST(UniformList, AZeroHeightItemRendersOnlyTheMeasuredOne) {
  ListWindow t(100000, 0);
  ASSERT_FALSE(t.rendered.empty());
  for (const auto& r : t.rendered) EXPECT_EQ(r.size(), 1u);
}

TEST(UniformList, SizedFromItemsTakesCountTimesHeight) {
  ListWindow t(7, 20);
  t.sizing = ListSizing::FromItems;
  t.frame();
  EXPECT_EQ(t.handle.base_handle().bounds().size.height.value, 140);
  EXPECT_EQ(t.visible(), (IndexRange {0, 7}));
}

TEST(UniformList, RemovedRowsPullTheOffsetBack) {
  ListWindow t(100, 20, 100);
  t.view.wheel(100, 50, 0, -1500);
  t.frame();
  EXPECT_EQ(t.offset_y(), -1500);
  // The offset of -1500 was valid for 100 rows, whose minimum is 100 - 2000 = -1900. Shrinking the
  // list must clamp it in the next frame without further scrolling, or no row would be in view.
  t.count = 50;  // content 1000: the minimum is -900
  t.frame();
  EXPECT_EQ(t.offset_y(), -900);
  EXPECT_EQ(t.visible(), (IndexRange {45, 50}));
}

}  // namespace
}  // namespace headless::components::uniform_list
