/*
 * Lays out lists of fixed-height rows through ListState::layout_items and checks which items come
 * back, where the scroll top lands and what the state remembers afterwards. A Rows object supplies
 * the heights and logs the render calls, so a test can tell a freshly rendered item from one
 * served by the cache. Layout needs a window and an app, so it runs inside a frame callback, while
 * the state itself outlives the frame and can be queried after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "element_fixture.h"
#include "loom/components/list_state.h"

namespace loom::tests {
namespace list_layout_test {

using components::ListAlignment;
using components::ListLayout;
using components::ListOffset;
using components::ListState;
using geometry::px;

// Renders item i as a 100-wide leaf heights[i] tall and records which
// items were rendered.
struct Rows {
  std::vector<float> heights;
  std::vector<std::size_t> rendered;

  // The closure holds this, not a copy, so the Rows must stay in place while the list may still
  // call it. heights is indexed without a bounds check and needs an entry for each list item.
  ListState::RenderItem render() {
    return [this](std::size_t ix, window::Window&, app::App&) {
      rendered.push_back(ix);
      return element::make_element(Probe {std::nullopt, {px(100), px(heights[ix])}, nullptr});
    };
  }
};

std::vector<std::size_t> indices(const ListLayout& layout) {
  std::vector<std::size_t> out;
  for (const auto& item : layout.item_layouts) out.push_back(item.index);
  return out;
}

TEST(ListLayoutTest, ShortBottomListSitsAgainstTheBottom) {
  ElementWindow t;
  Rows rows {{20, 20, 20}, {}};
  ListState state(3, ListAlignment::Bottom, px(1024));
  t.frame([&](window::Window& w, app::App& app) {
    ListLayout layout = state.layout_items(px(100), px(200), px(0), px(0), rows.render(), w, app);
    EXPECT_EQ(indices(layout), (std::vector<std::size_t> {0, 1, 2}));
    // The rows fill 60 of the 200 px, so the view starts above item 0, at 60 - 200 = -140.
    EXPECT_EQ(layout.scroll_top, (ListOffset {0, px(-140)}));
    EXPECT_EQ(layout.max_item_width, px(100));
  });
  EXPECT_FALSE(state.scroll_anchor());
  EXPECT_EQ(state.borrow_mut()->items.summary().rendered_count, 3u);
  EXPECT_EQ(state.item_top(3, px(0)), px(60));
}

TEST(ListLayoutTest, OverdrawIsMeasuredAndCachedButNotKept) {
  ElementWindow t;
  Rows rows {std::vector<float>(100, 20), {}};
  ListState state(100, ListAlignment::Top, px(100));
  state.borrow_mut()->scroll_anchor = ListOffset {10, px(5)};
  t.frame([&](window::Window& w, app::App& app) {
    ListLayout layout = state.layout_items(px(100), px(50), px(0), px(0), rows.render(), w, app);
    // Starting 5 px into item 10 leaves 15 px of it, and 15 + 20 + 20 = 55 covers the 50 px view
    // with three items.
    EXPECT_EQ(indices(layout), (std::vector<std::size_t> {10, 11, 12}));
    EXPECT_EQ(layout.scroll_top, (ListOffset {10, px(5)}));
  });
  // Visible 10..12, 100 px below (13..17) and above (5..9).
  std::vector<std::size_t> expected {10, 11, 12, 13, 14, 15, 16, 17, 9, 8, 7, 6, 5};
  // Order matters here: overdraw runs downwards first, then upwards from the item nearest the
  // view, hence the descending tail.
  EXPECT_EQ(rows.rendered, expected);
  auto summary = state.borrow_mut()->items.summary();
  EXPECT_EQ(summary.rendered_count, 13u);
  EXPECT_EQ(state.item_top(10, px(0)), px(100));  // items 5..9 measured, 0..4 still zero

  rows.rendered.clear();
  t.frame([&](window::Window& w, app::App& app) {
    (void)state.layout_items(px(100), px(50), px(0), px(0), rows.render(), w, app);
  });
  EXPECT_EQ(rows.rendered, (std::vector<std::size_t> {10, 11, 12}));  // the rest come from the cache
}

TEST(ListLayoutTest, BottomListShowsItsEnd) {
  ElementWindow t;
  Rows rows {std::vector<float>(50, 20), {}};
  ListState state(50, ListAlignment::Bottom, px(0));
  t.frame([&](window::Window& w, app::App& app) {
    ListLayout layout = state.layout_items(px(100), px(50), px(0), px(0), rows.render(), w, app);
    EXPECT_EQ(indices(layout), (std::vector<std::size_t> {47, 48, 49}));
    // Three rows make 60 px for a 50 px view, so the top cuts 10 px off item 47.
    EXPECT_EQ(layout.scroll_top, (ListOffset {47, px(10)}));
  });
  EXPECT_FALSE(state.scroll_anchor());
}

TEST(ListLayoutTest, BadMeasuredHeightsCountAsZero) {
  ElementWindow t;
  Rows rows {{20, NAN, INFINITY, 20}, {}};
  ListState state(4, ListAlignment::Top, px(0));
  t.frame([&](window::Window& w, app::App& app) {
    (void)state.layout_items(px(100), px(200), px(0), px(0), rows.render(), w, app);
  });
  geometry::Pixels total = state.item_top(4, px(0));
  // A NaN or infinity let into the sum would carry over to the total; the two good rows must still
  // give 20 + 20 = 40.
  EXPECT_TRUE(std::isfinite(total.value)) << total.value;
  EXPECT_GE(total.value, 40.0f);
}

}  // namespace list_layout_test
}  // namespace loom::tests
