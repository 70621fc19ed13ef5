// A text field and a text area on a test window: keys through the default
// bindings, typed text through the input handler the focused input
// registers, the mouse, and the painted scene.

#include "headless/components/text_field/text_field.h"

#include <gtest/gtest.h>

#include "headless/components/field_slots.h"
#include "headless/components/text_area/text_area.h"
#include "text/text_cursor/text_cursor_state.h"
#include "text/text_selection/text_selection_state.h"
#include "text_field_window.h"

namespace headless::tests {
namespace text_field_test {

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

TEST(TextFieldTest, AnEditRedrawsTheInputByItself) {
  // The renderer is the owner's and nothing else changes: the input's own
  // notification makes the window draw again.
  InputWindow w(field());
  w.focus();
  w.type("abc");  // its frame draws only a window that is dirty
  EXPECT_EQ(w.platform_window().last_scene().monochrome_sprites().size(), 3u);
  w.keys("backspace");
  EXPECT_EQ(w.platform_window().last_scene().monochrome_sprites().size(), 2u);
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

TEST(TextFieldTest, BadInputBreaksNothing) {
  InputWindow w(field("ab\U0001F600c"));
  w.focus();
  // Clipboard bytes that are not UTF-8 arrive as U+FFFD.
  w.cx.platform().set_clipboard_contents(loom::platform::ClipboardItem::text("x\xff\xfey"));
  w.keys("end ctrl-v");
  const std::string text = w.state().text();
  EXPECT_EQ(text.substr(0, 7), "ab\U0001F600c");
  EXPECT_NE(text.find("\uFFFD"), std::string::npos);
  EXPECT_EQ(text.back(), 'y');
  // A platform range inside the emoji rounds to its end.
  w.with_handler([](loom::platform::InputHandler& h) {
    h.replace_text_in_range(loom::platform::InputHandler::Range {3, 3}, "-");
  });
  EXPECT_EQ(w.state().text().substr(0, 8), "ab\U0001F600-c");
  // Pointer positions that are not numbers select nothing and move nothing.
  const std::size_t cursor = w.state().cursor();
  const loom::geometry::Point<loom::geometry::Pixels> nan {loom::geometry::px(NAN), loom::geometry::px(NAN)};
  w.mouse_down(nan);
  w.mouse_move(nan);
  w.mouse_up(nan);
  w.frame();
  EXPECT_EQ(w.state().cursor(), cursor);
  EXPECT_FALSE(w.state().selected_range());
}

TEST(TextFieldTest, StyleStepsFoldSoTheFirstWins) {
  const color::Hsla red {0, 1, 0.5f, 1}, green {0.333f, 1, 0.5f, 1}, gray {0, 0, 0.5f, 1};
  auto color = [](color::Hsla c) {
    return [c](loom::style::StyleRefinement r) {
      r.text.color = c;
      return r;
    };
  };
  InputWindow w(field("", [&](TextField& f) {
    f.config.placeholder = xstd::SharedString("Search");
    f.config.text_style = {color(red), color(green)};
    f.config.placeholder_text_style = {color(gray)};
  }));
  // The placeholder's steps fold over the text's, and win.
  auto glyph_colors = [&] {
    std::vector<color::Hsla> out;
    for (const auto& g : w.redraw().monochrome_sprites()) out.push_back(g.color);
    return out;
  };
  auto shown = glyph_colors();
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& c : shown) EXPECT_EQ(c, gray);
  w.focus();
  w.type("ab");
  shown = glyph_colors();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& c : shown) EXPECT_EQ(c, red);  // the first step wins
}

// The masked steps give the field its look, but a value there keeps the
// text colour: only the empty field takes the state's (faint) colour.
TEST(TextFieldTest, AMaskedValueKeepsTheTextColourAndOnlyAnEmptyFieldTakesTheMaskedOne) {
  const color::Hsla text {0, 0, 0.1f, 1}, faint {0, 0, 0.5f, 0.5f}, shade {0.6f, 0.2f, 0.9f, 1};
  InputWindow w(field("", [&](TextField& f) {
    f.config.placeholder = xstd::SharedString("Key");
    f.config.masked = true;
    f.config.text_style = {[&](loom::style::StyleRefinement r) {
      r.text.color = text;
      return r;
    }};
    f.config.masked_text_style = {[&](loom::style::StyleRefinement r) {
      r.text.color = faint;
      r.background = loom::style::Background::solid(shade);
      return r;
    }};
  }));
  auto glyph_colors = [&] {
    std::vector<color::Hsla> out;
    for (const auto& g : w.redraw().monochrome_sprites()) out.push_back(g.color);
    return out;
  };
  EXPECT_EQ(glyph_colors(), std::vector<color::Hsla>(3, faint)) << "the empty field's placeholder";
  w.focus();
  w.type("k3y!");
  EXPECT_EQ(glyph_colors(), std::vector<color::Hsla>(4, text));
  bool shaded = false;
  for (const auto& q : w.redraw().quads()) shaded = shaded || q.fill.color == shade;
  EXPECT_TRUE(shaded) << "the masked look's background stays";
  w.keys("ctrl-a backspace");
  EXPECT_EQ(glyph_colors(), std::vector<color::Hsla>(3, faint));
}

TEST(TextFieldTest, MaskedFieldShowsTheMaskAndCopiesNothingReadable) {
  InputWindow w(field("", [](TextField& f) {
    f.config.masked = true;
    f.config.mask = [](const std::string& text) { return xstd::SharedString(std::string(text.size(), '*')); };
  }));
  w.focus();
  w.type("key123");
  EXPECT_EQ(w.state().text(), "key123");
  EXPECT_EQ(w.redraw().monochrome_sprites().size(), 6u);
  // The secret stays out of the clipboard: Copy writes nothing, Cut keeps it.
  w.cx.platform().set_clipboard_contents(loom::platform::ClipboardItem::text("before"));
  w.keys("ctrl-a ctrl-c");
  w.keys("ctrl-x");
  EXPECT_EQ(w.cx.platform().clipboard_contents(), loom::platform::ClipboardItem::text("before"));
  EXPECT_EQ(w.state().text(), "key123");
  // Pasting into it still works.
  w.keys("ctrl-v");
  EXPECT_EQ(w.state().text(), "before");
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
  w.with_handler([](loom::platform::InputHandler& h) { h.replace_and_mark_text_in_range(std::nullopt, "ka", loom::platform::InputHandler::Range {2, 2}); });
  w.frame();
  // The selection inside the composition is empty, after "ka".
  expect_state(w, {"akab", 1, OffsetRange {3, 3}});
  EXPECT_EQ(w.state().marked_range(), (OffsetRange {1, 3}));
  EXPECT_EQ(glyphs(), 4u);
  // A step with a selection inside the composition; the cursor stays put.
  w.with_handler([](loom::platform::InputHandler& h) {
    h.replace_and_mark_text_in_range(std::nullopt, "\u304b", loom::platform::InputHandler::Range {0, 3});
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
    h.replace_text_in_range(loom::platform::InputHandler::Range {2, 99}, "!");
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

// The cursor bars of a scene: 2 px wide quads in the cursor's colour.
std::vector<loom::scene::Quad> cursor_bars(const loom::scene::Scene& scene) {
  std::vector<loom::scene::Quad> out;
  for (const auto& q : scene.quads()) {
    if (q.bounds.size.width.value == 2 && q.fill.color == text::text_cursor::default_cursor_color()) out.push_back(q);
  }
  return out;
}

float caret_x(InputWindow& w, std::size_t ix) { return w.point_of(ix).x.value; }

TEST(TextFieldTest, PaintsTheSelectionBelowTheTextAndTheCursorAbove) {
  InputWindow w(field("alpha beta"));
  w.focus();
  w.keys("home ctrl-shift-right");
  const auto& scene = w.redraw();
  ASSERT_EQ(scene.paths().size(), 1u);
  const auto& path = scene.paths()[0];
  const float right = caret_x(w, 5);
  EXPECT_FLOAT_EQ(path.bounds.origin.x.value, InputWindow::kLeft);
  EXPECT_FLOAT_EQ(path.bounds.origin.y.value, InputWindow::kTop);
  EXPECT_NEAR(path.bounds.size.width.value, right - InputWindow::kLeft, 1e-3);
  EXPECT_FLOAT_EQ(path.bounds.size.height.value, InputWindow::kLineHeight);
  EXPECT_EQ(path.fill.color, text::text_selection::default_selection_color());
  EXPECT_EQ(path.vertices.size() % 3, 0u);

  auto bars = cursor_bars(scene);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_FLOAT_EQ(bars[0].bounds.origin.x.value, right);
  EXPECT_FLOAT_EQ(bars[0].bounds.origin.y.value, InputWindow::kTop);
  EXPECT_FLOAT_EQ(bars[0].bounds.size.height.value, InputWindow::kLineHeight);
  ASSERT_EQ(scene.monochrome_sprites().size(), 9u);
  for (const auto& glyph : scene.monochrome_sprites()) {
    EXPECT_LT(path.order, glyph.order);
    EXPECT_LT(glyph.order, bars[0].order);
  }
  // Nothing selected: no path.
  w.keys("end");
  EXPECT_TRUE(w.redraw().paths().empty());
}

TEST(TextFieldTest, TheSelectionTakesTheColourOfItsSlot) {
  const color::Hsla kit {0.5f, 0.5f, 0.5f, 0.25f};
  InputWindow w(field("alpha", [&](TextField& f) { f.config.selection_color = kit; }));
  w.focus();
  w.keys("ctrl-a");
  const auto& scene = w.redraw();
  ASSERT_EQ(scene.paths().size(), 1u);
  EXPECT_EQ(scene.paths()[0].fill.color, kit);
}

TEST(TextFieldTest, AKitsSelectionColourLeavesTheOwnersInPlace) {
  const color::Hsla owner {0.1f, 0.2f, 0.3f, 0.4f};
  const color::Hsla kit {0.5f, 0.5f, 0.5f, 0.25f};
  components::text_input::TextInputConfig config;
  components::push_field_slots(config, {{}, {}, {}, {}, kit});
  EXPECT_EQ(config.selection_color, kit);
  config.selection_color = owner;
  components::push_field_slots(config, {{}, {}, {}, {}, kit});
  EXPECT_EQ(config.selection_color, owner);
}

TEST(TextFieldTest, SelectionOverRowsIsOneOutlineAndAnEmptyLineAStub) {
  InputWindow w(area("abc\n\ndef"));
  w.focus();
  w.keys("ctrl-a");
  const auto& scene = w.redraw();
  ASSERT_EQ(scene.paths().size(), 1u);
  const auto& bounds = scene.paths()[0].bounds;
  EXPECT_FLOAT_EQ(bounds.origin.y.value, InputWindow::kTop);
  EXPECT_FLOAT_EQ(bounds.size.height.value, 3 * InputWindow::kLineHeight);
  const auto& rows = w.state().selection_state()->selection_rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].width, 0);  // the empty line, drawn as a 6 px stub
}

TEST(TextFieldTest, CursorBlinksOnTheWindowAndHidesWithoutFocus) {
  InputWindow w(field());
  w.focus();
  w.type("a");
  EXPECT_EQ(cursor_bars(w.frame()).size(), 1u);
  // (time since the last edit, drawn)
  const std::pair<std::chrono::milliseconds, bool> timeline[] = {
      {299ms, true}, {300ms, false}, {799ms, false}, {800ms, true}, {1300ms, false}};
  std::chrono::milliseconds now {0};
  for (auto [at, drawn] : timeline) {
    w.cx.advance_clock(at - now);
    now = at;
    EXPECT_EQ(cursor_bars(w.redraw()).size(), drawn ? 1u : 0u) << at.count() << " ms";
  }
  // Typing keeps it solid.
  w.type("b");
  w.cx.advance_clock(250ms);
  w.type("c");
  w.cx.advance_clock(250ms);
  EXPECT_EQ(cursor_bars(w.redraw()).size(), 1u);
  w.blur();
  EXPECT_TRUE(cursor_bars(w.redraw()).empty());
  w.cx.advance_clock(1000ms);
  EXPECT_FALSE(w.state().cursor_state()->is_visible);
  EXPECT_FALSE(w.state().cursor_state()->blink_task.has_value() &&
               w.state().cursor_state()->is_visible);
}

TEST(TextFieldTest, FieldScrollsSidewaysToKeepTheCursorInView) {
  InputWindow w(field(), 100, 40);
  w.focus();
  w.type("a long line that is wider than the field");
  const auto& s = w.state();
  EXPECT_LT(s.scroll_offset.x, 0);
  const float x = s.cursor_state()->position_height.position.x + s.scroll_offset.x;
  EXPECT_GE(x, 0);
  EXPECT_LE(x, s.viewport_size.x);
  EXPECT_EQ(s.visual_row_count(), 1u);  // never wraps
  EXPECT_FLOAT_EQ(s.element_height, InputWindow::kLineHeight);
  // Glyphs outside the field are clipped away.
  for (const auto& glyph : w.redraw().monochrome_sprites()) {
    EXPECT_GE(glyph.bounds.origin.x.value + glyph.bounds.size.width.value, InputWindow::kLeft);
    EXPECT_LE(glyph.bounds.origin.x.value, InputWindow::kLeft + 100);
  }
  w.keys("home");
  EXPECT_FLOAT_EQ(w.state().scroll_offset.x, 0);
}

InputWindow::Build sized_area(std::string text, float height, std::function<void(TextArea&)> adjust = {}) {
  return area(std::move(text), [height, adjust](TextArea& a) {
    a.config().base->base_style->size.height = loom::geometry::Length(loom::geometry::px(height));
    if (adjust) adjust(a);
  });
}

TEST(TextFieldTest, AreaScrollsTheCursorIntoViewOncePerMove) {
  InputWindow w(sized_area("1\n2\n3\n4\n5\n6", 60));
  w.focus();
  w.keys("ctrl-end");
  // The cursor's bottom meets the viewport's bottom.
  EXPECT_FLOAT_EQ(w.state().scroll_offset.y, 60 - 6 * InputWindow::kLineHeight);
  // Row 2 ends exactly at the view's top and still counts.
  EXPECT_EQ(w.state().visible_range, (OffsetRange {2, 6}));
  const auto glyphs = w.redraw().monochrome_sprites().size();
  EXPECT_EQ(glyphs, 3u);  // only the visible rows are painted
  w.keys("ctrl-home");
  EXPECT_FLOAT_EQ(w.state().scroll_offset.y, 0);
  // The wheel scrolls away from the cursor; the view stays until it moves.
  w.platform_window().simulate_input(loom::window::ScrollWheelEvent {
      {loom::geometry::px(50), loom::geometry::px(30)}, {loom::window::ScrollDelta::Kind::Pixels, 0, -40}, {}});
  w.redraw();
  w.redraw();
  EXPECT_FLOAT_EQ(w.state().scroll_offset.y, -40);
  w.keys("down");
  EXPECT_FLOAT_EQ(w.state().scroll_offset.y, -20);
}

TEST(TextFieldTest, TypingNewLinesAtTheBottomKeepsTheCursorInView) {
  InputWindow w(sized_area("", 60));
  w.focus();
  for (const char* line : {"1", "2", "3", "4", "5"}) {
    w.type(line);
    w.keys("shift-enter");
  }
  w.type("6");
  w.redraw();
  const auto& s = w.state();
  EXPECT_EQ(s.visual_row_count(), 6u);
  EXPECT_FLOAT_EQ(s.scroll_offset.y, 60 - 6 * InputWindow::kLineHeight);
  const auto& cursor = s.cursor_state()->position_height;
  EXPECT_FLOAT_EQ(cursor.position.y + cursor.height + s.scroll_offset.y, s.viewport_size.y);
  EXPECT_EQ(cursor_bars(w.redraw()).size(), 1u);
}

TEST(TextFieldTest, AreaWrapsAndMovesByVisualRows) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "word ";
  InputWindow w(area(text), 150);
  w.focus();
  const auto& s = w.state();
  ASSERT_EQ(s.line_boxes().size(), 1u);
  ASSERT_GT(s.visual_row_count(), 2u);
  // From inside the first word: the rows below, at the same x.
  w.keys("ctrl-home right right");
  const float x = w.state().cursor_state()->position_height.position.x;
  w.keys("down");
  EXPECT_FLOAT_EQ(w.state().cursor_state()->position_height.position.y, InputWindow::kLineHeight);
  w.keys("down");
  EXPECT_FLOAT_EQ(w.state().cursor_state()->position_height.position.y, 2 * InputWindow::kLineHeight);
  EXPECT_NEAR(w.state().cursor_state()->position_height.position.x, x, 5);
  // Up from the first row goes to the start of the text.
  w.keys("up up up");
  EXPECT_EQ(w.state().cursor(), 0u);
}

TEST(TextFieldTest, AreaIsAtLeastItsMinimumRowsHigh) {
  InputWindow w(area("one line", [](TextArea& a) { a.config().min_rows = 3; }));
  EXPECT_FLOAT_EQ(w.state().element_height, 3 * InputWindow::kLineHeight);
}

TEST(TextFieldTest, AreaLineBreaksFollowTheirFlags) {
  InputWindow w(area("", [](TextArea& a) { a.flags.new_line_on_shift_enter = false; }));
  w.focus();
  w.type("a");
  w.keys("shift-enter");
  EXPECT_EQ(w.state().text(), "a");
  w.keys("secondary-enter");
  EXPECT_EQ(w.state().text(), "a\n");
}

}  // namespace text_field_test
}  // namespace headless::tests
