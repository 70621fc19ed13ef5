/*
 * Checks the markers of list items and where a drawn list puts its rows. The marker rules are
 * tested as a plain function; the layout tests draw a list through the fixture and read positions
 * back from the layout cell given to each item's text.
 */
#include "headless/typography/list/list.h"

#include <gtest/gtest.h>

#include "loom/text/span.h"
#include "rich_text_window.h"

namespace headless::tests {
namespace {

using typography::list::List;
using typography::list::list_item::marker_text;

TEST(TypographyListMarkers, BulletsByDepthAndNumbersWithAFullStop) {
  struct Case {
    std::uint8_t kind;
    std::size_t depth;
    std::uint64_t number;
    std::string_view marker;
  };
  // A bullet ignores the number and has five shapes, for depths 0 to 4. Deeper levels fall back to
  // the first shape and do not cycle: depth 7 gives U+25AA, not the U+25E6 of depth 2. Kinds 1, 0
  // and 9 all give numbers, whatever the depth.
  const Case cases[] = {
      {2, 0, 0, "\u25AA"}, {2, 1, 5, "\u2022"}, {2, 2, 0, "\u25E6"}, {2, 3, 0, "\u2023"},
      {2, 4, 0, "\u2043"}, {2, 5, 0, "\u25AA"}, {2, 7, 0, "\u25AA"}, {1, 0, 3, "3."},
      {0, 4, 0, "0."},     {9, 0, 100, "100."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(marker_text(c.kind, c.depth, c.number), c.marker) << int(c.kind) << " " << c.depth << " " << c.number;
  }
}

class TypographyListTest : public ::testing::Test {
 protected:
  // Draws a list of `count` text items; the items' text cells.
  std::vector<loom::text::SpanLayout> draw(std::optional<std::uint64_t> start, std::uint8_t kind, std::size_t count) {
    // The cells are made before drawing and captured by the draw callback, so the bounds that
    // layout writes into them can be read once draw returns.
    std::vector<loom::text::SpanLayout> cells;
    for (std::size_t i = 0; i < count; ++i) cells.push_back(loom::text::new_span_layout());
    window.draw([=](loom::window::Window&, loom::app::App&) {
      List list;
      list.start = start;
      list.kind = kind;
      for (const auto& cell : cells) list.children.push_back(loom::text::Span("item").layout(cell).into_element());
      return column(300, std::move(list).into_element());
    });
    return cells;
  }
  RichTextWindow window;
};

TEST_F(TypographyListTest, RowsStackWithTheirContentRightOfAMarkerAtLeastOneRemWide) {
  auto cells = draw(1, 1, 3);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Rows are 26 px tall with no gap, so row 2 starts at 52.
    EXPECT_EQ(cells[i]->bounds.origin.y.value, 26.0f * static_cast<float>(i));
    EXPECT_EQ(cells[i]->bounds.origin.x.value, 16.0f);  // "1." is narrower than 1 rem
  }
}

TEST_F(TypographyListTest, AWideMarkerWidensOnlyItsOwnRow) {
  // Numbers 98 to 101: "100." and "101." are wider than 1 rem and than "98.".
  auto cells = draw(98, 1, 4);
  EXPECT_GT(cells[2]->bounds.origin.x.value, 16.0f);
  EXPECT_LT(cells[0]->bounds.origin.x.value, cells[2]->bounds.origin.x.value);
}

TEST_F(TypographyListTest, AListItemLaysOutOnce) {
  // The death test runs its statement in a child process and matches the text against what that
  // process writes to stderr, so the window is created inside the statement.
  EXPECT_DEATH(
      {
        RichTextWindow w;
        w.draw([](loom::window::Window& win, loom::app::App& app) {
          typography::list::list_item::ListItem item;
          item.content = loom::text::span("x");
          auto element = std::move(item).into_element();
          (void)element.request_layout(win, app);
          (void)element.request_layout(win, app);
          return loom::components::empty();
        });
      },
      "must call request_layout only once");
}

}  // namespace
}  // namespace headless::tests
