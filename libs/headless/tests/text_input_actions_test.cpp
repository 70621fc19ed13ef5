/*
 * Runs the input's commands and mouse handlers directly on a fixture, with no window. The tables
 * set a starting state, run one command and compare the whole resulting state, while the other
 * tests chain several calls on one input because they check what carries over, such as undo, bias
 * or a drag in progress. The fixture's host stands on the other side and records what the handlers
 * ask of it: blink restarts, redraw notices, the clipboard and the primary selection. Offsets are
 * UTF-8 bytes, not characters.
 */
#include "headless/components/text_input/xaction.h"

#include <gtest/gtest.h>

#include "text_input_fixture.h"

namespace headless::tests {
namespace {

using components::text_input::xaction::TextInputCommand;
namespace xaction = components::text_input::xaction;
using C = TextInputCommand;

struct State {
  std::string text;
  std::size_t cursor { 0 };
  // No selection and an empty one are different states: SelectLeft at offset 0 leaves [0,0), while
  // plain movement leaves nothing.
  std::optional<OffsetRange> selection {};
  // True when the cursor is the moving start of the range and the anchor its end, as after
  // SelectHome from 3: cursor 0, range [0,3).
  bool reversed { false };
};

struct Row {
  State before;
  C command;
  State after;
};

// Folds the state into one string so a single comparison covers all four fields and a failure
// prints both sides readably, for example "hello" @1 [1,2) reversed.
std::string describe(const State& s) {
  std::string out = "\"" + s.text + "\" @" + std::to_string(s.cursor);
  if (s.selection) out += " [" + std::to_string(s.selection->start) + "," + std::to_string(s.selection->end) + ")";
  if (s.reversed) out += " reversed";
  return out;
}

void run_table(const std::vector<Row>& rows, TextInputConfig config = {}, std::optional<float> wrap = std::nullopt) {
  for (const auto& row : rows) {
    // A fresh fixture for each row keeps undo history, bias and host records from leaking into the
    // next. Without a wrap width the text is not wrapped.
    InputFixture f(row.before.text, config, wrap);
    f.set_state(row.before.cursor, row.before.selection, row.before.reversed);
    xaction::run(row.command, f.input, f.host);
    State after {f.input.text(), f.input.cursor(), f.input.selected_range(), f.input.selection_state()->reversed};
    // A non-fatal check, so one failing row does not hide the rows after it.
    EXPECT_EQ(describe(after), describe(row.after)) << xaction::action_name(row.command) << " from "
                                                    << describe(row.before);
  }
}

TEST(TextInputActionsTest, Movement) {
  run_table({
      {{"hello world", 5}, C::Home, {"hello world", 0}},
      {{"hello world", 8, OffsetRange {2, 8}}, C::Home, {"hello world", 2}},
      {{"hello world", 2}, C::End, {"hello world", 11}},
      {{"hello world", 2, OffsetRange {2, 8}}, C::End, {"hello world", 8}},
      {{"ab\ncd\nef", 4}, C::StartLine, {"ab\ncd\nef", 3}},
      {{"ab\ncd\nef", 4}, C::EndLine, {"ab\ncd\nef", 5}},
      {{"hello world", 8}, C::StartWord, {"hello world", 6}},
      {{"hello world", 2}, C::EndWord, {"hello world", 5}},
      {{"hello world", 5}, C::EndWord, {"hello world", 11}},
      {{"hello world", 2}, C::Right, {"hello world", 3}},
      {{"hello world", 2}, C::Left, {"hello world", 1}},
      {{"hello world", 8, OffsetRange {2, 8}}, C::Right, {"hello world", 8}},
      {{"hello world", 2, OffsetRange {2, 8}, true}, C::Left, {"hello world", 2}},
      {{"ae\u0301b", 1}, C::Right, {"ae\u0301b", 4}},
      {{"ae\u0301b", 4}, C::Left, {"ae\u0301b", 1}},
      {{"", 0}, C::Left, {"", 0}},
      {{"", 0}, C::Right, {"", 0}},
  });
}

// Each command moves the cursor and leaves the anchor where it was. From cursor 1 with [1,3)
// reversed the anchor is 3, so SelectRight gives [2,3); from an empty range at 3 it crosses the
// anchor, gives [3,4) and clears the reversed flag.
TEST(TextInputActionsTest, Selection) {
  run_table({
      {{"hello world", 3}, C::SelectAll, {"hello world", 11, OffsetRange {0, 11}}},
      {{"hello world", 3}, C::SelectHome, {"hello world", 0, OffsetRange {0, 3}, true}},
      {{"hello world", 3}, C::SelectEnd, {"hello world", 11, OffsetRange {3, 11}}},
      {{"ab\ncd", 4}, C::SelectStartLine, {"ab\ncd", 3, OffsetRange {3, 4}, true}},
      {{"ab\ncd", 3}, C::SelectEndLine, {"ab\ncd", 5, OffsetRange {3, 5}}},
      {{"hello world", 8}, C::SelectStartWord, {"hello world", 6, OffsetRange {6, 8}, true}},
      {{"hello world", 2}, C::SelectEndWord, {"hello world", 5, OffsetRange {2, 5}}},
      {{"hello", 2}, C::SelectLeft, {"hello", 1, OffsetRange {1, 2}, true}},
      {{"hello", 2}, C::SelectRight, {"hello", 3, OffsetRange {2, 3}}},
      // The anchor stays: a reversed selection shrinks, then flips.
      {{"hello", 1, OffsetRange {1, 3}, true}, C::SelectRight, {"hello", 2, OffsetRange {2, 3}, true}},
      {{"hello", 3, OffsetRange {3, 3}, true}, C::SelectRight, {"hello", 4, OffsetRange {3, 4}}},
      {{"hello", 0}, C::SelectLeft, {"hello", 0, OffsetRange {0, 0}}},
  });
}

// A selection is removed whole by either key and is gone afterwards, even when it was empty.
// DeleteStartWord at 9, just after "big", removes only the word and leaves two blanks; at 10 it
// takes the blank as well. The line deletions keep the line break. The two regional indicators
// form one flag, so a single Delete removes all eight bytes.
TEST(TextInputActionsTest, Editing) {
  run_table({
      {{"hello", 2}, C::Delete, {"helo", 2}},
      {{"hello", 2}, C::Backspace, {"hllo", 1}},
      {{"hello", 5}, C::Delete, {"hello", 5}},
      {{"hello", 0}, C::Backspace, {"hello", 0}},
      {{"hello", 4, OffsetRange {1, 4}}, C::Delete, {"ho", 1}},
      {{"hello", 4, OffsetRange {1, 4}}, C::Backspace, {"ho", 1}},
      {{"hello", 0, OffsetRange {0, 0}}, C::Backspace, {"hello", 0}},
      {{"hello big world", 9}, C::DeleteStartWord, {"hello  world", 6}},
      {{"hello big world", 10}, C::DeleteStartWord, {"hello world", 6}},
      {{"hello big world", 6}, C::DeleteEndWord, {"hello  world", 6}},
      {{"ab\ncd\nef", 4}, C::DeleteEndLine, {"ab\nc\nef", 4}},
      {{"ab\ncd\nef", 4}, C::DeleteStartLine, {"ab\nd\nef", 3}},
      {{"e\u0301x", 3}, C::Backspace, {"x", 0}},
      {{"\U0001F1E9\U0001F1EAx", 0}, C::Delete, {"x", 0}},
  });
}

TEST(TextInputActionsTest, CopyCutAndAnEmptySelection) {
  InputFixture f("hello world");
  f.set_state(0);
  xaction::run(C::Copy, f.input, f.host);
  // With no selection, copy leaves the clipboard unset and cut leaves the text alone.
  EXPECT_FALSE(f.host.clipboard);
  xaction::run(C::Cut, f.input, f.host);
  EXPECT_EQ(f.input.text(), "hello world");
  // Shift-left at 0 makes an empty selection: copy writes an empty text.
  xaction::run(C::SelectLeft, f.input, f.host);
  xaction::run(C::Copy, f.input, f.host);
  EXPECT_EQ(f.host.clipboard, loom::platform::ClipboardItem::text(""));
  f.set_state(11, OffsetRange {6, 11});
  xaction::run(C::Cut, f.input, f.host);
  EXPECT_EQ(f.input.text(), "hello ");
  EXPECT_EQ(f.host.clipboard, loom::platform::ClipboardItem::text("world"));
  // The cut is a single undo step: one undo brings back the whole word and one redo removes it
  // again.
  xaction::run(C::Undo, f.input, f.host);
  EXPECT_EQ(f.input.text(), "hello world");
  xaction::run(C::Redo, f.input, f.host);
  EXPECT_EQ(f.input.text(), "hello ");
}

TEST(TextInputActionsTest, MovementRestartsTheBlinkAndRedraws) {
  InputFixture f("hello");
  // Building the fixture may already have raised the counters, so the checks are relative to these
  // values.
  int blinks = f.host.blinks;
  int notifies = f.host.notifies;
  xaction::run(C::Right, f.input, f.host);
  // More than one blink restart is acceptable, but a single move must ask for exactly one redraw.
  EXPECT_GT(f.host.blinks, blinks);
  EXPECT_EQ(f.host.notifies, notifies + 1);
}

// "aaaa bbbb cccc" wrapped after "aaaa ": offset 5 is a wrap point.
class WrappedActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontHost measure;
    // One pixel short of both words, so "bbbb" has to move to the second row. Measuring with the
    // font keeps this true whatever the glyph widths are.
    wrap = measure.width_of("aaaa bbbb") - 1;
    config.multi_line = true;
  }
  float wrap { 0 };
  TextInputConfig config;
};

