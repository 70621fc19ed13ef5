/*
 * Loads the built-in fonts once and checks them from three sides: the list of slots, the book that
 * chooses a slot, and the faces behind the slots. The book and the slots run in parallel, so a
 * number that `select` returns is also an index for `slots->font`. The tests write those numbers
 * as literals, with 6 for the math face and 16 for the upright monospace one, so a change to the
 * slot order has to be carried through the expectations here.
 */
#include "xmath/font/builtin_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xmath/font/font.h"
#include "xmath/font/font_book.h"

namespace {

using xmath::font::FontStyle;
using xmath::font::FontVariant;

// Loaded on the first call and then kept for the run, so that tests which compare face pointers
// look at the same load.
const xmath::font::BuiltinFonts& fonts() {
  static const xmath::font::BuiltinFonts shared = xmath::font::load_builtin_fonts();
  return shared;
}

TEST(BuiltinFonts, SeventeenSlotsInTheirOrder) {
  struct Slot {
    const char* family;
    FontStyle style;
    int weight;
  };
  const std::vector<Slot> expected {
      {"Linux Libertine O", FontStyle::Normal, 400}, {"Linux Libertine O", FontStyle::Normal, 700},
      {"Linux Libertine O", FontStyle::Italic, 400}, {"Linux Libertine O", FontStyle::Italic, 700},
      {"Linux Libertine O", FontStyle::Normal, 600}, {"Linux Libertine O", FontStyle::Italic, 600},
      {"Latin Modern Math", FontStyle::Normal, 400}, {"Latin Modern Math", FontStyle::Normal, 400},
      {"Latin Modern Math", FontStyle::Normal, 400}, {"Latin Modern Roman", FontStyle::Normal, 400},
      {"Latin Modern Roman", FontStyle::Normal, 700}, {"Latin Modern Roman", FontStyle::Italic, 400},
      {"Latin Modern Roman", FontStyle::Italic, 700}, {"DejaVu Sans Mono", FontStyle::Normal, 700},
      {"DejaVu Sans Mono", FontStyle::Oblique, 700}, {"DejaVu Sans Mono", FontStyle::Oblique, 400},
      {"DejaVu Sans Mono", FontStyle::Normal, 400},
  };
  // Both sizes are asserted before the loop, which indexes the book and the slots by the expected
  // list's positions.
  ASSERT_EQ(fonts().book->size(), 17u);
  ASSERT_EQ(fonts().slots->size(), 17u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& info = fonts().book->infos()[i];
    EXPECT_EQ(info.family, expected[i].family);
    EXPECT_EQ(info.variant.style, expected[i].style);
    EXPECT_EQ(info.variant.weight, expected[i].weight);
    EXPECT_EQ(fonts().slots->slot(i).index, 0u);
  }
  EXPECT_TRUE(fonts().book->infos()[6].math);
  EXPECT_TRUE(fonts().book->infos()[16].monospace);
  // One file, one parse: the three math slots share the face.
  EXPECT_EQ(fonts().slots->font(6), fonts().slots->font(7));
  EXPECT_EQ(fonts().slots->font(7), fonts().slots->font(8));
  // One past the last slot gives a null font, not an out-of-range access.
  EXPECT_EQ(fonts().slots->font(17), nullptr);
}

// A second load has to point at the very same font bytes as the first, so the test compares
// addresses and not contents.
TEST(BuiltinFonts, FacesShareTheEmbeddedBytes) {
  auto math = fonts().slots->font(6);
  ASSERT_TRUE(math);
  EXPECT_EQ(math->units_per_em(), 1000u);
  EXPECT_NE(math->hb_font(), nullptr);
  EXPECT_NE(math->ft_face(), nullptr);
  auto again = xmath::font::load_builtin_fonts();
  EXPECT_EQ(again.slots->font(6)->data().data(), math->data().data());
}

TEST(FontBook, SelectsByFamilyVariantAndCoverage) {
  const auto& book = *fonts().book;
  // The family is matched without regard to case, and a default variant lands on the regular face.
  EXPECT_EQ(book.select("linux libertine o", FontVariant {}), 0u);
  EXPECT_EQ(book.select("Linux Libertine O", FontVariant {FontStyle::Italic, 700, 1000}), 3u);
  // Weight 550 is offered by no face: the upright ones have 400, 600 and 700. The nearest is 600,
  // at a distance of 50, which is slot 4.
  EXPECT_EQ(book.select("Linux Libertine O", FontVariant {FontStyle::Normal, 550, 1000}), 4u);
  // The family has no italic, so the oblique face of the same weight (slot 15) wins over the
  // upright one (slot 16).
  EXPECT_EQ(book.select("DejaVu Sans Mono", FontVariant {FontStyle::Italic, 400, 1000}), 15u);
  EXPECT_EQ(book.select(xmath::font::kMathFamily, FontVariant {}), 6u);
  EXPECT_FALSE(book.select("Comic Sans", FontVariant {}));
  EXPECT_EQ(book.select_family("Latin Modern Roman"), (std::vector<std::size_t> {9, 10, 11, 12}));
  EXPECT_TRUE(book.infos()[6].coverage.contains(U'∑'));
  EXPECT_TRUE(book.infos()[0].coverage.contains(U'a'));
  EXPECT_FALSE(book.infos()[9].coverage.contains(U'∑'));
  // The fallback search goes by character and names no family; the integral sign resolves to slot
  // 0, ahead of the math face in slot 6.
  EXPECT_EQ(book.select_fallback(U'∫', FontVariant {}), 0u);
  EXPECT_FALSE(book.select_fallback(U'\U0001F600', FontVariant {}));
}

// Writes one letter for each outline call, so a contour reads as a string such as "MQQZ" and a
// test can look for curve kinds and for the closing Z.
struct Recorder : xmath::font::OutlineSink {
  std::string ops;
  float first_x { 0 };
  void move_to(float x, float) override {
    if (ops.empty()) first_x = x;
    ops += 'M';
  }
  void line_to(float, float) override { ops += 'L'; }
  void quad_to(float, float, float, float) override { ops += 'Q'; }
  void curve_to(float, float, float, float, float, float) override { ops += 'C'; }
  void close() override { ops += 'Z'; }
};

TEST(Font, OutlinesAGlyphInFontUnitsWithClosedContours) {
  auto mono = fonts().slots->font(16);  // TrueType: quadratic curves
  auto math = fonts().slots->font(6);   // CFF: cubic curves
  Recorder quad;
  ASSERT_TRUE(mono->outline(mono->glyph_of(U'o'), quad));
  EXPECT_NE(quad.ops.find('Q'), std::string::npos);
  EXPECT_EQ(quad.ops.front(), 'M');
  EXPECT_EQ(quad.ops.back(), 'Z');
  Recorder cubic;
  ASSERT_TRUE(math->outline(math->glyph_of(U'∑'), cubic));
  EXPECT_EQ(cubic.ops.back(), 'Z');
  Recorder none;
  // A space has a glyph but no contours: `outline` returns false and leaves the sink untouched.
  EXPECT_FALSE(math->outline(math->glyph_of(U' '), none));
  EXPECT_TRUE(none.ops.empty());
  // A character the face lacks maps to glyph 0.
  EXPECT_EQ(math->glyph_of(U'\U0001F600'), 0u);
}

TEST(Font, AFaceThatDoesNotParseIsLeftOut) {
  const std::vector<std::uint8_t> garbage(4096, 0x5a);
  const auto& files = xmath::font::builtin_slot_files();
  ASSERT_EQ(files.size(), 17u);
  auto good = fonts().slots->font(0);
  // Two of the four entries must drop out: the garbage bytes, and the valid file asked for a face
  // index of 5. The two good entries that remain close up to slots 0 and 1.
  std::vector<std::pair<std::span<const std::uint8_t>, unsigned>> faces {
      {good->data(), 0}, {garbage, 0}, {good->data(), 5}, {good->data(), 0}};
  auto loaded = xmath::font::load_fonts(faces);
  EXPECT_EQ(loaded.book->size(), 2u);
  EXPECT_EQ(loaded.slots->size(), 2u);
  // The same bytes and face index listed twice yield one shared face in two slots.
  EXPECT_EQ(loaded.slots->font(0), loaded.slots->font(1));
}

}  // namespace
