/*
 * Turns text and style runs into line boxes without a window and checks how paragraphs, runs,
 * wrapping and inline elements are split up. Each test goes through `shape`, which calls
 * `layout_line_boxes` on a window text system backed by a platform that counts its layout calls.
 * The line cache sits between the two, so an unchanged counter means a cached layout was used.
 * Tests spanning several frames call `finish_frame` between shapes, as that is what moves the
 * cache on to the next frame.
 */
#include "loom/text/text_shaper.h"

#include <gtest/gtest.h>

#include "counting_text_system.h"
#include "loom/text/window_text_system.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::geometry::Pixels;
using color::Hsla;
using loom::text::LineBox;
using loom::text::LineRun;
using loom::text::ShapeOptions;

// The members are initialised in the order they are declared, and each needs the one before:
// `fonts` makes the platform, the platform backs `window_text`. Reordering them would use a member
// before it exists.
class TextShaperTest : public ::testing::Test {
 protected:
  // Resolves the font that `run` puts into each run. A failed assertion here makes gtest skip the
  // test body, so no test runs with an unset `font`.
  void SetUp() override {
    auto id = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view("IBM Plex Sans"))});
    ASSERT_TRUE(id) << id.error().display_chain();
    font = *id;
  }
  // `len` counts bytes, newlines included, so the runs of a test have to add up to the whole text.
  LineRun run(std::size_t len, float size = 16, Hsla color = Hsla::black()) const {
    return {.len = len, .font_id = font, .font_size = Pixels(size), .line_height = Pixels(20), .color = color};
  }
  std::vector<LineBox> shape(std::string_view text, std::vector<LineRun> runs, ShapeOptions options = {}) {
    // Options left at zero line height get 20, the same as the runs, so text with no run of its
    // own still has a known height.
    if (options.line_height == Pixels(0)) options.line_height = Pixels(20);
    return layout_line_boxes(window_text, xstd::SharedString(text), runs, options);
  }

  test_fonts::PinnedFonts fonts;
  std::shared_ptr<test_fonts::CountingTextSystem> platform =
      std::make_shared<test_fonts::CountingTextSystem>(fonts.make_text_system());
  loom::text::WindowTextSystem window_text {
      std::make_shared<loom::text::TextSystem>(platform, loom::text::TextSystem::default_fallbacks())};
  loom::text::FontId font;
};

// A newline belongs to neither paragraph: in "ab\ncd" it is byte 2, so the second box starts at 3.
// A trailing newline opens an empty paragraph, and empty text still gives one box, so there is a
// line for the caret.
TEST_F(TextShaperTest, ParagraphsStartAfterTheirNewline) {
  struct Case {
    std::string_view text;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lens;
  };
  for (const Case& c : {Case {"ab\ncd", {0, 3}, {2, 2}}, Case {"ab\n", {0, 3}, {2, 0}}, Case {"", {0}, {0}}}) {
    auto boxes = shape(c.text, {run(c.text.size())});
    std::vector<std::size_t> starts, lens;
    for (const auto& box : boxes) {
      starts.push_back(box.utf8_ix);
      lens.push_back(box.len());
      EXPECT_EQ(box.state->segments.size(), 1u);
    }
    EXPECT_EQ(starts, c.starts) << c.text;
    EXPECT_EQ(lens, c.lens) << c.text;
  }
  auto boxes = shape("ab\n", {run(3)});
  // The empty last paragraph has no glyphs to take a height from, yet it must be a full line high.
  EXPECT_EQ(boxes[1].state->size.height, Pixels(20));
  EXPECT_EQ(boxes[1].state->segments[0].height, 20);
}

TEST_F(TextShaperTest, TheSecondParagraphsRunsStartAfterTheNewline) {
  Hsla red {0, 1, 0.5f, 1};
  // "ab\n" black, "cd" red: the second paragraph is all red.
  auto boxes = shape("ab\ncd", {run(3), run(2, 16, red)});
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(boxes[1].style_runs.size(), 1u);
  EXPECT_EQ(boxes[1].style_runs[0].color, red);
  EXPECT_EQ(boxes[1].style_runs[0].len, 2u);
}