TEST_F(WrappedActionsTest, RightAtAWrapPointFirstChangesOnlyTheBias) {
  InputFixture f("aaaa bbbb cccc", config, wrap);
  // Fatal, because the next line reads the second segment, which exists only if the text wrapped.
  ASSERT_EQ(f.input.visual_row_count(), 2u);
  std::size_t wrap_at = f.input.line_boxes()[0].state->segments[1].utf8_ix;
  // Offset 5 has two caret places: the end of the first row with Left bias and the start of the
  // second with Right bias. Moving right therefore goes 5 Left, 5 Right, 6, and moving left
  // retraces the same stops.
  f.set_state(wrap_at);
  EXPECT_EQ(f.input.bias(), loom::text::Bias::Left);
  xaction::run(C::Right, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), wrap_at);
  EXPECT_EQ(f.input.bias(), loom::text::Bias::Right);
  xaction::run(C::Right, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), wrap_at + 1);
  xaction::run(C::Left, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), wrap_at);
  EXPECT_EQ(f.input.bias(), loom::text::Bias::Right);
  xaction::run(C::Left, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), wrap_at);
  EXPECT_EQ(f.input.bias(), loom::text::Bias::Left);
}

// EndLine from 2 passes the wrap point at 5 and stops at 14, before the line break; End goes on to
// 17, the length of the text.
TEST_F(WrappedActionsTest, EndLineGoesPastWrapPointsEndToTheText) {
  run_table({{{"aaaa bbbb cccc\nxy", 2}, C::EndLine, {"aaaa bbbb cccc\nxy", 14}},
             {{"aaaa bbbb cccc\nxy", 2}, C::End, {"aaaa bbbb cccc\nxy", 17}}},
            config, wrap);
}

