/*
 * Checks that a GlyphList, which packs its glyphs into one of four layouts, hands back exactly the
 * glyphs it was built from. run() and prose() make the input, form_of() tells the layout from the
 * byte count alone, and read() unpacks a list so that it can be compared with a plain vector.
 * Later tests apply the same shifts and cuts to a list and to a vector, and look again at copies
 * taken beforehand, since a change to one list must not show in another.
 */
#include "loom/text/glyph_list.h"

#include <gtest/gtest.h>

#include <bit>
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

// A run of `n` glyphs from byte `from`, one a byte, 7.3 px apart, of 50
// different ids.
std::vector<Glyph> run(std::size_t n, std::uint32_t from) {
  // Each x is its own product rounded to a float, not a running sum, so the gap between neighbours
  // wavers in its last bits. Ids start over after 50 glyphs: glyph 51 has id 41 and an x near
  // 372.3.
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < n; ++i) glyphs.push_back(glyph(40 + i % 50, 7.3f * float(i), from + std::uint32_t(i)));
  return glyphs;
}

// Text as a shaper gives it: a word of `bytes_each`-byte letters again and
// again, its pen summed in a double from `pen` and each x rounded to a
// float, so that far along a paragraph the steps between two x differ.
std::vector<Glyph> prose(std::size_t n, double pen, std::uint32_t bytes_each = 1) {
  // One word of six letters is 32.515 px wide. With the pen starting at 0, glyph 7 is the second
  // letter of the second word: id 4, x near 36.455, and cluster 14 when letters take two bytes.
  const float advances[] = {3.94f, 6.12f, 4.07f, 7.005f, 4.88f, 6.5f};
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < n; ++i) {
    glyphs.push_back(glyph(std::uint32_t(3 + i % 6), float(pen), std::uint32_t(i) * bytes_each));
    pen += advances[i % 6];
  }
  return glyphs;
}

// Goes through the iterators, so comparing its result tests a different way in than operator[].
std::vector<Glyph> read(const GlyphList& list) { return {list.begin(), list.end()}; }

enum class Form { Whole, Compact, CompactWithClusters, Coded };

// The exact sizes are tried first because a short compact list also falls under the coded bound:
// 31 glyphs at 6 bytes are 186, far below 2 * 31 + 4096. The bound is an EXPECT, as an ASSERT
// cannot stand in a function that returns a value; when it fails, the answer is still Coded.
Form form_of(const GlyphList& list) {
  const std::size_t n = list.size();
  if (list.bytes() == 16 * n) return Form::Whole;
  if (list.bytes() == 6 * n) return Form::Compact;
  if (list.bytes() == 8 * n) return Form::CompactWithClusters;
  EXPECT_LT(list.bytes(), 2 * n + 16 * 256);
  return Form::Coded;
}

TEST(GlyphList, EveryGlyphReadsBackAsGivenInEveryForm) {
  struct Case {
    std::string name;
    std::vector<Glyph> glyphs;
    Form form;
  };
  auto with = [](std::vector<Glyph> glyphs, std::size_t at, Glyph changed) {
    glyphs[at] = changed;
    return glyphs;
  };
  // Mirrors the clusters and leaves the x values rising: for 500 two-byte letters the last cluster
  // is 998, so glyph 0 gets 998 and glyph 499 gets 0.
  auto reversed = [](std::vector<Glyph> glyphs) {
    const std::uint32_t last = glyphs.back().utf8_ix;
    for (Glyph& g : glyphs) g.utf8_ix = last - g.utf8_ix;
    return glyphs;
  };
  const std::vector<Glyph> plain = run(300, 1'000'000);
  // Between 2^24 and 2^25 a float holds just the even whole numbers, so out here an advance of
  // 3.94 shows up as a step of 2 or 4.
  std::vector<Glyph> far_prose = prose(3000, 2.3e7);
  for (Glyph& g : far_prose) g.utf8_ix = g.utf8_ix + 5'000'000;
  std::vector<Glyph> far_apart = prose(100, 0);
  // Clusters run 0, 40001, 2, 40003, in steps of +40,001 and -39,999. Those are too large for a
  // signed sixteen-bit number, while the distance from the lowest cluster peaks at 40,099 and fits
  // an unsigned one.
  for (std::size_t i = 1; i < far_apart.size(); i += 2) far_apart[i].utf8_ix = 40'000 + std::uint32_t(i);
  const std::vector<Case> cases = {
      {"on the baseline, far along a paragraph, a byte each", plain, Form::Compact},
      {"two bytes each", {glyph(1, 0, 10), glyph(2, 8, 12), glyph(3, 16, 14)}, Form::CompactWithClusters},
      {"right to left, clusters falling", {glyph(9, 0, 20), glyph(8, 5, 12), glyph(7, 11, 3)},
       Form::CompactWithClusters},
      {"all in colour", {glyph(3, 0, 0, 0, true), glyph(4, 18, 4, 0, true)}, Form::CompactWithClusters},
      {"clusters 64 KiB apart", {glyph(1, 0, 5), glyph(2, 9, 5 + 65535)}, Form::CompactWithClusters},
      {"a mark raised above the baseline", with(plain, 150, glyph(77, 4.5f, 1'000'150, -3.25f)), Form::Whole},
      {"an id past sixteen bits", with(plain, 0, glyph(70000, 0, 1'000'000)), Form::Whole},
      {"one glyph in colour among plain ones", with(plain, 299, glyph(5, 2182.7f, 1'000'299, 0, true)), Form::Whole},
      {"clusters more than 64 KiB apart", {glyph(1, 0, 5), glyph(2, 9, 5 + 65536)}, Form::Whole},
      {"prose", prose(2000, 0), Form::Coded},
      {"prose 23 million pixels and 5 MB along a paragraph", far_prose, Form::Coded},
      {"prose of two-byte letters", prose(500, 1e5, 2), Form::Coded},
      {"prose right to left", reversed(prose(500, 0, 2)), Form::Coded},
      {"prose with a glyph in every sixteen at another id", with(prose(2000, 0), 17, glyph(900, 40.1f, 17)), Form::Coded},
      {"prose whose neighbours' clusters lie 40,000 bytes apart", far_apart, Form::CompactWithClusters},
      {"prose too short for a table of steps", prose(31, 0), Form::Compact},
      {"more than 256 steps", run(2000, 0), Form::Compact},
  };
  for (const auto& c : cases) {
    // Built from a copy, because c.glyphs stays the reference for the checks below.
    const GlyphList list(std::vector<Glyph>(c.glyphs));
    EXPECT_EQ(form_of(list), c.form) << c.name;
    ASSERT_EQ(list.size(), c.glyphs.size()) << c.name;
    EXPECT_EQ(read(list), c.glyphs) << c.name;
    // Equal floats need not share their bits: 0.0 and -0.0 compare equal, hence the second check
    // on x.
    for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
      ASSERT_EQ(list[i], c.glyphs[i]) << c.name << " #" << i;
      // Bit for bit, not only as equal floats.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(list[i].position.x.value),
                std::bit_cast<std::uint32_t>(c.glyphs[i].position.x.value))
          << c.name << " #" << i;
    }
    EXPECT_EQ(list.front(), c.glyphs.front()) << c.name;
    EXPECT_EQ(list.back(), c.glyphs.back()) << c.name;
  }
}

