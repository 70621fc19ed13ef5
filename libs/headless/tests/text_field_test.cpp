// A text field and a text area on a test window: keys through the default
// bindings, typed text through the input handler the focused input
// registers, the mouse, and the painted scene.

#include "headless/components/text_field/text_field.h"

#include <gtest/gtest.h>

#include "headless/components/text_area/text_area.h"
#include "text_field_window.h"

namespace headless::tests {
namespace {

using namespace std::chrono_literals;
using components::text_area::TextArea;
using components::text_field::TextField;
using components::text_input::OffsetRange;

InputWindow::Build field(std::string text = "", std::function<void(TextField&)> adjust = {}) {
  return [text, adjust](const InputEntity& input) {
    auto f = TextField::new_at_caller();
    f.renderer = input;
    f.config.default_value = xstd::SharedString(text);
    if (adjust) adjust(f);
    return std::move(f).into_element();
  };
}

InputWindow::Build area(std::string text = "", std::function<void(TextArea&)> adjust = {}) {
  return [text, adjust](const InputEntity& input) {
    auto a = TextArea::new_at_caller();
    a.field.renderer = input;
    a.config().default_value = xstd::SharedString(text);
    if (adjust) adjust(a);
    return std::move(a).into_element();
  };
}

struct Expected {
  std::string text;
  std::size_t cursor;
  std::optional<OffsetRange> selection;
};

void expect_state(InputWindow& w, const Expected& e) {
  const auto& s = w.state();
  EXPECT_EQ(s.text(), e.text);
  EXPECT_EQ(s.cursor(), e.cursor);
  EXPECT_EQ(s.selected_range(), e.selection);
}

TEST(TextFieldTest, KeysThroughTheDefaultBindings) {
  InputWindow w(field());
  w.focus();
  w.type("hi there");
  expect_state(w, {"hi there", 8, std::nullopt});
  struct Step {
    const char* keys;
    Expected after;
    bool pause = false;  // past the undo interval first
  };
  const Step steps[] = {
      {"ctrl-left", {"hi there", 3, std::nullopt}},
      {"ctrl-shift-right", {"hi there", 8, OffsetRange {3, 8}}},
      {"shift-left", {"hi there", 7, OffsetRange {3, 7}}},
      {"backspace", {"hi e", 3, std::nullopt}},
      {"home", {"hi e", 0, std::nullopt}},
      {"shift-end", {"hi e", 4, OffsetRange {0, 4}}},
      {"right", {"hi e", 4, std::nullopt}},
      {"ctrl-backspace", {"hi ", 3, std::nullopt}},
      {"ctrl-a", {"hi ", 3, OffsetRange {0, 3}}},
      {"delete", {"", 0, std::nullopt}, true},
      {"ctrl-z", {"hi ", 3, std::nullopt}},
      {"home ctrl-delete", {" ", 0, std::nullopt}},
      // The restored word ends where the cursor goes; everything from the
      // typing to the pause is one group.
      {"ctrl-z", {"hi ", 2, std::nullopt}},
      {"ctrl-z", {"", 0, std::nullopt}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    if (step.pause) w.cx.advance_clock(1500ms);
    w.keys(step.keys);
    expect_state(w, step.after);
  }
}

TEST(TextFieldTest, UndoGroupsTypingByTheInterval) {
  InputWindow w(field());
  w.focus();
  w.type("ab");
  w.cx.advance_clock(1000ms);  // exactly the interval: still the same group
  w.type("c");
  w.cx.advance_clock(1001ms);
  w.type("d");
  w.keys("ctrl-z");
  expect_state(w, {"abc", 3, std::nullopt});
  w.keys("ctrl-z");
  expect_state(w, {"", 0, std::nullopt});
  w.keys("ctrl-y");
  expect_state(w, {"abc", 3, std::nullopt});
  // A new edit empties the redo stack: a redo changes nothing.
  w.type("x");
  w.keys("ctrl-y");
  expect_state(w, {"abcx", 4, std::nullopt});
}

TEST(TextFieldTest, FieldPasteJoinsLinesAreaPasteKeepsThem) {
  const std::string pasted = "one\r\ntwo\rthree\nfour";
  {
    InputWindow w(field());
    w.focus();
    w.cx.platform().set_clipboard_contents(loom::platform::ClipboardItem::text(pasted));
    w.keys("ctrl-v");
    EXPECT_EQ(w.state().text(), "one two three four");
  }
  {
    InputWindow w(area());
    w.focus();
    w.cx.platform().set_clipboard_contents(loom::platform::ClipboardItem::text(pasted));
    w.keys("ctrl-v");
    EXPECT_EQ(w.state().text(), pasted);
  }
}

TEST(TextFieldTest, CopyAndCutGoToTheClipboard) {
  InputWindow w(field("alpha beta"));
  w.focus();
  w.keys("home ctrl-shift-right ctrl-c");
  EXPECT_EQ(w.cx.platform().clipboard_contents(), loom::platform::ClipboardItem::text("alpha"));
  // End first collapses the selection to its end, then goes to the end.
  w.keys("end end ctrl-shift-left ctrl-x");
  EXPECT_EQ(w.cx.platform().clipboard_contents(), loom::platform::ClipboardItem::text("beta"));
  expect_state(w, {"alpha ", 6, std::nullopt});
}

TEST(TextFieldTest, DisabledInputTakesNoKeysButPaintsItsText) {
  InputWindow w(field("text", [](TextField& f) { f.config.disabled = true; }));
  w.focus();
  w.type("x");
  w.keys("backspace");
  EXPECT_EQ(w.state().text(), "text");
  const auto& scene = w.redraw();
  EXPECT_EQ(scene.monochrome_sprites().size() + scene.subpixel_sprites().size(), 4u);
  for (const auto& q : scene.quads()) EXPECT_NE(q.bounds.size.width.value, 2.0f) << "a cursor bar";
}

TEST(TextFieldTest, MouseSelectsByClickDragWordAndLine) {
  InputWindow w(area("alpha beta gamma\nsecond line"));
  // A click focuses and places the cursor; a drag extends from there.
  w.mouse_down(w.point_of(6));
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 6, std::nullopt});
  w.mouse_move(w.point_of(14));
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 14, OffsetRange {6, 14}});
  // Below the text: the drag goes on while the button is held.
  w.mouse_move(w.point_of(20));
  w.mouse_up(w.point_of(20));
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 20, OffsetRange {6, 20}});
  // Released: moves select nothing more.
  w.mouse_move(w.point_of(2));
  w.frame();
  EXPECT_EQ(w.state().selected_range(), (OffsetRange {6, 20}));

  w.mouse_down(w.point_of(8), 2);
  w.mouse_up(w.point_of(8), 2);
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 10, OffsetRange {6, 10}});
  w.mouse_down(w.point_of(20), 3);
  w.mouse_up(w.point_of(20), 3);
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 28, OffsetRange {17, 28}});
  // Shift extends the selection from its anchor.
  w.mouse_down(w.point_of(3));
  w.mouse_up(w.point_of(3));
  w.mouse_down(w.point_of(9), 1, true);
  w.mouse_up(w.point_of(9));
  w.frame();
  expect_state(w, {"alpha beta gamma\nsecond line", 9, OffsetRange {3, 9}});
}

