// Line layout invariants of FtTextSystem on the bundled fonts: clusters and
// UTF-8 byte indices, ligatures, characters outside the basic plane,
// fallback faces, and the width as the sum of advances.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "loom-linux/text/ft_text_system.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::text::Font;
using loom::text::FontFeatures;
using loom::text::FontId;
using loom::text::GlyphRun;
using loom::text::Line;
using loom::text::LineLayoutRun;

std::vector<GlyphRun> runs_of(const Line& line) {
  std::vector<GlyphRun> runs;
  for (const auto& item : line.items) runs.push_back(std::get<GlyphRun>(item));
  return runs;
}

std::vector<std::size_t> byte_indices(const Line& line) {
  std::vector<std::size_t> indices;
  for (const auto& run : runs_of(line)) {
    for (const auto& glyph : run.glyphs) indices.push_back(glyph.utf8_ix);
  }
  return indices;
}

class FtLineLayoutTest : public ::testing::Test {
 protected:
  FontId font(std::string family, FontFeatures features = {}) {
    auto id = text_system->font_id(Font {.family = xstd::SharedString(std::move(family)), .features = std::move(features)});
    EXPECT_TRUE(id) << id.error().display_chain();
    return id.value();
  }
  Line layout(std::string_view text, FontId id, float size = 16) {
    LineLayoutRun run {text.size(), id, size, 24};
    return text_system->layout_line(text, {&run, 1});
  }

  test_fonts::PinnedFonts fonts;
  std::shared_ptr<FtTextSystem> text_system = fonts.make_text_system();
};

TEST_F(FtLineLayoutTest, OneRunOverAbcIsThreeGlyphsWhoseAdvancesMakeTheWidth) {
  auto mono = font("IBM Plex Mono");
  Line line = layout("abc", mono);
  auto runs = runs_of(line);
  ASSERT_EQ(runs.size(), 1u);
  const auto& run = runs[0];
  EXPECT_EQ(run.start, 0u);
  EXPECT_EQ(run.len, 3u);
  EXPECT_EQ(run.index, 0u);
  EXPECT_EQ(run.font_id, mono);
  EXPECT_EQ(byte_indices(line), (std::vector<std::size_t> {0, 1, 2}));
  float sum = 0;
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    EXPECT_FLOAT_EQ(run.glyphs[i].position.x.value, sum);
    EXPECT_EQ(run.glyphs[i].position.y.value, 0);
    EXPECT_FALSE(run.glyphs[i].is_emoji);
    sum += text_system->advance(mono, run.glyphs[i].id).value().width * 16 / 1000;
  }
  EXPECT_FLOAT_EQ(line.size.width.value, sum);
  EXPECT_FLOAT_EQ(run.width.value, sum);
  EXPECT_EQ(line.size.height.value, 24);
  EXPECT_EQ(line.len, 3u);
  EXPECT_GT(run.ascent.value, 0);
  EXPECT_GT(run.descent.value, 0);
}

TEST_F(FtLineLayoutTest, ALigatureIsOneGlyphAtItsClustersFirstByte) {
  auto sans = font("IBM Plex Sans");
  Line line = layout("xfi", sans);
  EXPECT_EQ(byte_indices(line), (std::vector<std::size_t> {0, 1}));
  // Switched off, the same text is a glyph a character.
  auto plain = font("IBM Plex Sans", FontFeatures({{"liga", 0}}));
  EXPECT_EQ(byte_indices(layout("xfi", plain)), (std::vector<std::size_t> {0, 1, 2}));
}

TEST_F(FtLineLayoutTest, ACharacterOfTwoGlyphsGivesBothItsByteIndex) {
  // Thai SARA AM is drawn as two glyphs.
  std::ifstream in(test_fonts::plex_folder("IBM-Plex-Sans-Thai") / "IBMPlexSansThai-Regular.woff", std::ios::binary);
  std::vector<std::uint8_t> bytes {std::istreambuf_iterator<char>(in), {}};
  ASSERT_TRUE(text_system->add_fonts({loom::text::FontData::from_owned(std::move(bytes))}));
  auto thai = font("IBM Plex Sans Thai");
  Line line = layout("a\u0e01\u0e33", thai);  // a, KO KAI, SARA AM
  auto indices = byte_indices(line);
  ASSERT_EQ(indices.size(), 4u);
  EXPECT_EQ(indices, (std::vector<std::size_t> {0, 1, 4, 4}));
  for (const auto& run : runs_of(line)) {
    for (const auto& glyph : run.glyphs) EXPECT_NE(glyph.id.value, 0u);
  }
}

