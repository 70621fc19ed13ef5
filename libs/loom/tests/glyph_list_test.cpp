#include "loom/text/glyph_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using loom::geometry::Pixels;
using loom::text::Glyph;
using loom::text::GlyphList;

Glyph glyph(std::uint32_t id, float x, std::uint32_t utf8_ix, float y = 0, bool emoji = false) {
  Glyph g {.id = {id}, .position = {Pixels(x), Pixels(y)}};
  g.utf8_ix = utf8_ix;
  g.is_emoji = emoji;
  return g;
}

// A run of `n` glyphs from byte `from`, one a byte, 7.3 px apart.
std::vector<Glyph> run(std::size_t n, std::uint32_t from) {
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < n; ++i) glyphs.push_back(glyph(40 + i % 50, 7.3f * float(i), from + std::uint32_t(i)));
  return glyphs;
}

std::vector<Glyph> read(const GlyphList& list) { return {list.begin(), list.end()}; }

TEST(GlyphList, EveryGlyphReadsBackAsGivenInEitherForm) {
  struct Case {
    std::string name;
    std::vector<Glyph> glyphs;
    std::size_t bytes_per_glyph;
  };
  auto with = [](std::vector<Glyph> glyphs, std::size_t at, Glyph changed) {
    glyphs[at] = changed;
    return glyphs;
  };
  const std::vector<Glyph> plain = run(300, 1'000'000);
  const std::vector<Case> cases = {
      {"on the baseline, far along a paragraph, a byte each", plain, 6},
      {"two bytes each", {glyph(1, 0, 10), glyph(2, 8, 12), glyph(3, 16, 14)}, 8},
      {"right to left, clusters falling", {glyph(9, 0, 20), glyph(8, 5, 12), glyph(7, 11, 3)}, 8},
      {"all in colour", {glyph(3, 0, 0, 0, true), glyph(4, 18, 4, 0, true)}, 8},
      {"clusters 64 KiB apart", {glyph(1, 0, 5), glyph(2, 9, 5 + 65535)}, 8},
      {"a mark raised above the baseline", with(plain, 150, glyph(77, 4.5f, 1'000'150, -3.25f)), 16},
      {"an id past sixteen bits", with(plain, 0, glyph(70000, 0, 1'000'000)), 16},
      {"one glyph in colour among plain ones", with(plain, 299, glyph(5, 2182.7f, 1'000'299, 0, true)), 16},
      {"clusters more than 64 KiB apart", {glyph(1, 0, 5), glyph(2, 9, 5 + 65536)}, 16},
  };
  for (const auto& c : cases) {
    const GlyphList list(std::vector<Glyph>(c.glyphs));
    EXPECT_EQ(list.bytes_per_glyph(), c.bytes_per_glyph) << c.name;
    ASSERT_EQ(list.size(), c.glyphs.size()) << c.name;
    EXPECT_EQ(read(list), c.glyphs) << c.name;
    for (std::size_t i = 0; i < c.glyphs.size(); ++i) EXPECT_EQ(list[i], c.glyphs[i]) << c.name << " #" << i;
    EXPECT_EQ(list.front(), c.glyphs.front()) << c.name;
    EXPECT_EQ(list.back(), c.glyphs.back()) << c.name;
  }
}

TEST(GlyphList, ChangesMatchTheSameChangesToWholeGlyphs) {
  for (const std::size_t bytes : {6, 8, 16}) {
    std::vector<Glyph> glyphs = run(200, 17);
    if (bytes == 8) glyphs[3].utf8_ix = glyphs[3].utf8_ix + 1;
    if (bytes == 16) glyphs[3].position.y = Pixels(1.5f);
    GlyphList list {std::vector<Glyph>(glyphs)};
    ASSERT_EQ(list.bytes_per_glyph(), bytes);
    const GlyphList shared = list;
    const std::vector<Glyph> before = glyphs;

    list.shift_x(0.1f);
    list.shift_utf8_ix(40'000);
    list.truncate(120);
    glyphs.resize(120);
    for (Glyph& g : glyphs) {
      g.position.x = g.position.x + Pixels(0.1f);
      g.utf8_ix = g.utf8_ix + 40'000;
    }
    EXPECT_EQ(read(list), glyphs) << bytes;
    EXPECT_EQ(list.bytes_per_glyph(), bytes);
    // The copy taken before keeps what it had.
    EXPECT_EQ(read(shared), before);
  }
}

TEST(GlyphList, ATruncatedShareKeepsOnlyItsPrefixAndTheOtherCopyIsUntouched) {
  const std::vector<Glyph> glyphs = run(1000, 0);
  const GlyphList original {std::vector<Glyph>(glyphs)};
  GlyphList cut = original;
  cut.truncate(10);
  EXPECT_EQ(cut.size(), 10u);
  EXPECT_EQ(read(cut), std::vector<Glyph>(glyphs.begin(), glyphs.begin() + 10));
  EXPECT_EQ(read(original), glyphs);
  cut.truncate(0);
  EXPECT_TRUE(cut.empty());
  EXPECT_EQ(cut.begin(), cut.end());
}

TEST(GlyphList, ListsCompareByTheirGlyphsWhateverTheirForm) {
  std::vector<Glyph> glyphs = run(50, 100);
  const GlyphList compact {std::vector<Glyph>(glyphs)};
  // The same glyphs as a shifted list of clusters from 0.
  std::vector<Glyph> from_zero = run(50, 0);
  GlyphList shifted {std::move(from_zero)};
  shifted.shift_utf8_ix(100);
  EXPECT_EQ(compact, shifted);

  glyphs[7].position.y = Pixels(2);
  const GlyphList wide {std::vector<Glyph>(glyphs)};
  ASSERT_EQ(wide.bytes_per_glyph(), 16u);
  EXPECT_NE(compact, wide);
  glyphs[7].position.y = Pixels(0);
  EXPECT_EQ(compact, (GlyphList {std::vector<Glyph>(glyphs)}));
  EXPECT_EQ(GlyphList {}, GlyphList {std::vector<Glyph> {}});
}

}  // namespace
