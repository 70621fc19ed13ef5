/*
 * Exercises the two copy commands on rich text shown in a test window: Copy puts markdown source
 * on the clipboard, CopyRichText the text as displayed. The fixture draws the text with a
 * selection state it shares with the test, so a range can be written straight into that state or
 * made by clicking, and the outcome is read back from the window's platform. Text has to be shown
 * and focused before a command is dispatched. A death test at the end covers copying with a
 * renderer that was never set up.
 */
#include <gtest/gtest.h>

#include "headless/actions.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/xrenderer/copy.h"
#include "rich_text_window.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;
using loom::element::ElementId;

struct CopyCase {
  const char* name;
  std::string_view source;
  std::size_t start, end;  // rich text indices
  std::string_view copy;       // "rich_text::Copy": the source, widened
  std::string_view displayed;  // "rich_text::CopyRichText"
};

class RichTextCopyTest : public ::testing::Test {
 protected:
  void show(std::string_view source) {
    xstd::SharedString text {std::string(source)};
    // The init-capture copies the shared pointer into the closure, so the drawn element and the
    // test work on one state and a later write to selection->range reaches both.
    window.draw([=, selection = selection](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(ElementId::name("message"), text).text_selection(selection).into_element());
    });
    window.click(2, 5);  // focus
  }
  void select(std::size_t start, std::size_t end) {
    selection->range = text::text_selection::SelectionRange {{start, 0, 0, 0}, {end, 0, 0, 0}};
  }
  std::string clipboard() {
    const auto& entries = window.platform().clipboard_contents().entries;
    // The marker tells a clipboard with no entries from one holding an empty text. std::get throws
    // if the first entry is no string, which fails the test.
    if (entries.empty()) return "<empty>";
    return std::get<loom::platform::ClipboardString>(entries.front()).text;
  }

  RichTextWindow window;
  std::shared_ptr<rt::TextSelectionState> selection = std::make_shared<rt::TextSelectionState>();
};

TEST_F(RichTextCopyTest, BothCommandsCopyTheSelectionInTheirForm) {
  // Indices count displayed bytes, not source bytes: in the first case 4 to 8 is "this", which
  // Copy widens to take in the asterisks. The table's four cells fill 0 to 4 with nothing between
  // them, so the tabs and the line feed come from the copying. Where code follows "Run:", the
  // paragraph takes 0 to 4, a separator 4 to 5, and the code starts at 5.
  const CopyCase cases[] = {
      {"a strong span's text, the paragraph going on", "Say **this** and more", 4, 8, "**this**", "this"},
      {"a whole paragraph with emphasis", "Hello **world**! More", 0, 17, "Hello **world**! More",
       "Hello world! More"},
      {"a heading's one text", "# Title here\n\nBody", 0, 10, "# Title here", "Title here"},
      {"from inside a word to inside another", "alpha **beta** gamma", 2, 13, "pha **beta** ga", "pha beta ga"},
      {"two paragraphs", "One\n\nTwo", 0, 7, "One\n\nTwo", "One\nTwo"},
      {"a collapsed selection", "Hello world", 3, 3, "", ""},
      {"a list", "- one\n- two\n", 0, 7, "- one\n- two\n", "one\ntwo"},
      {"a table: cells by tabs, rows by line feeds", "| a | b |\n|---|---|\n| c | d |\n", 0, 4,
       "a | b |\n|---|---|\n| c | d", "a\tb\nc\td"},
      {"a link's text", "See [docs](https://x.io) here", 4, 8, "[docs](https://x.io)", "docs"},
      {"a found link", "Go https://example.com now", 3, 22, "https://example.com", "https://example.com"},
      {"inline code", "Use `ls` now", 4, 6, "ls", "ls"},
      {"inside a code block", "Run:\n\n```sh\nls -la\n```\n", 5, 11, "ls -la", "ls -la"},
      {"a code block's whole text", "Run:\n\n```sh\nls -la\n```\n", 5, 12, "ls -la\n", "ls -la\n"},
      {"a paragraph and the code after it", "Run:\n\n```sh\nls\n```\n", 0, 8, "Run:\n\n```sh\nls\n",
       "Run:\nls\n"},
      {"a selection running past the end stays within the source", "Hello", 0, 100, "Hello", "Hello"},
  };
  for (const auto& c : cases) {
    show(c.source);
    // The range is written after show because clicks act on the same selection state.
    select(c.start, c.end);
    EXPECT_TRUE(window.dispatch(::headless::rich_text::Copy {})) << c.name;
    // Read before the second dispatch, which overwrites the clipboard.
    EXPECT_EQ(clipboard(), c.copy) << c.name;
    EXPECT_TRUE(window.dispatch(::headless::rich_text::CopyRichText {})) << c.name;
    EXPECT_EQ(clipboard(), c.displayed) << c.name;
  }
}

TEST_F(RichTextCopyTest, WithoutASelectionRangeTheClipboardIsLeftAlone) {
  show("Hello world");
  window.platform().set_clipboard_contents(loom::platform::ClipboardItem::text("before"));
  selection->range.reset();
  window.dispatch(::headless::rich_text::Copy {});
  window.dispatch(::headless::rich_text::CopyRichText {});
  EXPECT_EQ(clipboard(), "before");
}

TEST_F(RichTextCopyTest, AWordSelectedByDoubleClickCopiesThroughTheKeyBinding) {
  show("Hello **world**!");
  // The second word: right of "Hello " on the first line.
  window.click(70, 10, 2);
  ASSERT_TRUE(selection->range);
  // "Hello " fills 0 to 6 and "world!" 6 to 12: the double click takes the exclamation mark with
  // the word, so the copied source ends after it.
  EXPECT_EQ(selection->range->start.utf8_ix, 6u);
  EXPECT_EQ(selection->range->end.utf8_ix, 12u);
  // The key context "RichText" is on the focused path.
  bool in_context = false;
  window.update([&](loom::window::Window& w, loom::app::App&) {
    for (const auto& context : w.context_stack_for_focus()) in_context |= context.contains("RichText");
  });
  EXPECT_TRUE(in_context);
  window.dispatch(::headless::rich_text::Copy {});
  EXPECT_EQ(clipboard(), "**world**!");
}

TEST_F(RichTextCopyTest, ASelectionMadeWithThePointerBecomesThePrimarySelectionWhereThePlatformHasOne) {
  // Set before show, so that the focusing click already runs with a primary selection available
  // and the next check means something.
  window.platform().set_has_primary_selection(true);
  show("Hello **world**!");
  // The focusing click selected nothing and offered nothing.
  EXPECT_FALSE(window.platform().read_primary_selection());
  window.click(70, 10, 2);
  auto primary = window.platform().read_primary_selection();
  ASSERT_TRUE(primary);
  EXPECT_EQ(std::get<loom::platform::ClipboardString>(primary->entries.front()).text, "**world**!");
  // The clipboard is another thing.
  EXPECT_EQ(clipboard(), "<empty>");
}

}  // namespace
}  // namespace headless::tests

namespace headless::tests {
namespace {

TEST(RichTextCopyDeathTest, ARendererWhoseInputsWereNeverSetStops) {
  components::rich_text::rich_text::RichTextRenderer renderer;
  components::rich_text::rich_text::xelement::RichTextLayout layout;
  // EXPECT_DEATH runs the call in a child process and matches its error output, so the abort does
  // not end the test run.
  EXPECT_DEATH((void)components::rich_text::rich_text::xrenderer::copy_text(renderer, layout),
               "Defaultable option value must be present");
}

}  // namespace
}  // namespace headless::tests
