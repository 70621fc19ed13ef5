#include "loom/text/line_box_state_growth.h"

#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "counting_text_system.h"
#include "loom/text/line_box_query.h"
#include "loom/text/line_box_state_cache.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::style::OverflowWrap;
using loom::text::FontId;
using loom::text::GlyphRun;
using loom::text::LineBoxState;
using loom::text::LineLayoutRun;

struct PlacedGlyph {
  FontId font;
  std::uint32_t id;
  std::size_t utf8_ix;
  float x;
  float y;
  // The run's metrics: the baseline a line is drawn on.
  float ascent;
  float descent;
  float line_height;
};

std::vector<PlacedGlyph> placed_glyphs(const LineBoxState& state) {
  std::vector<PlacedGlyph> out;
  for (const auto& item : state.line.items) {
    const auto& run = std::get<GlyphRun>(item);
    for (const auto& glyph : run.glyphs)
      out.push_back({run.font_id, glyph.id.value, glyph.utf8_ix, glyph.position.x.value, glyph.position.y.value,
                     run.ascent.value, run.descent.value, run.line_height.value});
  }
  return out;
}

// The glyph a visual line starts at.
std::size_t first_glyph_ix(const LineBoxState& state, const loom::text::Segment& segment) {
  const auto& run = std::get<GlyphRun>(state.line.items.at(segment.segment_line_ix.line_item_ix));
  EXPECT_LT(segment.segment_line_ix.glyph_ix, run.glyphs.size());
  return segment.segment_line_ix.glyph_ix < run.glyphs.size() ? run.glyphs[segment.segment_line_ix.glyph_ix].utf8_ix
                                                               : 0;
}

// A glyph's x from the start of its visual line: what is drawn. Along the
// whole paragraph the x carries the rounding of every advance before it,
// which a layout grown in parts sums otherwise; a width far along it, a few
// units in the last place of that x.
float slack(float x) { return 0.05f + std::abs(x) * 4e-6f; }

std::vector<float> x_in_lines(const LineBoxState& state, const std::vector<PlacedGlyph>& glyphs) {
  std::vector<float> out;
  std::size_t s = 0;
  for (const auto& glyph : glyphs) {
    while (s + 1 < state.segments.size() && glyph.utf8_ix >= state.segments[s + 1].utf8_ix) ++s;
    out.push_back(glyph.x - state.segments[s].position_x_in_line);
  }
  return out;
}

void expect_same_layout(const LineBoxState& grown, const LineBoxState& whole, const std::string& where) {
  ASSERT_EQ(grown.line.len, whole.line.len) << where;
  EXPECT_EQ(grown.line.size.height, whole.line.size.height) << where;
  ASSERT_EQ(grown.segments.size(), whole.segments.size()) << where;
  for (std::size_t s = 0; s < whole.segments.size(); ++s) {
    const auto& a = grown.segments[s];
    const auto& b = whole.segments[s];
    ASSERT_EQ(a.utf8_ix, b.utf8_ix) << where << ", line " << s;
    EXPECT_EQ(a.len, b.len) << where << ", line " << s;
    EXPECT_EQ(a.height, b.height) << where << ", line " << s;
    EXPECT_NEAR(a.width, b.width, slack(b.position_x_in_line)) << where << ", line " << s;
    if (s > 0) EXPECT_EQ(first_glyph_ix(grown, a), first_glyph_ix(whole, b)) << where << ", line " << s;
  }
  EXPECT_EQ(grown.size.height, whole.size.height) << where;
  EXPECT_NEAR(grown.size.width.value, whole.size.width.value, slack(0)) << where;
  EXPECT_EQ(grown.wrap_width, whole.wrap_width) << where;
  // The caret and hit tests of the last lines, where the parts join: each
  // line's start, middle, end and beyond it.
  for (std::size_t s = whole.segments.size() > 8 ? whole.segments.size() - 8 : 0; s < whole.segments.size(); ++s) {
    const auto& line = whole.segments[s];
    for (float x : {0.0f, line.width * 0.37f + 0.1f, line.width - 0.5f, line.width + 20}) {
      EXPECT_EQ(loom::text::index_in_segment(grown, s, x), loom::text::index_in_segment(whole, s, x))
          << where << ", line " << s << ", x " << x;
    }
    for (std::size_t ix : {line.utf8_ix, line.utf8_ix + line.len / 2, line.utf8_ix + line.len}) {
      EXPECT_NEAR(loom::text::x_in_segment(grown, s, ix), loom::text::x_in_segment(whole, s, ix),
                  slack(line.position_x_in_line))
          << where << ", line " << s << ", byte " << ix;
    }
  }
  const auto a = placed_glyphs(grown);
  const auto b = placed_glyphs(whole);
  ASSERT_EQ(a.size(), b.size()) << where;
  const auto a_x = x_in_lines(grown, a);
  const auto b_x = x_in_lines(whole, b);
  for (std::size_t g = 0; g < b.size(); ++g) {
    ASSERT_EQ(a[g].utf8_ix, b[g].utf8_ix) << where << ", glyph " << g;
    EXPECT_EQ(a[g].font, b[g].font) << where << ", glyph " << g;
    EXPECT_EQ(a[g].id, b[g].id) << where << ", glyph " << g;
    EXPECT_EQ(a[g].y, b[g].y) << where << ", glyph " << g;
    EXPECT_EQ(a[g].ascent, b[g].ascent) << where << ", glyph " << g;
    EXPECT_EQ(a[g].descent, b[g].descent) << where << ", glyph " << g;
    EXPECT_EQ(a[g].line_height, b[g].line_height) << where << ", glyph " << g;
    ASSERT_NEAR(a_x[g], b_x[g], slack(b[g].x)) << where << ", glyph " << g;
  }
}

