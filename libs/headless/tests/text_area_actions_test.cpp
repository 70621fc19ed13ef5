/*
 * Checks the editing actions of text fields and text areas: pasting, Enter, page size and moving
 * by visual rows. Each test sets up an input with a host, calls an action on both and compares the
 * text, cursor or selection. Row moves work on the laid-out, wrapped rows and aim for the
 * preferred x kept in the cursor state, so the tests set that x by hand after placing the cursor.
 */
#include "headless/components/text_area/text_area_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "headless/components/text_input/xelement_steps.h"
#include "text_input_fixture.h"

namespace headless::tests {
namespace {

namespace area = components::text_area;
namespace xelement = components::text_input::xelement;

// In a field "\r\n" counts as one break and gives one blank, while "\r\r" is two breaks and gives
// two. The area keeps the clipboard's breaks byte for byte.
TEST(TextFieldPasteTest, LineBreaksBecomeBlanksInAFieldOnly) {
  struct Case {
    std::string clipboard;
    std::string field, area;
  } cases[] = {
      {"one\r\ntwo", "one two", "one\r\ntwo"},
      {"one\ntwo\n", "one two ", "one\ntwo\n"},
      {"sk-key\r", "sk-key ", "sk-key\r"},
      {"a\r\rb", "a  b", "a\r\rb"},
  };
  for (const auto& c : cases) {
    InputFixture field("");
    field.host.clipboard = loom::platform::ClipboardItem::text(c.clipboard);
    area::text_field_paste(field.input, field.host);
    EXPECT_EQ(field.input.text(), c.field);
    InputFixture text_area("");
    text_area.host.clipboard = loom::platform::ClipboardItem::text(c.clipboard);
    area::text_area_paste(text_area.input, text_area.host);
    EXPECT_EQ(text_area.input.text(), c.area);
  }
}

TEST(TextFieldPasteTest, EmptyClipboardsPathsAndBadBytes) {
  InputFixture f("abc");
  // Selects "bc", so the first two pastes can be told apart: no clipboard item leaves the
  // selection, while an item without text replaces it with nothing.
  f.set_state(3, OffsetRange {1, 3});
  area::text_field_paste(f.input, f.host);  // no item: nothing
  EXPECT_EQ(f.input.text(), "abc");
  f.host.clipboard = loom::platform::ClipboardItem::image(loom::image::ImageFormat::Png, {1, 2, 3});
  area::text_field_paste(f.input, f.host);  // no text: the selection goes
  EXPECT_EQ(f.input.text(), "a");
  f.host.clipboard = loom::platform::ClipboardItem::paths({"/tmp/a.txt", "/tmp/b.txt"});
  area::text_field_paste(f.input, f.host);
  // The paths are joined with nothing between them.
  EXPECT_EQ(f.input.text(), "a/tmp/a.txt/tmp/b.txt");
  // Neither byte can occur in valid UTF-8, and each one becomes its own U+FFFD.
  f.host.clipboard = loom::platform::ClipboardItem::text(std::string("\xff\xfe", 2));
  area::text_area_paste(f.input, f.host);
  EXPECT_EQ(f.input.text(), "a/tmp/a.txt/tmp/b.txt\uFFFD\uFFFD");
}

TEST(TextAreaTest, EnterInsertsALineBreakOnlyWithItsFlag) {
  InputFixture f("ab");
  // Puts the cursor between "a" and "b".
  f.set_state(1);
  area::LineBreakFlags flags;
  // Only plain Enter is switched off. The other two kinds keep their defaults and still insert a
  // break, which shows that each kind obeys its own flag.
  flags.new_line_on_enter = false;
  area::enter(area::EnterKind::Enter, flags, f.input, f.host);
  EXPECT_EQ(f.input.text(), "ab");
  area::enter(area::EnterKind::ShiftEnter, flags, f.input, f.host);
  EXPECT_EQ(f.input.text(), "a\nb");
  area::enter(area::EnterKind::SecondaryEnter, flags, f.input, f.host);
  EXPECT_EQ(f.input.text(), "a\n\nb");
}

TEST(TextAreaTest, PageRowsSaturate) {
  InputFixture f("x");
  struct Case {
    float viewport;
    std::int64_t rows;
  } cases[] = {{200, 10}, {19, 0}, {NAN, 0}, {INFINITY, std::numeric_limits<std::int64_t>::max()}, {-40, 0}};
  for (const auto& c : cases) {
    f.input.viewport_size.y = c.viewport;
    EXPECT_EQ(area::page_row_count(f.input), c.rows) << c.viewport;
  }
}

// Lines: "first line" / "second line is long enough to wrap" wrapped / "end".
class TextAreaRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.multi_line = true;
    FontHost measure;
    // The extra pixel lets "second line is long" fit on its row, so the rest of that line has to
    // wrap. The widths are measured rather than written down, so they follow the font.
    wrap = measure.width_of("second line is long") + 1;
  }
  TextInputConfig config;
  float wrap { 0 };
  // "first line" and its break take 11 bytes, so the second line starts at offset 11, a number the
  // tests use directly.
  std::string text = "first line\nsecond line is long enough to wrap\nend";
};