// Two separate merges are at work: `style_runs` join when the paint is the same, line items when
// the shaping is the same.
TEST_F(TextShaperTest, NeighbouringRunsMergeWhenTheyDoNotDiffer) {
  Hsla red {0, 1, 0.5f, 1};
  // Colour doesn't affect shaping, so "abcd" is shaped as one item and only painted as two runs.
  auto colour_only = shape("abcd", {run(2), run(2, 16, red)});
  EXPECT_EQ(colour_only[0].style_runs.size(), 2u);
  EXPECT_EQ(colour_only[0].state->line.items.size(), 1u);

  // The reverse: two sizes must be shaped apart, but look the same to the painter.
  auto size_only = shape("abcd", {run(2), run(2, 24)});
  EXPECT_EQ(size_only[0].style_runs.size(), 1u);
  EXPECT_EQ(size_only[0].state->line.items.size(), 2u);
}

TEST_F(TextShaperTest, TheLineClampCountsVisualLinesAcrossParagraphs) {
  // A wrap width of 1000 keeps each paragraph on one line, so the clamp of 2 is used up by "one"
  // and "two" and "six" gets no box.
  auto paragraphs = shape("one\ntwo\nsix", {run(11)}, {.wrap_width = 1000.0f, .line_clamp = 2});
  EXPECT_EQ(paragraphs.size(), 2u);

  // A width of 1 breaks at each chance, so the first paragraph alone uses both lines and "next" is
  // dropped.
  auto wrapped = shape("aa bb cc\nnext", {run(13)},
                       {.wrap_width = 1.0f, .line_clamp = 2, .overflow_wrap = std::nullopt});
  ASSERT_EQ(wrapped.size(), 1u);
  EXPECT_EQ(wrapped[0].state->segments.size(), 2u);
  // The last permitted line isn't cut at its wrap point: it runs to byte 8, the end of "aa bb cc",
  // so no text of the paragraph goes missing.
  EXPECT_EQ(wrapped[0].state->segments[1].utf8_ix + wrapped[0].state->segments[1].len, 8u);
}

TEST_F(TextShaperTest, AnEmptyTextPlacesItsInlineElementsInARow) {
  // Both elements stand at byte 0, with sizes 10 by 30 and 5 by 8. The second starts where the
  // first ends, at x 10, and the line grows from 20 to the tallest element, 30.
  loom::text::SpanElementLayouts elements {{0, {{}, {Pixels(10), Pixels(30)}}}, {0, {{}, {Pixels(5), Pixels(8)}}}};
  auto boxes = shape("", {}, {.inline_elements = &elements});
  ASSERT_EQ(boxes.size(), 1u);
  const auto& placed = boxes[0].state->span_element_layouts;
  ASSERT_TRUE(placed);
  EXPECT_EQ((*placed)[0].bounds.origin.x, Pixels(0));
  EXPECT_EQ((*placed)[1].bounds.origin.x, Pixels(10));
  EXPECT_EQ(boxes[0].state->size.height, Pixels(30));
  EXPECT_EQ(boxes[0].state->segments[0].height, 30);
}

TEST_F(TextShaperTest, EachParagraphPlacesOnlyItsOwnInlineElements) {
  // At the first line feed (the end of "ab"), and between "c" and "d".
  loom::text::SpanElementLayouts elements {{2, {{}, {Pixels(10), Pixels(12)}}}, {4, {{}, {Pixels(7), Pixels(12)}}}};
  // The same text without elements gives the widths to compare with, so the checks don't depend on
  // the font's metrics.
  auto plain = shape("ab\ncd\nef", {run(8)}, {.wrap_width = 500.0f});
  auto boxes = shape("ab\ncd\nef", {run(8)}, {.wrap_width = 500.0f, .inline_elements = &elements});
  ASSERT_EQ(boxes.size(), 3u);
  std::vector<std::size_t> counts;
  for (const auto& box : boxes)
    counts.push_back(box.state->span_element_layouts ? box.state->span_element_layouts->size() : 0);
  EXPECT_EQ(counts, (std::vector<std::size_t> {1, 1, 0}));
  // An element at the index of the line feed belongs to the paragraph that ends there, so it
  // stands right after "ab" and not at the start of "cd".
  EXPECT_EQ((*boxes[0].state->span_element_layouts)[0].bounds.origin.x, plain[0].state->size.width);
  EXPECT_EQ(boxes[0].state->size.width, plain[0].state->size.width + Pixels(10));
  EXPECT_EQ(boxes[1].state->size.width, plain[1].state->size.width + Pixels(7));
  // The paragraph without elements is the one laid out without any.
  EXPECT_EQ(boxes[2].state, plain[2].state);
}

