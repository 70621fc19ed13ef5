/*
 * Runs VirtualList inside a test window and checks both what it asks for and what it paints.
 * CellsWindow installs a root view whose render callback records each requested range and returns
 * swatches of the matching widths. frame() clears that record before drawing, so the tests read
 * the ranges of the latest frame and look up painted quads in the returned scene text.
 */
#include "headless/components/virtual_list/virtual_list.h"

#include <gtest/gtest.h>

#include "loom/tests/view_fixture.h"

namespace headless::components::virtual_list {
namespace {

using loom::app::App;
using loom::element::AnyElement;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

// A horizontal list 130 px wide over cells of the given widths, gap 10.
struct CellsWindow {
  std::shared_ptr<const ItemSizes> sizes;
  loom::components::ScrollHandle handle;
  std::vector<IndexRange> rendered;
  bool with_id = true;
  // Declared last and so destroyed first, while the members its root closure reaches through
  // `this` still exist.
  ViewWindow view;

  // The closures below keep `this`, so the object has to stay at the address where it was built.
  explicit CellsWindow(std::vector<float> widths) {
    auto s = std::make_shared<ItemSizes>();
    for (float w : widths) s->push_back({Pixels(w), Pixels(30)});
    sizes = s;
    *view.root = [this](Window&, App&) {
      auto render = [this](std::size_t start, std::size_t end, Window&, App&) {
        rendered.push_back({start, end});
        std::vector<AnyElement> items;
        for (std::size_t i = start; i < end; ++i) {
          items.push_back(loom::tests::swatch((*sizes)[i].width.value, 30).into_element());
        }
        return items;
      };
      auto list = with_id ? VirtualList::create(loom::element::ElementId::name("cells"), sizes, sizes->size(),
                                                Axis::Horizontal, render)
                          : VirtualList::without_id(sizes, sizes->size(), Axis::Horizontal, render);
      return std::move(list)
          .track_scroll(handle)
          .style([](StyleRefinement& s) {
            s.size.width = Length(px(130));
            s.size.height = Length(px(30));
            s.overflow.x = loom::style::Overflow::Scroll;
            s.gap.width = loom::geometry::DefiniteLength(Pixels(10));
          })
          .into_element();
    };
    // Draws once here, so `rendered` is already filled when a test starts.
    frame();
  }
  std::string frame() {
    rendered.clear();
    // Nothing in the view has changed between frames, so the redraw is asked for explicitly.
    view.update([](Window& w, App&) { w.request_redraw(); });
    return view.frame();
  }
};

TEST(VirtualList, RendersTheCrossingItemAndOneMore) {
  CellsWindow t({100, 50, 70});
  // The second item is measured, then [0, 3).
  ASSERT_EQ(t.rendered.size(), 2u);
  // The measuring pass calls the same render callback with a range of one item.
  EXPECT_EQ(t.rendered[0], (IndexRange {1, 2}));
  EXPECT_EQ(t.rendered[1], (IndexRange {0, 3}));
  std::string scene = t.frame();
  EXPECT_NE(scene.find("quad 0,0 100x30"), std::string::npos) << scene;
  // The second cell starts after the first cell and the gap: 100 + 10.
  EXPECT_NE(scene.find("quad 110,0 50x30"), std::string::npos) << scene;
  EXPECT_EQ(t.handle.max_offset().width.value, 110);  // 240 - 130
}

TEST(VirtualList, ScrolledItemsMoveWithTheOffset) {
  CellsWindow t({100, 50, 70, 40, 40, 40});
  t.view.wheel(60, 10, -120, 0);
  std::string scene = t.frame();
  EXPECT_EQ(t.rendered.back(), (IndexRange {1, 5}));  // sums 110 170 250 300 ...: 300 crosses 250
  // Item 1 sits at 110 in the content, and 110 - 120 = -10, so it is partly off the left edge.
  EXPECT_NE(scene.find("quad -10,0 50x30"), std::string::npos) << scene;
}

TEST(VirtualList, OneItemIsMeasuredItself) {
  CellsWindow t({100});
  // Must stop the test when it fails, since the next line reads the first element.
  ASSERT_FALSE(t.rendered.empty());
  EXPECT_EQ(t.rendered[0], (IndexRange {0, 1}));
}

TEST(VirtualListDeathTest, AListWithoutAnIdStops) {
  // The constructor draws its first frame with an id; the flag is then cleared, so it is the
  // second frame that must stop the process with this message.
  EXPECT_DEATH(
      {
        CellsWindow t({100, 50});
        t.with_id = false;
        t.frame();
      },
      "virtual list requires an element id");
}

}  // namespace
}  // namespace headless::components::virtual_list
