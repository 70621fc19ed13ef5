/*
 * Drives a HistoryManager through a small string editor whose clock stands still until a test
 * moves it, so the pauses between edits are exact. An edit is recorded against the old text and
 * then made. Undo and redo call back into the same edit function, where the history ignores the
 * recording while it replays. The tests check the text together with the stacks and the group
 * counter.
 */
#include "xstd-history/history_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using xstd_history::HistoryManager;
using xstd_history::Range;

// A plain string edited the way a text input edits its text: record, then
// replace; replayed edits go through the same function.
struct Editor {
  xstd_history::Instant now { std::chrono::steady_clock::time_point {} + 1h };
  std::string text;
  // The lambda holds this Editor's address, so an Editor must stay where it was built. The
  // constructor already reads the clock, so `now` has to be declared before it.
  HistoryManager history { [this] { return now; } };

  void edit(Range range, const std::string& inserted) {
    // Clamping the end first, then the start to it, keeps start <= end <= size, so substr cannot
    // throw and the length cannot wrap.
    range.end = std::min(range.end, text.size());
    range.start = std::min(range.start, range.end);
    history.record(range, text.substr(range.start, range.end - range.start), inserted);
    text.replace(range.start, range.end - range.start, inserted);
  }
  void type(const std::string& s) { edit({text.size(), text.size()}, s); }
  void undo() {
    history.undo([this](Range r, const std::string& s) { edit(r, s); });
  }
  void redo() {
    history.redo([this](Range r, const std::string& s) { edit(r, s); });
  }
};

TEST(HistoryManagerTest, KeystrokesWithinTheIntervalFormOneGroup) {
  Editor e;
  e.type("a");
  e.now += 400ms;
  e.type("b");
  // Pauses are measured from the previous edit: "c" comes 1399 ms after "a" but 999 ms after "b",
  // so it still joins.
  e.now += 999ms;
  e.type("c");
  e.undo();
  EXPECT_EQ(e.text, "");
  EXPECT_EQ(e.history.redo_stack().size(), 3u);
  e.redo();
  EXPECT_EQ(e.text, "abc");
  EXPECT_EQ(e.history.undo_stack().size(), 3u);
  EXPECT_TRUE(e.history.redo_stack().empty());
}

TEST(HistoryManagerTest, GroupsSplitOnlyAfterMoreThanTheInterval) {
  // 1000 ms equals the interval and joins, so undo removes both letters; 1001 ms starts a new
  // group and only "b" goes.
  struct Case {
    std::chrono::milliseconds pause;
    std::string after_undo;
  } cases[] = {{1000ms, ""}, {1001ms, "a"}, {5000ms, "a"}};
  for (const auto& c : cases) {
    Editor e;
    e.type("a");
    e.now += c.pause;
    e.type("b");
    e.undo();
    EXPECT_EQ(e.text, c.after_undo) << c.pause.count();
  }
}

TEST(HistoryManagerTest, TheFirstEditAfterCreationCountsFromCreation) {
  Editor e;
  // 2 s since creation exceeds the interval, so the very first edit takes the counter from 0 to 1.
  e.now += 2s;
  e.type("a");
  EXPECT_EQ(e.history.group_counter(), 1u);
  e.type("b");
  EXPECT_EQ(e.history.group_counter(), 1u);
}

TEST(HistoryManagerTest, TypeThenDeleteWithinASecond) {
  Editor e;
  e.text = "x";
  e.type("a");
  e.edit({1, 2}, "");
  EXPECT_EQ(e.text, "x");
  // Newest first: "a" goes back at {1, 1}, giving "xa", then {1, 2} is emptied, giving "x".
  e.undo();
  EXPECT_EQ(e.text, "x");
  EXPECT_EQ(e.history.redo_stack().size(), 2u);
  e.redo();
  EXPECT_EQ(e.text, "x");
  // The replayed pair ends with the character deleted again, in order.
  e.undo();
  e.history.redo([&](Range r, const std::string& s) {
    e.edit(r, s);
    if (s == "a") {
      EXPECT_EQ(e.text, "xa");
    }
  });
  EXPECT_EQ(e.text, "x");
}

TEST(HistoryManagerTest, ReplacingASelectionKeepsTheReplacedText) {
  Editor e;
  e.text = "hello world";
  e.edit({6, 11}, "there");
  ASSERT_EQ(e.history.undo_stack().size(), 1u);
  const auto& entry = e.history.undo_stack().back();
  EXPECT_EQ(entry.replaced_text, "world");
  EXPECT_EQ(entry.inserted_text, "there");
  EXPECT_EQ(entry.replaced_range, (Range {6, 11}));
  EXPECT_EQ(entry.inserted_range, (Range {6, 11}));
  e.undo();
  EXPECT_EQ(e.text, "hello world");
}

TEST(HistoryManagerTest, CapacityDropsTheOldestEntries) {
  Editor e;
  // The pauses put each keystroke in its own group, so one undo call takes back one entry.
  for (int i = 0; i < 1001; ++i) {
    e.now += 2s;
    e.type("x");
  }
  EXPECT_EQ(e.history.undo_stack().size(), 1000u);
  for (int i = 0; i < 1000; ++i) e.undo();
  EXPECT_EQ(e.text, "x");  // the first keystroke fell off
  e.undo();
  EXPECT_EQ(e.text, "x");
  EXPECT_EQ(e.history.redo_stack().size(), 1000u);
}

// A new edit after an undo empties the redo stack; replaying the old
// entries over the new text would write them at offsets of a text that no
// longer exists.
TEST(HistoryManagerTest, ANewEditEmptiesTheRedoStack) {
  Editor e;
  e.type("hello");
  e.now += 2s;
  e.type(" world");
  e.undo();
  EXPECT_EQ(e.text, "hello");
  e.now += 2s;
  e.edit({0, 5}, "hi");
  EXPECT_TRUE(e.history.redo_stack().empty());
  e.redo();
  EXPECT_EQ(e.text, "hi");
  e.undo();
  EXPECT_EQ(e.text, "hello");
}

TEST(HistoryManagerTest, UndoAndRedoLeaveTheGroupingClockAlone) {
  Editor e;
  e.type("a");
  e.now += 2s;
  e.type("b");
  // Copied by value, since the undo below takes the entry off the stack.
  std::uint64_t b_group = e.history.undo_stack().back().group;
  e.now += 500ms;
  e.undo();
  e.now += 400ms;
  e.type("c");  // 900 ms after "b": still b's group, though b was undone
  EXPECT_EQ(e.history.undo_stack().back().group, b_group);
  EXPECT_FALSE(e.history.recording_suppressed());
}

TEST(HistoryManagerTest, EmptyStacksDoNothingAndWithoutIntervalEveryEditIsAGroup) {
  Editor e;
  int applied = 0;
  e.history.undo([&](Range, const std::string&) { ++applied; });
  e.history.redo([&](Range, const std::string&) { ++applied; });
  EXPECT_EQ(applied, 0);
  xstd_history::Instant now {};
  // Without an interval record() raises the counter each time, even though this clock never moves.
  HistoryManager ungrouped([&] { return now; }, std::nullopt);
  ungrouped.record({0, 0}, "", "a");
  ungrouped.record({1, 1}, "", "b");
  EXPECT_EQ(ungrouped.group_counter(), 2u);
}

}  // namespace
