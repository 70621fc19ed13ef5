/*
 * Exercises the input's text model: how an edit picks its range, what can refuse it, and what it
 * does to layout, notifications and undo history. An edit is resolved to a range, checked, applied
 * and recorded, after which the changed lines are laid out and the callbacks and host are told.
 * Many tests are tables that build a new fixture for each case, so no state leaks between cases.
 * The incremental layout is checked against a second input built from the same text.
 */
#include "headless/components/text_input/xrenderer.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "text_input_fixture.h"

namespace headless::tests {
namespace {

// Each read is expected to end the process, so EXPECT_DEATH runs it in a child process and matches
// the message. The fixture is not used because its constructor already sets a configuration.
TEST(TextInputRendererTest, ReadingBeforeTheFirstConfigurationStops) {
  TextInputRenderer input([] { return std::chrono::steady_clock::time_point {}; });
  EXPECT_DEATH((void)input.config(), "Defaultable option value must be present");
  EXPECT_DEATH((void)input.rope(), "Defaultable option value must be present");
}

// The fixture has applied the first configuration, so this one is the second. Its default text
// must not overwrite what the user may have typed.
TEST(TextInputRendererTest, TheFirstConfigurationBuildsTheTextLaterOnesDoNot) {
  InputFixture f("hello");
  EXPECT_EQ(f.input.text(), "hello");
  TextInputConfig next;
  next.default_value = xstd::SharedString("other");
  f.input.replace_config(next);
  EXPECT_EQ(f.input.text(), "hello");
}

// The order of choice is the given range, then the marked text, then the selection, then the
// cursor. The cursor is put at 3 in each case, so an edit that wrongly fell back to it would show
// in the text.
TEST(TextInputRendererTest, AnEditReplacesTheResolvedRangeAndRunsThePipeline) {
  struct Case {
    const char* name;
    std::optional<OffsetRange> selection;
    std::optional<OffsetRange> marked;  // set by a composition step first
    std::optional<OffsetRange> given;
    std::string expected;
    std::size_t cursor;
  } cases[] = {
      {"at the cursor", std::nullopt, std::nullopt, std::nullopt, "helXlo world", 4},
      {"over the selection", OffsetRange {0, 5}, std::nullopt, std::nullopt, "X world", 1},
      {"an empty selection", OffsetRange {5, 5}, std::nullopt, std::nullopt, "helloX world", 6},
      {"the marked text wins over a selection", OffsetRange {0, 5}, OffsetRange {6, 11}, std::nullopt, "hello X", 7},
      {"a given range wins", OffsetRange {0, 5}, std::nullopt, OffsetRange {11, 11}, "hello worldX", 12},
  };
  for (const auto& c : cases) {
    InputFixture f("hello world");
    f.set_state(3);
    // Builds a mark beside a selection: "world" becomes a marked "w", the commit restores "world",
    // and the last step leaves "hello o" with 6..7 marked. With 0..5 then selected, "X" must
    // replace the "o" and give "hello X", cursor 7.
    if (c.marked) f.input.replace_and_mark_text_in_range(c.marked, "w", std::nullopt, f.host);
    if (c.marked) f.input.replace_text_in_range(std::nullopt, "world", f.host);  // the commit
    if (c.marked) f.input.replace_and_mark_text_in_range(c.marked, "o", std::nullopt, f.host);
    if (c.selection) f.input.select_range(c.selection->start, c.selection->end);
    int notified = f.host.notifies;
    int called = 0;
    // Added after the set-up edits, so the count covers the tested edit alone; the notification
    // count is taken at the same point.
    f.input.config().input_callbacks.push_back([&](TextInputRenderer&) { ++called; });
    f.input.replace_text_in_range(c.given, "X", f.host);
    EXPECT_EQ(f.input.text(), c.expected) << c.name;
    EXPECT_EQ(f.input.cursor(), c.cursor) << c.name;
    EXPECT_FALSE(f.input.selected_range()) << c.name;
    EXPECT_FALSE(f.input.marked_range()) << c.name;
    EXPECT_EQ(called, 1) << c.name;
    EXPECT_EQ(f.host.notifies, notified + 1) << c.name;
  }
}

// Replacing nothing with nothing is not skipped: it still makes a history entry and calls the
// callback.
TEST(TextInputRendererTest, AnEmptyEditStillRecordsCallsAndNotifies) {
  InputFixture f("abc");
  f.set_state(0);
  int called = 0;
  f.input.config().input_callbacks.push_back([&](TextInputRenderer&) { ++called; });
  f.input.replace_text_in_range(OffsetRange {0, 0}, "", f.host);
  EXPECT_EQ(f.input.text(), "abc");
  EXPECT_EQ(f.input.history().undo_stack().size(), 1u);
  EXPECT_EQ(called, 1);
}

// Both ways of refusing an edit must leave text, selection, mark and history alone, for plain
// edits and compositions alike.
TEST(TextInputRendererTest, ValidateAndDisabledLeaveEverythingAsItWas) {
  for (bool disabled : {false, true}) {
    TextInputConfig config;
    config.disabled = disabled;
    // The starting "abc" just fits the limit of 3 bytes. Replacing its "b" with "xyz" would give
    // "axyzc", 5 bytes, so the candidate is the whole resulting text and not the inserted part.
    if (!disabled) config.validate = [](const std::string& candidate) { return candidate.size() <= 3; };
    InputFixture f("abc", config);
    f.set_state(1, OffsetRange {1, 2});
    f.input.replace_text_in_range(std::nullopt, "xyz", f.host);
    EXPECT_EQ(f.input.text(), "abc");
    EXPECT_EQ(f.input.selected_range(), (OffsetRange {1, 2}));
    EXPECT_TRUE(f.input.history().undo_stack().empty());
    f.input.replace_and_mark_text_in_range(std::nullopt, "xyz", std::nullopt, f.host);
    EXPECT_EQ(f.input.text(), "abc");
    EXPECT_FALSE(f.input.marked_range());
  }
}

TEST(TextInputRendererTest, PlaceholderShowsOnlyForAnEmptyTextAndANonEmptyPlaceholder) {
  struct Case {
    std::string text;
    std::optional<std::string> placeholder;
    bool shows;
  } cases[] = {{"", "Search", true}, {"", "", false}, {"", std::nullopt, false}, {"\n\n", "Search", false}};
  for (const auto& c : cases) {
    TextInputConfig config;
    if (c.placeholder) config.placeholder = xstd::SharedString(*c.placeholder);
    InputFixture f(c.text, config);
    EXPECT_EQ(f.input.shows_placeholder(), c.shows) << c.text;
  }
}

// A minimum of 3 raises one line to 3 rows, a maximum of 5 caps twelve lines, and a fixed 2 holds
// against four lines. With nothing set, an empty text still takes one row.
TEST(TextInputRendererTest, VisibleRowsFollowRowsMinAndMax) {
  struct Case {
    std::optional<std::size_t> rows, min_rows, max_rows;
    std::string text;
    std::size_t visible;
  } cases[] = {
      {std::nullopt, 3, std::nullopt, "one", 3},
      {std::nullopt, std::nullopt, 5, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", 5},
      {2, std::nullopt, std::nullopt, "1\n2\n3\n4", 2},
      {std::nullopt, std::nullopt, std::nullopt, "", 1},
  };
  for (const auto& c : cases) {
    TextInputConfig config;
    config.rows = c.rows;
    config.min_rows = c.min_rows;
    config.max_rows = c.max_rows;
    InputFixture f(c.text, config);
    EXPECT_EQ(f.input.visible_rows(), c.visible) << c.text;
  }
}

// The text has "abc" at 0..3, two spaces at 3..5 and "def" at 5..8. Word scans cross the spaces
// first, so 3 leads to 8 and 8 leads back to 5; at either end of the text they stay put. The skip
// functions cross the spaces alone and do not move from inside a word.
TEST(TextInputRendererTest, WordScans) {
  InputFixture f("abc  def");
  EXPECT_EQ(f.input.word_end_after(3), 8u);
  EXPECT_EQ(f.input.word_start_before(8), 5u);
  EXPECT_EQ(f.input.word_end_after(0), 3u);
  EXPECT_EQ(f.input.word_start_before(3), 0u);
  EXPECT_EQ(f.input.word_end_after(8), 8u);
  EXPECT_EQ(f.input.word_start_before(0), 0u);
  EXPECT_EQ(f.input.skip_non_word_after(3), 5u);
  EXPECT_EQ(f.input.skip_non_word_after(1), 1u);
  EXPECT_EQ(f.input.skip_non_word_before(5), 3u);
  EXPECT_EQ(f.input.skip_non_word_before(2), 2u);
}

TEST(TextInputRendererTest, ACharacterAboveTheBmpMovesFourBytes) {
  InputFixture f("a");
  f.set_state(1);
  f.type("\U0001F600");
  EXPECT_EQ(f.input.cursor(), 5u);
  EXPECT_EQ(f.input.text_in_range({0, f.input.cursor()}), "a\U0001F600");
}

// The emoji fills bytes 1..5. An offset inside it moves forward to 5, and one past the end becomes
// 6.
TEST(TextInputRendererTest, PlatformOffsetsInsideACharacterOrPastTheEndAreRounded) {
  InputFixture f("x\U0001F600y");
  OffsetRange adjusted;
  EXPECT_EQ(f.input.text_in_range({2, 2}, &adjusted), "");  // inside the character: after it
  EXPECT_EQ(adjusted, (OffsetRange {5, 5}));
  EXPECT_EQ(f.input.text_in_range({1, 100}, &adjusted), "\U0001F600y");
  EXPECT_EQ(adjusted, (OffsetRange {1, 6}));
  // The range 2..50 becomes 5..6, so the emoji survives and just the "y" is replaced.
  f.input.replace_text_in_range(OffsetRange {2, 50}, "!", f.host);
  EXPECT_EQ(f.input.text(), "x\U0001F600!");
  EXPECT_EQ(f.input.cursor(), 6u);
}

// The byte 0xC3 announces a two-byte character, but "(" cannot continue it. It alone is replaced,
// by three bytes, so the four typed bytes become six and the cursor has to count the decoded text.
TEST(TextInputRendererTest, TextThatIsNotUtf8IsDecodedWithReplacementCharacters) {
  InputFixture f("");
  f.type(std::string("a\xc3(b", 4));
  EXPECT_EQ(f.input.text(), "a\uFFFD(b");
  EXPECT_EQ(f.input.cursor(), f.input.text().size());
}

// (start, length, visual lines, width) per box.
std::vector<std::tuple<std::size_t, std::size_t, std::size_t, float>> shape_of(
    const std::vector<loom::text::LineBox>& boxes) {
  // Reduces boxes to comparable tuples. The byte offset is included because an edit must also
  // shift the untouched boxes that follow it.
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t, float>> out;
  for (const auto& box : boxes) {
    out.emplace_back(box.utf8_ix, box.len(), box.state->segments.size(), box.state->size.width.value);
  }
  return out;
}

// After each random edit, the updated boxes must equal those of a new input given the same text.
// The widths are compared exactly, since both go through the same shaper and fonts.
TEST(TextInputRendererTest, EditsLayOutOnlyTheirLinesAndAgreeWithAFullLayout) {
  TextInputConfig config;
  config.multi_line = true;
  InputFixture f("first line\nsecond line that wraps somewhere\n\nlast", config, 120);
  std::mt19937 random(5);
  const char* pieces[] = {"x", "\n", "word ", "", "\u00e9\n\n", "longer text to wrap again"};
  for (int step = 0; step < 60; ++step) {
    std::size_t size = f.input.rope().size();
    std::size_t start = random() % (size + 1);
    // Removes up to 7 bytes, cut off at the end of the text. The offsets may fall inside a
    // two-byte character or span line breaks, so lines are split, joined and removed.
    std::size_t end = std::min(size, start + random() % 8);
    f.input.replace_text_in_range(OffsetRange {start, end}, pieces[random() % std::size(pieces)], f.host);
    InputFixture fresh(f.input.text(), config, 120);
    ASSERT_EQ(shape_of(f.input.line_boxes()), shape_of(fresh.input.line_boxes())) << "step " << step;
    ASSERT_EQ(f.input.visual_row_count(), fresh.input.visual_row_count());
  }
  // Cutting lines and undoing the cut brings their boxes back unshaped.
  f.now += 2s;
  f.input.replace_text_in_range(OffsetRange {0, f.input.rope().size()}, "", f.host);
  // The count is taken after the cut, so it isolates the undo.
  int before_undo = f.host.layouts;
  f.input.undo(f.host);
  EXPECT_EQ(f.host.layouts, before_undo);
  InputFixture fresh(f.input.text(), config, 120);
  EXPECT_EQ(shape_of(f.input.line_boxes()), shape_of(fresh.input.line_boxes()));
  // A keystroke in one line of many lays out that line alone.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
  InputFixture big(many, config, 120);
  big.set_state(50);
  int layouts = big.host.layouts;
  big.type("k");
  EXPECT_EQ(big.host.layouts, layouts + 1);
  // The text ends in a line break, so an empty last line adds a box to the 200.
  EXPECT_EQ(big.input.line_boxes().size(), 201u);
}

// The edits come at 0, 300 and 1800 ms: "a" and "b" share a group, while the 1500 ms gap gives "c"
// its own. Undo and redo then move by whole groups, and redo restores the cursor as well.
TEST(TextInputRendererTest, UndoGroupsKeystrokesWithinASecond) {
  InputFixture f("");
  f.type("a");
  f.now += 300ms;
  f.type("b");
  f.now += 1500ms;
  f.type("c");
  f.input.undo(f.host);
  EXPECT_EQ(f.input.text(), "ab");
  f.input.undo(f.host);
  EXPECT_EQ(f.input.text(), "");
  f.input.redo(f.host);
  EXPECT_EQ(f.input.text(), "ab");
  EXPECT_EQ(f.input.cursor(), 2u);
  f.input.redo(f.host);
  EXPECT_EQ(f.input.text(), "abc");
  // Replays are not recorded.
  EXPECT_EQ(f.input.history().undo_stack().size(), 3u);
}

// The undone edit turned 0..5 into "goodbye". Once "world" has become "there", that entry no
// longer fits the text, so the redo must do nothing instead of applying it.
TEST(TextInputRendererTest, AnEditAfterUndoCannotBeMangledByAStaleRedo) {
  InputFixture f("");
  f.type("hello world");
  f.now += 2s;
  f.input.replace_text_in_range(OffsetRange {0, 5}, "goodbye", f.host);
  f.input.undo(f.host);
  EXPECT_EQ(f.input.text(), "hello world");
  // Keeps the new edit out of the earlier groups.
  f.now += 2s;
  f.input.replace_text_in_range(OffsetRange {6, 11}, "there", f.host);
  f.input.redo(f.host);
  EXPECT_EQ(f.input.text(), "hello there");
}

}  // namespace
}  // namespace headless::tests