// Blanks form a run of their own: a double click at 3 in "ab   cd" selects [2,5). At a word's end,
// offset 5, the word before it wins. A triple click takes the line without its break. Only single
// clicks leave `selecting` set, so only they can start a drag.
TEST(TextInputMouseTest, ClicksPlaceSelectWordsAndLines) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t at;  // the click lands on this offset's caret
    std::size_t clicks;
    bool shift;
    State after;
    bool selecting;
  } cases[] = {
      {"one click", "hello world", 3, 1, false, {"hello world", 3}, true},
      {"shift extends", "hello world", 8, 1, true, {"hello world", 8, OffsetRange {2, 8}}, true},
      {"double in a word", "hello world", 8, 2, false, {"hello world", 11, OffsetRange {6, 11}}, false},
      {"double at a word's end", "hello world", 5, 2, false, {"hello world", 5, OffsetRange {0, 5}}, false},
      {"double in blanks", "ab   cd", 3, 2, false, {"ab   cd", 5, OffsetRange {2, 5}}, false},
      {"double at the start", "hello world", 0, 2, false, {"hello world", 5, OffsetRange {0, 5}}, false},
      {"double at the end", "hello world", 11, 2, false, {"hello world", 11, OffsetRange {6, 11}}, false},
      {"triple", "ab\ncd\nef", 4, 3, false, {"ab\ncd\nef", 5, OffsetRange {3, 5}}, false},
  };
  for (const auto& c : cases) {
    InputFixture f(c.text);
    // An origin away from zero shows that the handler subtracts it from the pointer position. The
    // click below adds it back, plus 5 px to land inside the row.
    f.input.text_origin = {10, 40};
    // The cursor to extend from: the shift click at 8 selects [2,8).
    f.set_state(2);
    auto caret = f.input.position_of(c.at, loom::text::Bias::Left).value();
    xaction::on_mouse_down({{10 + caret.point.x, 40 + caret.point.y + 5}, c.clicks, c.shift}, f.input, f.host);
    State after {f.input.text(), f.input.cursor(), f.input.selected_range(), f.input.selection_state()->reversed};
    EXPECT_EQ(describe(after), describe(c.after)) << c.name;
    EXPECT_EQ(f.input.selection_state()->selecting, c.selecting) << c.name;
  }
}

TEST(TextInputMouseTest, DragExtendsOnlyADragThatBeganInTheInput) {
  InputFixture f("hello world");
  auto at = [&](std::size_t ix) {
    auto caret = f.input.position_of(ix, loom::text::Bias::Left).value();
    return components::text_input::Vec2 {caret.point.x, caret.point.y + 5};
  };
  // No press came before this, so the move is ignored even though the button is reported as held.
  xaction::on_drag_move(at(5), true, f.input, f.host);
  EXPECT_FALSE(f.input.selected_range());
  xaction::on_mouse_down({at(1), 1, false}, f.input, f.host);
  xaction::on_drag_move(at(5), true, f.input, f.host);
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {1, 5}));
  // Beyond the input's right edge the selection keeps growing to the end.
  xaction::on_drag_move({5000, 5}, true, f.input, f.host);
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {1, 11}));
  // Releasing ends the drag, so the later move to 2 must leave [1,11) as it is.
  xaction::on_mouse_up(f.input, f.host);
  xaction::on_drag_move(at(2), true, f.input, f.host);
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {1, 11}));
}