TEST_F(FtLineLayoutTest, ACharacterOutsideTheBasicPlaneTakesFourBytesAndAnEmojiFace) {
  auto sans = font("IBM Plex Sans");
  Line line = layout("a\U0001F600b", sans);
  EXPECT_EQ(line.len, 6u);
  EXPECT_EQ(byte_indices(line), (std::vector<std::size_t> {0, 1, 5}));
  auto runs = runs_of(line);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font_id, sans);
  EXPECT_EQ(text_system->family_of(runs[1].font_id), "Noto Color Emoji");
  EXPECT_EQ(runs[2].font_id, sans);
  EXPECT_EQ(runs[1].start, 1u);
  EXPECT_EQ(runs[1].len, 4u);
  EXPECT_EQ(runs[2].start, 5u);
  EXPECT_TRUE(runs[1].glyphs[0].is_emoji);
  EXPECT_FALSE(runs[0].glyphs[0].is_emoji);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].index, i);
    // Runs follow each other without gaps.
    if (i > 0) {
      EXPECT_FLOAT_EQ(runs[i].x.value, runs[i - 1].x.value + runs[i - 1].width.value);
    }
    // The first run's face gives every run its ascent and descent.
    EXPECT_EQ(runs[i].ascent, runs[0].ascent);
  }
  EXPECT_FLOAT_EQ(line.size.width.value, runs[2].x.value + runs[2].width.value);
}

TEST_F(FtLineLayoutTest, AFallbackFaceIsRegisteredOnce) {
  auto sans = font("IBM Plex Sans");
  Line first = layout("\U0001F600 and \u01C4", sans);
  auto fonts_after_first = text_system->face_count();
  Line again = layout("\U0001F600 and \u01C4", sans);
  EXPECT_EQ(text_system->face_count(), fonts_after_first);
  EXPECT_EQ(first.debug(), again.debug());
  Line other = layout("\U0001F680\u2764\uFE0F", sans);
  auto emoji = runs_of(first)[0].font_id;
  for (const auto& run : runs_of(other)) EXPECT_EQ(run.font_id, emoji);
  EXPECT_EQ(text_system->face_count(), fonts_after_first);
  // The fallback face is a font of its own family, found by that name too.
  EXPECT_EQ(font("Noto Color Emoji"), emoji);
}

TEST_F(FtLineLayoutTest, ByteIndicesOverSeveralRunsAndTwoByteCharacters) {
  auto sans = font("IBM Plex Sans");
  auto mono = font("IBM Plex Mono");
  std::string text = "h\u00e9llo w\u00f6rld";  // é and ö take two bytes
  LineLayoutRun runs[] = {{7, sans, 16, 20}, {text.size() - 7, mono, 20, 30}};
  Line line = text_system->layout_line(text, runs);
  auto glyph_runs = runs_of(line);
  ASSERT_EQ(glyph_runs.size(), 2u);
  EXPECT_EQ(glyph_runs[0].len, 7u);
  EXPECT_EQ(glyph_runs[1].start, 7u);
  EXPECT_EQ(glyph_runs[1].font_id, mono);
  EXPECT_EQ(glyph_runs[1].font_size.value, 20);
  EXPECT_EQ(byte_indices(line), (std::vector<std::size_t> {0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12}));
  // The tallest run sets the height.
  EXPECT_EQ(line.size.height.value, 30);
}

TEST_F(FtLineLayoutTest, TextBeyondTheRunsKeepsTheFirstRunsFont) {
  auto sans = font("IBM Plex Sans");
  auto mono = font("IBM Plex Mono");
  LineLayoutRun runs[] = {{2, sans, 16, 20}, {2, mono, 16, 20}};
  Line line = text_system->layout_line("abcdef", runs);
  auto glyph_runs = runs_of(line);
  ASSERT_EQ(glyph_runs.size(), 3u);
  EXPECT_EQ(glyph_runs[2].font_id, sans);
  EXPECT_EQ(glyph_runs[2].start, 4u);
  EXPECT_EQ(glyph_runs[2].len, 2u);
  // Runs longer than the text end at its end.
  LineLayoutRun long_run {100, sans, 16, 20};
  EXPECT_EQ(text_system->layout_line("ab", {&long_run, 1}).len, 2u);
}

TEST_F(FtLineLayoutTest, TheFirstRunsFallbackFamiliesComeBeforeTheSystemsFallback) {
  std::string text = "a\u01C4";  // IBM Plex Mono lacks the DZ caron
  auto plain = font("IBM Plex Mono");
  EXPECT_EQ(text_system->family_of(runs_of(layout(text, plain))[1].font_id), "DejaVu Sans");
  auto with_fallbacks =
      text_system
          ->font_id(Font {.family = "IBM Plex Mono", .fallbacks = loom::text::FontFallbacks({"No Such Family", "DejaVu Serif"})})
          .value();
  EXPECT_EQ(text_system->family_of(runs_of(layout(text, with_fallbacks))[1].font_id), "DejaVu Serif");
  // A later run's own fallbacks are not used: the first run's decide.
  LineLayoutRun runs[] = {{1, plain, 16, 20}, {2, with_fallbacks, 16, 20}};
  Line line = text_system->layout_line(text, runs);
  EXPECT_EQ(text_system->family_of(runs_of(line).back().font_id), "DejaVu Sans");
}