// The second frame has to find both paragraphs in the cache, although a frame ended in between.
TEST_F(TextShaperTest, AnUnchangedTextIsLaidOutOnceAcrossFrames) {
  auto first = shape("one\ntwo", {run(7)});
  window_text.line_cache().finish_frame();
  int calls = platform->layout_line_calls;
  auto second = shape("one\ntwo", {run(7)});
  EXPECT_EQ(platform->layout_line_calls, calls);
  EXPECT_EQ(first[0].state, second[0].state);
  EXPECT_EQ(first[1].state, second[1].state);
}

// Streaming appends to the last paragraph at each step, so the cost of a frame must not grow with
// the length of the reply.
TEST_F(TextShaperTest, WhileAReplyStreamsOnlyTheGrowingParagraphIsLaidOut) {
  // The trailing newline leaves an empty third paragraph, and the tokens go into that one; the box
  // count therefore stays at 3 throughout.
  std::string reply = "First paragraph of the reply.\nSecond one, also done.\n";
  const std::string tokens[] = {"The", " third", " grows", " token", " by", " token."};
  shape(reply, {run(reply.size())}, {.wrap_width = 120.0f});
  window_text.line_cache().finish_frame();
  for (const auto& token : tokens) {
    reply += token;
    int before = platform->layout_line_calls;
    auto boxes = shape(reply, {run(reply.size())}, {.wrap_width = 120.0f});
    // Ending the frame for each token also shows that the finished paragraphs stay cached as long
    // as each frame uses them.
    window_text.line_cache().finish_frame();
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(platform->layout_line_calls - before, 1) << reply;
  }
}

TEST_F(TextShaperTest, UnclampedParagraphsOfOneTextShareALayout) {
  // A reply that repeats itself: two texts among many paragraphs, the
  // first of them wrapping onto more than one line.
  const std::string piece = "You asked: Tell me a long story\n\nThat is all.";
  std::string reply;
  for (int i = 0; i < 100; ++i) reply += piece;
  auto boxes = shape(reply, {run(reply.size())}, {.wrap_width = 120.0f});
  // 100 pieces with two newlines each make 200 breaks, hence 201 paragraphs. Pieces are joined
  // without a newline, so "That is all." runs into the next "You asked".
  ASSERT_EQ(boxes.size(), 201u);
  ASSERT_GT(boxes[0].state->segments.size(), 1u);
  // The empty paragraphs between them add no calls.
  EXPECT_EQ(platform->layout_line_calls, 3);  // the first, the middle ones and the last
  // Odd boxes are the empty paragraphs, so 2 and 4 are neighbouring middle ones with equal text.
  EXPECT_EQ(boxes[2].state, boxes[4].state);
  window_text.line_cache().finish_frame();

  // A paragraph above that takes more lines leaves those below as they were.
  int before = platform->layout_line_calls;
  const std::string longer = "A new first paragraph, long enough to wrap onto a few lines of its own.\n" + reply;
  auto moved = shape(longer, {run(longer.size())}, {.wrap_width = 120.0f});
  // Only the new paragraph is laid out; the others are found by their text, whatever their offset
  // in the reply.
  EXPECT_EQ(platform->layout_line_calls - before, 1);
  ASSERT_EQ(moved.size(), 202u);
  // The new paragraph moves each box down by one, so the old box 2 is now box 3.
  EXPECT_EQ(moved[3].state, boxes[2].state);
  EXPECT_EQ(moved.back().state, boxes.back().state);
}

}  // namespace
}  // namespace loom_linux::text
