// Random actions, compositions, clicks and platform offsets, including ones
// inside surrogate pairs, past the end and NaN points: every stored offset
// stays on a character boundary inside the text.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "headless/components/text_area/text_area_actions.h"
#include "headless/components/text_input/input_handler.h"
#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xelement_steps.h"
#include "text_input_fixture.h"
#include "xstd/string_utf.h"

namespace headless::tests {
namespace {

namespace xaction = components::text_input::xaction;
using components::text_input::TextInputHandler;

// UTF-8 continuation bytes have the top bits 10, which the mask 0xC0 isolates. In "x" followed by
// a four-byte emoji, offsets 2, 3 and 4 are refused while 1 and 5 pass. The end of the text is
// tested before the byte is read, so no byte past the last character is looked at.
bool on_boundary(const std::string& text, std::size_t ix) {
  return ix <= text.size() && (ix == text.size() || (static_cast<unsigned char>(text[ix]) & 0xC0) != 0x80);
}

// A fatal assertion returns from this helper alone, not from the test, so the caller has to look
// for a failure afterwards. Stored ranges must be ordered as well as on boundaries, even when the
// input was given a reversed one.
void check_invariants(const TextInputRenderer& input) {
  std::string text = input.text();
  ASSERT_TRUE(xstd::string_utf::is_valid_utf8(text));
  ASSERT_TRUE(on_boundary(text, input.cursor())) << input.cursor();
  if (auto range = input.selected_range()) {
    ASSERT_LE(range->start, range->end);
    ASSERT_TRUE(on_boundary(text, range->start));
    ASSERT_TRUE(on_boundary(text, range->end));
  }
  if (auto marked = input.marked_range()) {
    ASSERT_LE(marked->start, marked->end);
    ASSERT_TRUE(on_boundary(text, marked->start));
    ASSERT_TRUE(on_boundary(text, marked->end));
  }
}

// Keeps one input alive through 1500 random steps, so that a bad offset left by one kind of action
// can be met by another. The wrap width of 150 px gives lines with several rows.
TEST(TextInputInvariantsTest, RandomInputBreaksNoInvariant) {
  TextInputConfig config;
  config.multi_line = true;
  InputFixture f("start \U0001F600 text\nsecond line", config, 150);
  TextInputHandler handler([&](const TextInputHandler::Work& work) { work(f.input, f.host); });
  // The fixed seed makes the generator yield the same numbers on each run, so the step named in a
  // failure can be reached again.
  std::mt19937 random(17);
  // The list mixes multi-byte characters, a combining accent, both kinds of line break, an empty
  // string and bytes that are not valid UTF-8.
  const char* texts[] = {"a", "\U0001F600", "\u00e9", "\n", "", "word ", "e\u0301", "\xff\xfe", "\r\n"};
  xaction::TextInputCommand commands[] = {
      xaction::TextInputCommand::Left,     xaction::TextInputCommand::Right,     xaction::TextInputCommand::SelectLeft,
      xaction::TextInputCommand::SelectRight, xaction::TextInputCommand::Backspace, xaction::TextInputCommand::Delete,
      xaction::TextInputCommand::DeleteStartWord, xaction::TextInputCommand::DeleteEndWord,
      xaction::TextInputCommand::SelectAll, xaction::TextInputCommand::Cut,   xaction::TextInputCommand::Undo,
      xaction::TextInputCommand::Redo,     xaction::TextInputCommand::EndLine,  xaction::TextInputCommand::StartWord,
      xaction::TextInputCommand::SelectEndLine};
  components::text_input::xelement::ElementBounds bounds {0, 0, 150, 100};
  for (int step = 0; step < 1500; ++step) {
    std::size_t bytes = f.input.rope().size();
    // Yields 0 up to three bytes past the end. The two offsets of a range are drawn separately, so
    // the range may be reversed or split a character.
    auto any_offset = [&] { return static_cast<std::size_t>(random() % (bytes + 4)); };
    const char* text = texts[random() % std::size(texts)];
    switch (random() % 9) {
      case 0: xaction::run(commands[random() % std::size(commands)], f.input, f.host); break;
      case 1: handler.replace_text(std::nullopt, text); break;
      case 2: handler.replace_text(OffsetRange {any_offset(), any_offset()}, text); break;
      case 3:
        // The selection offsets run from 0 to 4 whatever the text is, so they can lie beyond an
        // empty or one-byte composition or fall inside the emoji.
        handler.replace_and_mark_text(random() % 2 ? std::nullopt : std::optional(OffsetRange {any_offset(), any_offset()}),
                                      text, OffsetRange {random() % 5, random() % 5});
        break;
      case 4: {
        // Covers -100 to 299 around a 150 px wide input, with NaN about once in seven. The cast to
        // float comes before the subtraction, because the generator's numbers are unsigned and
        // would wrap below zero.
        float x = random() % 7 == 0 ? NAN : static_cast<float>(random() % 400) - 100;
        float y = static_cast<float>(random() % 300) - 50;
        xaction::on_mouse_down({{x, y}, 1 + random() % 3, random() % 2 == 0}, f.input, f.host);
        // The coordinates are swapped on purpose of the drag, which moves the point elsewhere and
        // puts a NaN x into y.
        xaction::on_drag_move({y, x}, true, f.input, f.host);
        xaction::on_mouse_up(f.input, f.host);
        break;
      }
      // Moves by -3 to 3 rows, zero included; the signed cast comes before the subtraction so that
      // it can go negative.
      case 5: components::text_area::move_rows(static_cast<std::int64_t>(random() % 7) - 3, f.input, f.host); break;
      case 6: components::text_area::select_rows(random() % 2 ? 1 : -1, f.input, f.host); break;
      // Jumps of up to two seconds make some edits share an undo group and others start a new one.
      case 7: f.now += std::chrono::milliseconds(random() % 2000); break;
      case 8: {
        OffsetRange adjusted;
        (void)handler.text_in_range({any_offset(), any_offset()}, &adjusted);
        ASSERT_LE(adjusted.end, f.input.rope().size());
        (void)handler.character_index_for_point({static_cast<float>(random() % 200), NAN});
        break;
      }
    }
    // Painting reads and updates state of its own, so it runs between the edits but not after each
    // one; several edits may thus pile up before a frame.
    if (step % 10 == 0) {
      f.input.viewport_size = {bounds.width, bounds.height};
      components::text_input::xelement::prepaint(bounds, {}, f.input, f.host);
      components::text_input::xelement::paint_selection(bounds, f.input);
      components::text_input::xelement::finish_paint(bounds, true, f.input, f.host);
    }
    check_invariants(f.input);
    // Stops at the first broken step, since later ones would just repeat the damage.
    if (::testing::Test::HasFatalFailure()) FAIL() << "step " << step;
  }
}

// Pastes over a megabyte between "a" and "b" of a single-line field, and checks that one undo
// takes it all back.
TEST(TextInputInvariantsTest, AMegabytePasteInAFieldIsOneLine) {
  InputFixture f("ab");
  f.set_state(1);
  std::string big;
  while (big.size() < (1u << 20)) big += "pasted line of text\r\n";
  f.host.clipboard = loom::platform::ClipboardItem::text(big);
  components::text_area::text_field_paste(f.input, f.host);
  // Each pasted line is 21 bytes, and its two-byte line break becomes one byte, so one byte per
  // line is lost. The loop stops at 49,933 lines or 1,048,593 bytes; less 49,933 and plus the 2
  // bytes of "ab", that leaves 998,662.
  EXPECT_EQ(f.input.rope().size(), big.size() - big.size() / 21 + 2);
  EXPECT_EQ(f.input.line_boxes().size(), 1u);
  // The cursor follows the pasted text, so just the "b" lies after it.
  EXPECT_EQ(f.input.cursor(), f.input.rope().size() - 1);
  f.input.undo(f.host);
  EXPECT_EQ(f.input.text(), "ab");
}

}  // namespace
}  // namespace headless::tests