class GrowingParagraphTest : public ::testing::Test {
 protected:
  FontId font(const char* family) {
    auto id = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view(family))});
    EXPECT_TRUE(id) << family;
    return id ? *id : FontId {};
  }
  std::shared_ptr<const LineBoxState> frame(std::string_view text, const std::vector<LineLayoutRun>& runs,
                                            float wrap, std::optional<OverflowWrap> mode) {
    auto state = cache.line_box_state(xstd::SharedString(text), runs, nullptr, wrap, std::nullopt, mode);
    cache.finish_frame();
    return state;
  }
  LineBoxState whole(std::string_view text, const std::vector<LineLayoutRun>& runs, float wrap,
                     std::optional<OverflowWrap> mode) {
    return loom::text::build_line_box_state(*platform, text, runs, nullptr, wrap, std::nullopt, mode);
  }

  test_fonts::PinnedFonts fonts;
  std::shared_ptr<test_fonts::CountingTextSystem> platform =
      std::make_shared<test_fonts::CountingTextSystem>(fonts.make_text_system());
  loom::text::LineBoxStateCache cache {platform};
};

// A reply streaming into one paragraph: each frame the paragraph is longer,
// by a byte or a burst. Every frame's layout is the one a whole build
// gives, though only the last lines were laid out again.
TEST_F(GrowingParagraphTest, AParagraphThatGrowsIsLaidOutAsAWholeBuildWouldLayItOut) {
  const FontId mono = font("IBM Plex Mono");
  const FontId sans = font("IBM Plex Sans");
  const FontId dejavu = font("DejaVu Sans");
  auto one_run = [](FontId id) {
    return [id](std::size_t size) { return std::vector<LineLayoutRun> {{size, id, 16, 20}}; };
  };
  // Runs of two faces and sizes in turns, 100 bytes each (the text is ASCII).
  auto in_turns = [&](std::size_t size) {
    std::vector<LineLayoutRun> runs;
    for (std::size_t at = 0, k = 0; at < size; at += 100, ++k)
      runs.push_back(k % 2 ? LineLayoutRun {std::min<std::size_t>(100, size - at), sans, 18, 26}
                           : LineLayoutRun {std::min<std::size_t>(100, size - at), mono, 16, 20});
    return runs;
  };
  struct Case {
    const char* name;
    std::string phrase;
    std::function<std::vector<LineLayoutRun>(std::size_t)> runs;
    float wrap;
    std::optional<OverflowWrap> mode;
    std::string opening = "";
    // Frames of the 24 laid out in part: a tail that would shape otherwise
    // (opening in a right-to-left word) or wrap otherwise (a line the whole
    // build measured from past its first glyph, after a word wider than the
    // line) is laid out whole.
    std::size_t grown_at_least = 20;
  };
  const std::string long_word = "a" + std::string(70, 'x') + " ";
  // A reply's paragraph that opens with inline code: the first run, smaller
  // and monospace, gives every line its baseline and fallback faces.
  auto code_first = [&](std::size_t size) {
    return std::vector<LineLayoutRun> {{6, mono, 13, 20}, {size - 6, sans, 16, 20}};
  };
  std::vector<Case> cases {
      {"words in a monospace face", "lorem ipsum dolor sit amet, consectetur ", one_run(mono), 300.5f, std::nullopt},
      {"other scripts in a proportional face", "Gr\u00fc\u00dfe, \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, "
                                               "na\u00efve caf\u00e9 \u2014 123.45 % (ok?) ",
       one_run(dejavu), 257.0f, std::nullopt, "", 12},
      {"emoji and flags from a colour face", "hi \U0001F44B\U0001F3FD there \U0001F1E9\U0001F1EA ok, ",
       one_run(sans), 211.0f, std::nullopt},
      {"words longer than a line, cut anywhere", long_word, one_run(mono), 200.5f, OverflowWrap::WrapAnywhere},
      {"words longer than a line, cut to fit", long_word, one_run(mono), 200.5f, OverflowWrap::WrapBreakWord},
      {"two faces in turns", "lorem ipsum dolor sit amet, consectetur ", in_turns, 300.5f, std::nullopt},
      {"words longer than a line, kept whole", long_word, one_run(mono), 200.5f, std::nullopt, "", 0},
      {"lines longer than the part laid out again", "lorem ipsum dolor sit amet, consectetur ", one_run(mono),
       900.5f, std::nullopt},
      {"a word that overflows with its space", "ab " + std::string(20, 'w') + " ", one_run(mono), 200.5f,
       OverflowWrap::WrapNormal},
      {"an opening in code, then words and box drawing",
       "lorem ipsum \u05e9\u05dc\u05d5\u05dd dolor \u250c\u2500\u2510 sit amet, ", code_first, 300.5f,
       OverflowWrap::WrapBreakWord, "`code` "},
  };
  const std::size_t bursts[] {1, 7, 64, 509, 3, 1201};
  for (const auto& c : cases) {
    std::size_t grown_steps = 0;
    std::string text = c.opening;
    while (text.size() < 5000) text += c.phrase;
    frame(text, c.runs(text.size()), c.wrap, c.mode);
    for (std::size_t step = 0; step < 24; ++step) {
      // Cut at a character boundary, as a stream's pieces are.
      std::string next = text + c.phrase + c.phrase;
      std::size_t size = text.size() + bursts[step % std::size(bursts)];
      while (size < next.size() && (static_cast<unsigned char>(next[size]) & 0xC0) == 0x80) ++size;
      text = next.substr(0, std::min(size, next.size()));
      const std::vector<LineLayoutRun> runs = c.runs(text.size());
      const std::size_t laid_out = platform->laid_out_bytes;
      auto grown = frame(text, runs, c.wrap, c.mode);
      if (platform->laid_out_bytes - laid_out < 2000u) ++grown_steps;
      expect_same_layout(*grown, whole(text, runs, c.wrap, c.mode),
                         std::string(c.name) + ", step " + std::to_string(step));
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GE(grown_steps, c.grown_at_least) << c.name;
  }
}

// A paragraph whose opening changed style (a run of markup closed late)
// cannot keep its lines: it is laid out whole, as it looks now.
TEST_F(GrowingParagraphTest, AParagraphWhoseOpeningChangedIsLaidOutWhole) {
  const FontId mono = font("IBM Plex Mono");
  const FontId sans = font("IBM Plex Sans");
  std::string text;
  while (text.size() < 6000) text += "lorem ipsum dolor sit amet ";
  frame(text, {{text.size(), mono, 16, 20}}, 300.5f, std::nullopt);
  text += "and more";
  const std::vector<LineLayoutRun> runs {{5, sans, 16, 20}, {text.size() - 5, mono, 16, 20}};
  const std::size_t laid_out = platform->laid_out_bytes;
  auto state = frame(text, runs, 300.5f, std::nullopt);
  EXPECT_EQ(platform->laid_out_bytes - laid_out, text.size());
  expect_same_layout(*state, whole(text, runs, 300.5f, std::nullopt), "restyled opening");
}

// A long paragraph laid out afresh (a reply opened) comes in parts, each
// in a frame of its own: far along it every glyph still sits exactly where
// its line puts it, where one sum of every advance would be rounded to a
// fraction of a pixel or more. In a monospace face glyph k of a line is at
// k advances.
TEST_F(GrowingParagraphTest, ALongParagraphLaidOutAfreshKeepsItsPositionsExact) {
  const FontId mono = font("IBM Plex Mono");
  std::string text;
  while (text.size() < (400u << 10)) text += "lorem ipsum dolor sit amet ";
  auto state = frame(text, {{text.size(), mono, 16, 20}}, 300.5f, std::nullopt);
  const float advance = placed_glyphs(*frame("aa", {{2, mono, 16, 20}}, 300.5f, std::nullopt))[1].x;
  ASSERT_GT(advance, 0);
  const auto glyphs = placed_glyphs(*state);
  const auto x = x_in_lines(*state, glyphs);
  std::size_t s = 0;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    while (s + 1 < state->segments.size() && glyphs[g].utf8_ix >= state->segments[s + 1].utf8_ix) ++s;
    const float expected = static_cast<float>(glyphs[g].utf8_ix - state->segments[s].utf8_ix) * advance;
    ASSERT_NEAR(x[g], expected, 0.02f) << "glyph " << g << " of " << glyphs.size();
  }
  EXPECT_EQ(state->segments.size(), whole(text, {{text.size(), mono, 16, 20}}, 300.5f, std::nullopt).segments.size());
}

// Only a layout still held is grown: a paragraph that left the window two
// frames ago is laid out whole when it comes back longer.
TEST_F(GrowingParagraphTest, ALayoutNoLongerHeldIsNotGrown) {
  const FontId mono = font("IBM Plex Mono");
  std::string text;
  while (text.size() < 6000) text += "lorem ipsum dolor sit amet ";
  frame(text, {{text.size(), mono, 16, 20}}, 300.5f, std::nullopt);
  cache.finish_frame();
  cache.finish_frame();
  text += "and more";
  const std::size_t laid_out = platform->laid_out_bytes;
  frame(text, {{text.size(), mono, 16, 20}}, 300.5f, std::nullopt);
  EXPECT_EQ(platform->laid_out_bytes - laid_out, text.size());
}

}  // namespace
}  // namespace loom_linux::text
