#include "headless/components/text_input/xelement_steps.h"

#include <gtest/gtest.h>

#include "headless/components/text_input/xaction.h"
#include "text_input_fixture.h"

namespace headless::tests {
namespace {

namespace xelement = components::text_input::xelement;
using xelement::ElementBounds;

// One frame's geometry steps as the element runs them.
void frame(InputFixture& f, const ElementBounds& bounds, bool focused = true) {
  f.input.viewport_size = {bounds.width, bounds.height};
  xelement::prepaint(bounds, {}, f.input, f.host);
  xelement::paint_selection(bounds, f.input);
  xelement::finish_paint(bounds, focused, f.input, f.host);
}

TEST(TextInputElementStepsTest, ASingleLineFieldScrollsToKeepTheCursorInside) {
  InputFixture f("");
  ElementBounds bounds {0, 0, 60, 20};
  frame(f, bounds);
  for (int i = 0; i < 30; ++i) f.type("w");
  frame(f, bounds);
  const auto& cursor = *f.input.cursor_state();
  float viewport = 60 - xelement::cursor_reserve(f.input);
  EXPECT_EQ(f.input.scroll_offset.x, viewport - cursor.position_height.position.x);
  EXPECT_LT(f.input.scroll_offset.x, 0);
  EXPECT_EQ(f.input.visual_row_count(), 1u);  // a field never wraps
  // Home scrolls back so the cursor's left edge is in view.
  components::text_input::xaction::run(components::text_input::xaction::TextInputCommand::Home, f.input, f.host);
  frame(f, bounds);
  EXPECT_EQ(f.input.scroll_offset.x, 0);
}

TEST(TextInputElementStepsTest, TheViewFollowsTheCursorOncePerMove) {
  TextInputConfig config;
  config.multi_line = true;
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line\n";
  InputFixture f(text, config, 200);
  ElementBounds bounds {0, 0, 200, 100};  // five rows of 20 px
  f.set_state(f.input.rope().size());
  frame(f, bounds);
  // The cursor's bottom edge meets the viewport's bottom.
  EXPECT_EQ(f.input.scroll_offset.y, 100 - 20.0f * 21);
  // Row 15 ends exactly at the top edge and still counts.
  EXPECT_EQ(f.input.visible_range, (OffsetRange {15, 21}));
  // The user scrolls away: no jump back until the cursor moves.
  f.input.scroll_offset.y = 0;
  frame(f, bounds);
  EXPECT_EQ(f.input.scroll_offset.y, 0);
  EXPECT_EQ(f.input.visible_range, (OffsetRange {0, 5}));
  f.type("x");
  frame(f, bounds);
  EXPECT_EQ(f.input.scroll_offset.y, 100 - 20.0f * 21);
  // A move above the top scrolls its top edge to the top.
  f.input.move_to(5, f.host);
  frame(f, bounds);
  EXPECT_EQ(f.input.scroll_offset.y, -20);
}

TEST(TextInputElementStepsTest, RightAlignedTextTakesNoCursorReserve) {
  TextInputConfig config;
  config.text_align = loom::style::TextAlign::Right;
  InputFixture f("abc", config);
  ElementBounds bounds {0, 0, 100, 20};
  f.input.viewport_size = {100, 20};
  xelement::prepaint(bounds, {}, f.input, f.host);
  EXPECT_EQ(f.input.viewport_size.x, 100);
  EXPECT_EQ(f.input.scroll_size.x, 100);
  InputFixture left("abc");
  left.input.viewport_size = {100, 20};
  xelement::prepaint(bounds, {}, left.input, left.host);
  EXPECT_EQ(left.input.viewport_size.x, 98);
}

TEST(TextInputElementStepsTest, SelectionRowsAreTheVisibleSelectedRows) {
  TextInputConfig config;
  config.multi_line = true;
  InputFixture f("one\ntwo\n\nfour\nfive", config, 200);
  ElementBounds bounds {10, 30, 200, 200};
  f.set_state(11, OffsetRange {1, 11});  // "ne\ntwo\n\nfo"
  frame(f, bounds);
  const auto& selection = *f.input.selection_state();
  ASSERT_TRUE(selection.range);
  EXPECT_EQ(selection.range->start.y, 30);
  EXPECT_EQ(selection.range->end.y, 30 + 60);
  ASSERT_EQ(selection.selection_rows.size(), 4u);
  EXPECT_EQ(selection.selection_rows[2].width, 0);  // the empty line
  EXPECT_EQ(selection.selection_rows[3].top, 30 + 60);
  for (const auto& row : selection.selection_rows) EXPECT_EQ(row.left, 10);
  f.input.clear_selection();
  frame(f, bounds);
  EXPECT_TRUE(f.input.selection_state()->selection_rows.empty());
}

TEST(TextInputElementStepsTest, FirstPaintCallsTheInputCallbacksAndFocusRestartsTheBlink) {
  InputFixture f("hi");
  int called = 0;
  f.input.config().input_callbacks.push_back([&](TextInputRenderer&) { ++called; });
  ElementBounds bounds {0, 0, 100, 20};
  int blinks = f.host.blinks;
  frame(f, bounds, false);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(f.host.blinks, blinks);
  frame(f, bounds, true);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(f.host.blinks, blinks + 1);
  frame(f, bounds, true);
  EXPECT_EQ(f.host.blinks, blinks + 1);
  EXPECT_TRUE(f.input.cursor_state()->is_parent_focused);
}

TEST(TextInputElementStepsTest, TheTextIsLaidOutAtMostOncePerFrame) {
  InputFixture f("hello");
  ElementBounds bounds {0, 0, 100, 20};
  frame(f, bounds);
  int layouts = f.host.layouts;
  // Nothing changed: the boxes of the last frame serve.
  f.input.layout_text(f.host);
  frame(f, bounds);
  EXPECT_EQ(f.host.layouts, layouts);
  // A new style (another layout key) lays out once however often asked.
  f.host.key = 1;
  f.input.viewport_size = {100, 20};
  xelement::prepaint(bounds, {}, f.input, f.host);
  f.input.layout_text(f.host);
  xelement::paint_selection(bounds, f.input);
  f.input.layout_text(f.host);
  EXPECT_EQ(f.host.layouts, layouts + 1);
}

}  // namespace
}  // namespace headless::tests