TEST(TextFieldTest, CompositionIsShownAndCommitted) {
  InputWindow w(field("ab"));
  w.focus();
  w.keys("end left");
  const auto glyphs = [&] { return w.redraw().monochrome_sprites().size(); };
  EXPECT_EQ(glyphs(), 2u);
  w.with_handler([](loom::platform::InputHandler& h) { h.replace_and_mark_text_in_range(std::nullopt, "ka", std::pair<std::size_t, std::size_t>(2, 2)); });
  w.frame();
  // The selection inside the composition is empty, after "ka".
  expect_state(w, {"akab", 1, OffsetRange {3, 3}});
  EXPECT_EQ(w.state().marked_range(), (OffsetRange {1, 3}));
  EXPECT_EQ(glyphs(), 4u);
  // A step with a selection inside the composition; the cursor stays put.
  w.with_handler([](loom::platform::InputHandler& h) {
    h.replace_and_mark_text_in_range(std::nullopt, "\u304b", std::pair<std::size_t, std::size_t>(0, 1));
  });
  w.frame();
  expect_state(w, {"a\u304bb", 1, OffsetRange {1, 4}});
  EXPECT_EQ(w.state().marked_range(), (OffsetRange {1, 4}));
  w.with_handler([](loom::platform::InputHandler& h) { h.replace_text_in_range(std::nullopt, "\u304b"); });
  w.frame();
  expect_state(w, {"a\u304bb", 4, std::nullopt});
  EXPECT_FALSE(w.state().marked_range());
  // Offsets from the platform past the end or inside a character clamp.
  w.with_handler([](loom::platform::InputHandler& h) {
    h.replace_text_in_range(std::pair<std::size_t, std::size_t>(2, 99), "!");
  });
  w.frame();
  EXPECT_EQ(w.state().text(), "a\u304b!");
}

TEST(TextFieldTest, TextTypedAfterTheFocusLeftGoesNowhere) {
  InputWindow w(field());
  w.focus();
  w.type("a");
  w.blur();
  // The platform still holds the last handler; it no longer edits.
  w.with_handler([](loom::platform::InputHandler& h) { h.replace_text_in_range(std::nullopt, "b"); });
  EXPECT_EQ(w.state().text(), "a");
}

}  // namespace
}  // namespace headless::tests
