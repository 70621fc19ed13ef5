/*
 * Plays the part of an input method that composes, commits and cancels text and asks where it is.
 * The calls go to a handler that holds no input itself: it passes each piece of work to a
 * callback, which runs it on the fixture's renderer and host. The results are then read both from
 * the handler's answers and from the renderer, so the two views must agree. Ranges are byte
 * offsets into UTF-8 text.
 */
#include "headless/components/text_input/input_handler.h"

#include <gtest/gtest.h>

#include "text_input_fixture.h"

namespace headless::tests {
namespace {

using components::text_input::TextInputHandler;
using components::text_input::Selection;

// The callback runs the work before it returns, so a test can check the input right after a
// handler call. It captures this, so the fixture must stay where it was built.
struct HandlerFixture : InputFixture {
  using InputFixture::InputFixture;
  int leases { 0 };
  TextInputHandler handler {[this](const TextInputHandler::Work& work) {
    ++leases;
    work(input, host);
  }};
};

// Each step replaces the text marked by the step before, and the commit replaces the last of it.
// The steps are 200 ms apart, near enough for one undo to take back all three entries.
TEST(TextInputHandlerTest, CompositionStepsThenCommit) {
  HandlerFixture f("");
  f.handler.replace_and_mark_text(std::nullopt, "k", std::nullopt);
  EXPECT_EQ(f.handler.composition_range(), (OffsetRange {0, 1}));
  // The reported selection is the end of the composition, 1, although the input's own cursor stays
  // at 0 until the commit.
  EXPECT_EQ(f.handler.selection_range(), (Selection {{1, 1}, false}));
  f.now += 200ms;
  f.handler.replace_and_mark_text(std::nullopt, "ka", std::nullopt);
  EXPECT_EQ(f.input.text(), "ka");
  EXPECT_EQ(f.handler.composition_range(), (OffsetRange {0, 2}));
  EXPECT_EQ(f.input.cursor(), 0u);  // held still while composing
  f.now += 200ms;
  f.handler.replace_text(std::nullopt, "\u304b");
  EXPECT_EQ(f.input.text(), "\u304b");
  EXPECT_FALSE(f.handler.composition_range());
  // U+304B takes three bytes in UTF-8, so the cursor lands at 3.
  EXPECT_EQ(f.input.cursor(), 3u);
  // One entry per step, all in one group.
  ASSERT_EQ(f.input.history().undo_stack().size(), 3u);
  f.input.undo(f.host);
  EXPECT_EQ(f.input.text(), "");
}

// The emoji takes four bytes but two UTF-16 units. The mark must therefore begin at 4 and, with
// two bytes of "ab", end at 6; counting in UTF-16 units would begin it at 2.
TEST(TextInputHandlerTest, MarkedRangeAfterACharacterAboveTheBmpCountsItsBytes) {
  HandlerFixture f("\U0001F600");
  f.set_state(4);
  f.handler.replace_and_mark_text(std::nullopt, "ab", std::nullopt);
  EXPECT_EQ(f.handler.composition_range(), (OffsetRange {4, 6}));
  EXPECT_EQ(f.input.marked_range(), (OffsetRange {4, 6}));
}

TEST(TextInputHandlerTest, ASelectionInsideTheComposition) {
  HandlerFixture f("x");
  f.set_state(1);
  // "\U0001F600y" with bytes 4..5 ("y") selected.
  f.handler.replace_and_mark_text(std::nullopt, "\U0001F600y", OffsetRange {4, 5});
  // The selection is given relative to the new marked text. That text starts at 1, after "x", so
  // 4..5 becomes 5..6 in the whole text.
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {5, 6}));
  EXPECT_EQ(f.handler.selection_range(), (Selection {{5, 6}, false}));
  // A selection that ends inside a character takes the whole character.
  f.handler.replace_and_mark_text(std::nullopt, "\U0001F600y", OffsetRange {0, 1});
  // Byte 1 lies inside the emoji, so 0..1 widens to 0..4, and the start at 1 moves it to 1..5.
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {1, 5}));
}

// An empty step leaves an empty mark at 1 rather than no mark. The commit uses that place, so "y"
// lands between "a" and "b" and the cursor ends at 2.
TEST(TextInputHandlerTest, AnEmptyStepKeepsThePlaceForTheCommit) {
  HandlerFixture f("ab");
  f.set_state(1);
  f.handler.replace_and_mark_text(std::nullopt, "x", std::nullopt);
  f.handler.replace_and_mark_text(std::nullopt, "", std::nullopt);
  EXPECT_EQ(f.input.text(), "ab");
  EXPECT_EQ(f.input.marked_range(), (OffsetRange {1, 1}));
  EXPECT_FALSE(f.handler.selection_range());
  f.handler.replace_text(std::nullopt, "y");
  EXPECT_EQ(f.input.text(), "ayb");
  EXPECT_EQ(f.input.cursor(), 2u);
}