TEST(TextInputMouseTest, SelectedTextBecomesThePrimarySelectionAndAMiddleClickPastesItAtThePointer) {
  InputFixture f("hello world");
  auto at = [&](std::size_t ix) {
    auto caret = f.input.position_of(ix, loom::text::Bias::Left).value();
    return components::text_input::Vec2 {caret.point.x, caret.point.y + 5};
  };
  // A click without a drag selects nothing and offers nothing.
  xaction::on_mouse_down({at(1), 1, false}, f.input, f.host);
  xaction::on_mouse_up(f.input, f.host);
  EXPECT_FALSE(f.host.primary);
  xaction::on_mouse_down({at(1), 1, false}, f.input, f.host);
  xaction::on_drag_move(at(5), true, f.input, f.host);
  // During a drag the selection is still changing; it is offered once, on release.
  EXPECT_FALSE(f.host.primary);
  xaction::on_mouse_up(f.input, f.host);
  EXPECT_EQ(f.host.primary, loom::platform::ClipboardItem::text("ello"));
  // A double click finishes its selection on the press, so the word is offered without waiting for
  // a release.
  xaction::on_mouse_down({at(8), 2, false}, f.input, f.host);
  EXPECT_EQ(f.host.primary, loom::platform::ClipboardItem::text("world"));
  // Selecting from the keyboard has no release to wait for, so each command offers its result at
  // once.
  f.set_state(0);
  xaction::run(C::SelectRight, f.input, f.host);
  EXPECT_EQ(f.host.primary, loom::platform::ClipboardItem::text("h"));
  xaction::run(C::SelectAll, f.input, f.host);
  EXPECT_EQ(f.host.primary, loom::platform::ClipboardItem::text("hello world"));

  // The middle click pastes at the pointer, not over the selection; a
  // field's line breaks become blanks.
  f.host.primary = loom::platform::ClipboardItem::text("a\nb");
  // The whole text is still selected here. The paste goes in at 5 without replacing it, and the
  // cursor lands after the three pasted bytes, at 8.
  xaction::on_middle_click(at(5), f.input, f.host);
  EXPECT_EQ(f.input.text(), "helloa b world");
  EXPECT_EQ(f.input.cursor(), 8u);
  // The middle click works with the primary selection alone; the clipboard stays unset.
  EXPECT_EQ(f.host.clipboard, std::nullopt);
  TextInputConfig area;
  area.multi_line = true;
  // A multi-line input keeps the line break that the field above turned into a blank.
  InputFixture lines("xy", area);
  lines.host.primary = loom::platform::ClipboardItem::text("a\nb");
  auto caret = lines.input.position_of(1, loom::text::Bias::Left).value();
  xaction::on_middle_click({caret.point.x, caret.point.y + 5}, lines.input, lines.host);
  EXPECT_EQ(lines.input.text(), "xa\nby");

  // Nothing to paste: nothing changes.
  f.host.primary.reset();
  xaction::on_middle_click(at(0), f.input, f.host);
  EXPECT_EQ(f.input.text(), "helloa b world");

  // A masked input never offers its text.
  TextInputConfig masked;
  masked.masked = true;
  InputFixture key("secret", masked);
  xaction::run(C::SelectAll, key.input, key.host);
  EXPECT_FALSE(key.host.primary);
}

TEST(TextInputMouseTest, NanPositionsAndPlaceholdersBreakNothing) {
  InputFixture f("hello");
  // NaN compares false with every number, so a position search must still end at a valid offset;
  // here that is 0.
  xaction::on_mouse_down({{NAN, NAN}, 1, false}, f.input, f.host);
  EXPECT_EQ(f.input.cursor(), 0u);
  // Nothing is checked after this call: the test is that it returns.
  xaction::on_drag_move({NAN, 3}, true, f.input, f.host);
  TextInputConfig config;
  config.placeholder = xstd::SharedString("Search");
  InputFixture empty("", config);
  // The placeholder is shown but is not text, so a double click far to its right finds no word to
  // select and the cursor stays at 0.
  xaction::on_mouse_down({{300, 5}, 2, false}, empty.input, empty.host);
  EXPECT_EQ(empty.input.cursor(), 0u);
  EXPECT_FALSE(empty.input.selected_range());
}

}  // namespace
}  // namespace headless::tests