TEST_F(FtLineLayoutTest, MalformedUtf8IsLaidOutByteByByte) {
  std::string text = "a\xff\xfe" "b";
  Line line = layout(text, font("IBM Plex Sans"));
  EXPECT_EQ(line.len, 4u);
  EXPECT_EQ(byte_indices(line), (std::vector<std::size_t> {0, 1, 2, 3}));
  // A run may end before a stray continuation byte: no character is cut.
  auto id = font("IBM Plex Sans");
  std::string stray = "a\x80" "b";
  LineLayoutRun runs[] = {{1, id, 16, 20}, {2, id, 16, 20}};
  EXPECT_EQ(byte_indices(text_system->layout_line(stray, runs)), (std::vector<std::size_t> {0, 1, 2}));
}

TEST_F(FtLineLayoutTest, EmptyInputs) {
  Line no_runs = text_system->layout_line("abc", {});
  EXPECT_EQ(no_runs.len, 0u);
  EXPECT_EQ(no_runs.size.width.value, 0);
  EXPECT_EQ(no_runs.size.height.value, 0);
  EXPECT_TRUE(no_runs.items.empty());
  Line empty_text = layout("", font("IBM Plex Sans"));
  EXPECT_EQ(empty_text.size.width.value, 0);
  EXPECT_EQ(empty_text.size.height.value, 0);
  EXPECT_TRUE(empty_text.items.empty());
}

TEST_F(FtLineLayoutTest, MarksAndJoinersStayWithTheirBase) {
  auto sans = font("IBM Plex Sans");
  // e with a combining acute; a family emoji joined by ZWJ.
  Line accented = layout("e\u0301x", sans);
  EXPECT_EQ(byte_indices(accented).front(), 0u);
  EXPECT_EQ(runs_of(accented).size(), 1u);
  Line family = layout("\U0001F468\u200D\U0001F469\u200D\U0001F467", sans);
  auto runs = runs_of(family);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].len, 18u);
  EXPECT_EQ(runs[0].glyphs.size(), 1u);  // one ligated emoji
}

// A long paragraph holds a glyph for each character: shaped text is kept
// compact wherever its glyphs allow, and reads back as the shaper placed it.
TEST_F(FtLineLayoutTest, ShapedRunsAreKeptCompactWhereTheirGlyphsAllow) {
  auto sans = font("IBM Plex Sans");
  struct Case {
    std::string text;
    std::size_t bytes_per_glyph;  // of the first run
  };
  const std::vector<Case> cases = {
      {"The same sentence comes again and again here. ", 6},
      {"na\u00efve caf\u00e9 \u2014 \u201cquoted\u201d", 8},
      {"\U0001F600\U0001F680", 8},
  };
  for (const auto& c : cases) {
    Line line = layout(c.text, sans);
    const auto runs = runs_of(line);
    ASSERT_FALSE(runs.empty()) << c.text;
    EXPECT_EQ(runs[0].glyphs.bytes(), c.bytes_per_glyph * runs[0].glyphs.size()) << c.text;
  }
  // Far along a paragraph (the tail of a long reply) as at its start, a
  // byte or two a glyph.
  std::string text;
  while (text.size() < 60000) text += "lorem ipsum dolor sit amet ";
  Line line = layout(text, sans);
  const auto runs = runs_of(line);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].glyphs.bytes(), 2 * text.size());
  EXPECT_EQ(runs[0].glyphs.size(), text.size());
  EXPECT_EQ(runs[0].glyphs.back().utf8_ix, text.size() - 1);
  EXPECT_EQ(runs[0].glyphs[27].id, runs[0].glyphs[0].id);
}

TEST(FtLineLayoutDeathTest, ARunThatCutsACharacterStops) {
  test_fonts::PinnedFonts fonts;
  auto text_system = fonts.make_text_system();
  auto id = text_system->font_id(Font {.family = "IBM Plex Sans"}).value();
  LineLayoutRun runs[] = {{2, id, 16, 20}, {2, id, 16, 20}};
  EXPECT_DEATH(text_system->layout_line("a\u00e9b", runs), "text run does not end on a character boundary");
}

}  // namespace
}  // namespace loom_linux::text