// Committing an empty string is how the composition is cancelled here: it replaces "xyz" with
// nothing and drops the mark.
TEST(TextInputHandlerTest, ACancelledCompositionRemovesTheMarkedText) {
  HandlerFixture f("ab");
  f.set_state(2);
  f.handler.replace_and_mark_text(std::nullopt, "xyz", std::nullopt);
  f.handler.replace_text(std::nullopt, "");
  EXPECT_EQ(f.input.text(), "ab");
  EXPECT_FALSE(f.handler.composition_range());
}

TEST(TextInputHandlerTest, QueriesAnswerAndEverySlotLeases) {
  HandlerFixture f("hello");
  EXPECT_FALSE(f.handler.selection_range());  // a cursor is no selection
  // The input method's place: from the caret of the start to that of the
  // end, where the text is drawn in the window.
  f.input.text_origin = {30, 40};
  const auto from = f.input.position_of(0, loom::text::Bias::Left).value();
  const auto to = f.input.position_of(3, loom::text::Bias::Left).value();
  const auto bounds = f.handler.bounds_for_range({0, 3});
  ASSERT_TRUE(bounds);
  EXPECT_FLOAT_EQ(bounds->origin.x.value, 30 + from.point.x);
  EXPECT_FLOAT_EQ(bounds->origin.y.value, 40 + from.point.y);
  EXPECT_FLOAT_EQ(bounds->size.width.value, to.point.x - from.point.x);
  EXPECT_FLOAT_EQ(bounds->size.height.value, from.height);
  // Unlike selection_range, this query reports a bare cursor as an empty range.
  EXPECT_EQ(f.handler.ime_selection_range(), (OffsetRange {f.input.cursor(), f.input.cursor()}));
  f.input.text_origin = {0, 0};
  OffsetRange adjusted;
  EXPECT_EQ(f.handler.text_in_range({1, 99}, &adjusted), "ello");
  // The end, 99, is cut back to the text's length, 5, and the range really used is handed back.
  EXPECT_EQ(adjusted, (OffsetRange {1, 5}));
  int before = f.leases;
  EXPECT_TRUE(f.handler.check_alive());
  EXPECT_TRUE(f.handler.accepts_text_input());
  // Each of the two checks goes through the callback once, even though neither changes the text.
  EXPECT_EQ(f.leases, before + 2);
  f.handler.replace_and_mark_text(std::nullopt, "x", std::nullopt);
  // Clearing drops the mark but keeps the composed "x" as ordinary text.
  f.handler.clear_composition();
  EXPECT_FALSE(f.handler.composition_range());
  EXPECT_EQ(f.input.text(), "xhello");
  auto caret = f.input.position_of(3, loom::text::Bias::Left).value();
  // A y of 5 falls inside the first 20 px row, so the x of the caret at 3 has to map back to 3. A
  // NaN coordinate gives no index.
  EXPECT_EQ(f.handler.character_index_for_point({caret.point.x, 5}), 3u);
  EXPECT_EQ(f.handler.character_index_for_point({NAN, 5}), std::nullopt);
}

TEST(TextInputHandlerTest, TypedTextThroughThePlatformInterface) {
  HandlerFixture f("ac");
  f.set_state(1);
  // Calling through the base class checks the overrides that the platform uses, with its own range
  // type.
  loom::platform::InputHandler& platform = f.handler;
  platform.replace_text_in_range(std::nullopt, "b");
  EXPECT_EQ(f.input.text(), "abc");
  platform.replace_text_in_range(loom::platform::InputHandler::Range {0, 1}, "A");
  EXPECT_EQ(f.input.text(), "Abc");
}

// The initial text still comes from the configuration, and reading still works; just the two
// replacements are refused.
TEST(TextInputHandlerTest, ADisabledInputIgnoresBothReplacements) {
  TextInputConfig config;
  config.disabled = true;
  HandlerFixture f("ab", config);
  f.handler.replace_text(std::nullopt, "x");
  f.handler.replace_and_mark_text(std::nullopt, "y", std::nullopt);
  EXPECT_EQ(f.input.text(), "ab");
  EXPECT_EQ(f.handler.text_in_range({0, 2}), "ab");
}

}  // namespace
}  // namespace headless::tests