// The offset of a row nearest to x, found by probing every offset.
std::size_t nearest_in_row(const TextInputRenderer& input, std::size_t from, std::size_t to, float x) {
  // Both ends are included. On a tie the earlier offset wins, and from is returned if no offset in
  // the range has a position.
  std::size_t best = from;
  float distance = INFINITY;
  for (std::size_t ix = from; ix <= to; ++ix) {
    auto caret = input.position_of(ix, loom::text::Bias::Right);
    if (caret && std::fabs(caret->point.x - x) < distance) {
      distance = std::fabs(caret->point.x - x);
      best = ix;
    }
  }
  return best;
}

TEST_F(TextAreaRowsTest, DownAndUpKeepThePreferredX) {
  InputFixture f(text, config, wrap);
  ASSERT_GE(f.input.visual_row_count(), 4u);
  f.set_state(8);  // "first li|ne"
  float x = f.input.position_of(8, loom::text::Bias::Left)->point.x;
  f.input.cursor_state()->preferred_position_x = x;
  area::move_rows(1, f.input, f.host);
  const auto& second = f.input.line_boxes()[1];
  // One less than the start of the second segment, so the search stays within the first visual row
  // of the wrapped line.
  std::size_t second_row_end = second.utf8_ix + second.state->segments[1].utf8_ix - 1;
  EXPECT_EQ(f.input.cursor(), nearest_in_row(f.input, 11, second_row_end, x));
  EXPECT_TRUE(f.input.cursor_state()->preferred_position_locked);
  // To the last row, "end", narrower than x: the row's end.
  area::move_rows(static_cast<std::int64_t>(f.input.visual_row_count()), f.input, f.host);
  EXPECT_EQ(f.input.cursor(), f.input.rope().size());
  // Back up through the short row: the run's x is kept.
  area::move_rows(-static_cast<std::int64_t>(f.input.visual_row_count()) + 2, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), nearest_in_row(f.input, 11, second_row_end, x));
  area::move_rows(-1, f.input, f.host);
  // Returning to exactly 8 shows that passing through the short last row did not overwrite the
  // preferred x.
  EXPECT_EQ(f.input.cursor(), 8u);
  area::move_rows(-1, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), 0u);  // up on the first row: the text's start
}

TEST_F(TextAreaRowsTest, DownFromAWrappedRowGoesToItsSecondVisualRow) {
  InputFixture f(text, config, wrap);
  const auto& box = f.input.line_boxes()[1];
  ASSERT_GE(box.state->segments.size(), 2u);
  // Two characters into the second line, at "se|cond".
  f.set_state(11 + 2);
  f.input.cursor_state()->preferred_position_x = f.input.position_of(13, loom::text::Bias::Left)->point.x;
  area::move_rows(1, f.input, f.host);
  std::size_t second_row = box.utf8_ix + box.state->segments[1].utf8_ix;
  EXPECT_GE(f.input.cursor(), second_row);
  // The x is about two characters wide, so the cursor lands within the first few offsets of the
  // wrapped part.
  EXPECT_LE(f.input.cursor(), second_row + 3);
}

TEST_F(TextAreaRowsTest, SelectionsAndPages) {
  InputFixture f(text, config, wrap);
  // With a selection Down starts from the anchor and drops the selection.
  f.set_state(5, OffsetRange {2, 5});
  f.input.cursor_state()->preferred_position_x = f.input.position_of(2, loom::text::Bias::Left)->point.x;
  area::move_rows(1, f.input, f.host);
  EXPECT_FALSE(f.input.selected_range());
  std::size_t below_anchor = f.input.cursor();
  EXPECT_GT(below_anchor, 11u);
  EXPECT_LT(below_anchor, 16u);
  // Select down from there to the next row.
  area::select_rows(1, f.input, f.host);
  ASSERT_TRUE(f.input.selected_range());
  // Selecting keeps the old cursor as the fixed start and moves only the far end.
  EXPECT_EQ(f.input.selected_range()->start, below_anchor);
  EXPECT_GT(f.input.selected_range()->end, below_anchor);
  // A page far beyond the text ends on the last row.
  f.input.viewport_size.y = 200;
  area::move_rows(area::page_row_count(f.input), f.input, f.host);
  // "end" is 3 bytes long, so any offset from size - 3 onwards is on the last row.
  EXPECT_GE(f.input.cursor(), f.input.rope().size() - 3);
  // The most negative count saturates at the first row.
  area::move_rows(std::numeric_limits<std::int64_t>::min() + 1, f.input, f.host);
  EXPECT_LT(f.input.cursor(), 10u);
}

TEST(TextAreaSingleRowTest, UpAndDownInOneRowGoToTheStart) {
  TextInputConfig config;
  config.multi_line = true;
  // A width of 1000 keeps "hello" on a single row, so there is no row above or below to move to.
  InputFixture f("hello", config, 1000);
  for (std::int64_t rows : {-1, 1}) {
    f.set_state(3);
    area::move_rows(rows, f.input, f.host);
    EXPECT_EQ(f.input.cursor(), 0u);
  }
  // Without a layout there is no target: the cursor stays.
  TextInputRenderer bare([] { return std::chrono::steady_clock::time_point {}; });
  bare.replace_config({});
  // This renderer was never laid out, so it has no rows and the function reports no target instead
  // of offset 0.
  EXPECT_EQ(area::compute_text_cursor_utf8_ix(bare, 0, 0, 1), std::nullopt);
}

}  // namespace
}  // namespace headless::tests