// Unlike the bound in form_of, this one leaves no extra room for tables: 100,000 glyphs must fit
// in under 200,000 bytes, against 1,600,000 at 16 bytes each.
TEST(GlyphList, ALongRunOfProseTakesUnderTwoBytesAGlyph) {
  const GlyphList list {prose(100'000, 1e6)};
  EXPECT_LT(list.bytes(), 2 * list.size());
}

TEST(GlyphList, ChangesMatchTheSameChangesToWholeGlyphs) {
  for (const Form form : {Form::Compact, Form::CompactWithClusters, Form::Whole, Form::Coded}) {
    std::vector<Glyph> glyphs = form == Form::Coded ? prose(200, 5e4) : run(200, 17);
    if (form == Form::Coded) {
      for (Glyph& g : glyphs) g.utf8_ix = g.utf8_ix + 17;
    }
    // Cluster 20 becomes 21, the same as the next glyph's. Clusters no longer rise by one a glyph,
    // which rules out the 6-byte form.
    if (form == Form::CompactWithClusters) glyphs[3].utf8_ix = glyphs[3].utf8_ix + 1;
    if (form == Form::Whole) glyphs[3].position.y = Pixels(1.5f);
    GlyphList list {std::vector<Glyph>(glyphs)};
    ASSERT_EQ(form_of(list), form);
    const GlyphList shared = list;
    const std::vector<Glyph> before = glyphs;

    list.shift_x(0.1f);
    list.shift_utf8_ix(40'000);
    list.truncate(121);
    glyphs.resize(121);
    for (Glyph& g : glyphs) {
      // One float addition on the x as given: the list has to round the same way, not merely come
      // close.
      g.position.x = g.position.x + Pixels(0.1f);
      g.utf8_ix = g.utf8_ix + 40'000;
    }
    EXPECT_EQ(read(list), glyphs) << int(form);
    // Shifting and cutting must leave the list in the layout it had.
    EXPECT_EQ(form_of(list), form);
    // The copy taken before keeps what it had.
    EXPECT_EQ(read(shared), before);

    // A shared buffer cut: the cut copy holds its prefix, the other all.
    GlyphList cut = shared;
    cut.truncate(33);
    EXPECT_EQ(read(cut), std::vector<Glyph>(before.begin(), before.begin() + 33));
    EXPECT_EQ(read(shared), before);
    cut.shift_x(-2.5f);
    EXPECT_EQ(cut[32].position.x, before[32].position.x + Pixels(-2.5f));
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
  // Clusters 0 to 49 become 100 to 149, the ones the compact list was built with.
  shifted.shift_utf8_ix(100);
  EXPECT_EQ(compact, shifted);

  glyphs[7].position.y = Pixels(2);
  const GlyphList wide {std::vector<Glyph>(glyphs)};
  ASSERT_EQ(form_of(wide), Form::Whole);
  EXPECT_NE(compact, wide);
  glyphs[7].position.y = Pixels(0);
  EXPECT_EQ(compact, (GlyphList {std::vector<Glyph>(glyphs)}));
  EXPECT_EQ(GlyphList {}, GlyphList {std::vector<Glyph> {}});

  const GlyphList coded {prose(500, 0)};
  ASSERT_EQ(form_of(coded), Form::Coded);
  std::vector<Glyph> changed = prose(500, 0);
  // Only the last glyph differs, so a comparison that stopped early would miss it.
  changed[499].id = {900};
  EXPECT_NE(coded, (GlyphList {std::move(changed)}));
  EXPECT_EQ(coded, (GlyphList {prose(500, 0)}));
}

}  // namespace
