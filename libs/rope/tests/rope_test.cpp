/*
 * Holds the rope to what a plain std::string gives for the same text. Small tables pin down
 * rounding, clamping and cluster boundaries, while the larger tests build texts longer than one
 * chunk, so that lookups and walks have to cross chunk ends. The random test applies each edit to
 * a rope and to a string, then compares the two through expect_same_as, lines_before and the
 * walking conversions of xstd::string_utf. The generators have fixed seeds, so a failing step
 * comes back on the next run.
 */
#include "rope/rope.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "xstd/string_utf.h"

namespace {

namespace su = xstd::string_utf;
using rope::Rope;

// The conversions as walks from the start of a plain string: what the rope's
// logarithmic ones must agree with.
std::size_t lines_before(const std::string& text, std::size_t offset) {
  // Probes run past the end, and without the clamp the end iterator below would leave the string.
  offset = std::min(offset, text.size());
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

void expect_same_as(const Rope& rope, const std::string& text) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(rope.to_string(), text);
  EXPECT_EQ(rope.size(), text.size());
  EXPECT_EQ(rope.utf16_size(), su::utf8_to_utf16_offset(text, text.size()));
  EXPECT_EQ(rope.line_count(), lines_before(text, text.size()) + 1);
}

// The mixed case has characters of 2, 3 and 4 bytes, 9 in all, and 1 + 1 + 2 UTF-16 units. A
// trailing line feed opens one more, empty line, so "a\nb\n" has 3, and CR LF counts once, by its
// line feed.
TEST(RopeTest, CountsBytesUnitsAndLines) {
  struct Case {
    std::string text;
    std::size_t bytes, utf16, lines;
  } cases[] = {
      {"", 0, 0, 1},
      {"abc", 3, 3, 1},
      {"a\nb\n", 4, 4, 3},
      {"\u00e9\u4e2d\U0001F600", 9, 4, 1},
      {"\r\n\r\n", 4, 4, 3},
  };
  for (const auto& c : cases) {
    Rope rope(c.text);
    EXPECT_EQ(rope.to_string(), c.text);
    EXPECT_EQ(rope.size(), c.bytes) << c.text;
    EXPECT_EQ(rope.utf16_size(), c.utf16) << c.text;
    EXPECT_EQ(rope.line_count(), c.lines) << c.text;
  }
}

TEST(RopeTest, ConversionsRoundInsideCharactersAndClampPastTheEnd) {
  // a (1 byte) é (2) 😀 (4, two units) b (1)
  Rope rope("a\u00e9\U0001F600b");
  // Characters start at bytes 0, 1, 3 and 7, which are units 0, 1, 2 and 4. Byte 2 is inside é and
  // gives unit 2, bytes 4 to 6 are inside the emoji and give 4, and 9 and 100 clamp to 5.
  struct Case {
    std::size_t utf8, utf16;
  } to_utf16[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 5}, {9, 5}, {100, 5}};
  for (const auto& c : to_utf16) EXPECT_EQ(rope.utf8_to_utf16(c.utf8), c.utf16) << "utf8 " << c.utf8;
  // Unit 3 falls between the two surrogates and gives byte 7, the same as unit 4.
  struct Back {
    std::size_t utf16, utf8;
  } to_utf8[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 7}, {5, 8}, {6, 8}, {1000, 8}};
  for (const auto& c : to_utf8) EXPECT_EQ(rope.utf16_to_utf8(c.utf16), c.utf8) << "utf16 " << c.utf16;
  EXPECT_EQ(rope.clip(4), 7u);
  EXPECT_EQ(rope.clip(2), 3u);
  EXPECT_EQ(rope.clip(99), 8u);
}

TEST(RopeTest, ReplaceRoundsRangesOntoCharacterBoundaries) {
  Rope rope("x\U0001F600y");
  rope.replace(2, 3, "-");  // both ends inside the emoji: its end, an insertion
  EXPECT_EQ(rope.to_string(), "x\U0001F600-y");
  rope.replace(4, 1, "+");  // reversed: empty at the start's boundary (5)
  EXPECT_EQ(rope.to_string(), "x\U0001F600+-y");
  // The text is 8 bytes long here, so both ends clamp to 8 and the edit appends.
  rope.replace(50, 60, "!");
  EXPECT_EQ(rope.to_string(), "x\U0001F600+-y!");
}

TEST(RopeTest, InvalidBytesBecomeReplacementCharacters) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape.
  Rope rope(std::string("a\xff" "b"));
  EXPECT_EQ(rope.to_string(), "a\uFFFDb");
  // A lead byte without its continuation is repaired on its own, so it does not merge with the
  // bytes of the U+FFFD that follows it.
  rope.replace(1, 1, std::string("\xc3", 1));
  EXPECT_EQ(rope.to_string(), "a\uFFFD\uFFFDb");
}

TEST(RopeTest, CopiesShareAndStayApart) {
  // At 1024 bytes a chunk this takes at least 98 chunks, so the edit at 50000 lands well inside
  // the tree.
  Rope original(std::string(100000, 'a'));
  Rope copy = original;
  copy.replace(50000, 50001, "b");
  EXPECT_EQ(original.to_string(), std::string(100000, 'a'));
  EXPECT_EQ(copy.slice(49999, 50002), "aba");
}

TEST(RopeTest, RandomEditsMatchAPlainString) {
  std::mt19937 random(11);
  // The last piece has 1501 bytes, more than one chunk may hold, so inserting it forces a split.
  const std::vector<std::string> pieces = {"a", "bc", "\n", "\u00e9", "\u4e2d\u6587", "\U0001F600", "word ",
                                           "\r\n", std::string(300, 'x'), std::string(1500, 'y') + "\n"};
  std::string text;
  Rope rope;
  for (int step = 0; step < 1200; ++step) {
    // Adding 2 lets the start fall one past the end and keeps the divisor above zero while the
    // text is empty.
    std::size_t start = random() % (text.size() + 2);
    std::size_t end = start + random() % 40;
    if (step % 25 == 24) end = start + random() % 5000;  // sometimes a long deletion
    std::string inserted;
    for (std::size_t n = random() % 3; n > 0; --n) inserted += pieces[random() % pieces.size()];
    rope.replace(start, end, inserted);
    // The reference rounds the same way through the walking conversions.
    std::size_t s = su::utf16_to_utf8_offset(text, su::utf8_to_utf16_offset(text, start));
    // Going to units and back lands on a character's end: in "aé" byte 2 becomes unit 2, then byte
    // 3. The max keeps the unsigned e - s from wrapping.
    std::size_t e = std::max(s, su::utf16_to_utf8_offset(text, su::utf8_to_utf16_offset(text, end)));
    text.replace(s, e - s, inserted);
    // The full comparison reads the whole text, so only every twentieth step pays for it; the
    // check after the loop covers the last steps.
    if (step % 20 != 0) continue;
    expect_same_as(rope, text);
    for (int probe = 0; probe < 20; ++probe) {
      std::size_t at = random() % (text.size() + 3);
      ASSERT_EQ(rope.utf8_to_utf16(at), su::utf8_to_utf16_offset(text, at)) << at;
      std::size_t unit = random() % (rope.utf16_size() + 3);
      ASSERT_EQ(rope.utf16_to_utf8(unit), su::utf16_to_utf8_offset(text, unit)) << unit;
      ASSERT_EQ(rope.line_of_offset(at), lines_before(text, at)) << at;
      std::size_t line = rope.line_of_offset(at);
      std::size_t line_start = line == 0 ? 0 : text.rfind('\n', std::min(at, text.size()) - 1) + 1;
      ASSERT_EQ(rope.line_start(line), line_start) << at;
    }
  }
  expect_same_as(rope, text);
  // Lines count from 0, so line_count() is one past the last line and gives the size.
  EXPECT_EQ(rope.line_start(rope.line_count()), rope.size());
}

TEST(RopeTest, ChunksStayBoundedAndTheTreeShallow) {
  std::string text;
  while (text.size() < (1u << 20)) text += "the quick brown fox \u00e9\u4e2d\U0001F600 jumps\n";
  Rope rope(text);
  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i) rope.replace(random() % rope.size(), random() % rope.size() / 1000 + 1, "");
  // An end of 0 is never after the start, so the range is empty and the word is inserted at the
  // start.
  for (int i = 0; i < 3000; ++i) rope.replace(random() % rope.size(), 0, "typed");
  EXPECT_LE(rope.tree_height(), 4);
  EXPECT_GE(rope.chunk_count(), rope.size() / Rope::kMaxChunk);
  // Allows an average chunk as small as 128 bytes; edits that left many tiny chunks behind would
  // exceed this.
  EXPECT_LE(rope.chunk_count(), rope.size() / (Rope::kMaxChunk / 8));
}

TEST(RopeTest, TheChunkHoldingAByteIsAViewOfItsOwnStorage) {
  std::string text;
  while (text.size() < 3 * Rope::kMaxChunk) text += "line \u00e9\n";
  Rope rope(text);
  ASSERT_GT(rope.chunk_count(), 2u);
  std::string joined;
  for (std::size_t at = 0; at < rope.size();) {
    const Rope::ChunkAt chunk = rope.chunk_containing(at);
    ASSERT_EQ(chunk.start, at);
    // An empty chunk would leave the loop's offset where it is and never end.
    ASSERT_FALSE(chunk.text.empty());
    // Any byte of the chunk, a continuation byte too, finds the same one.
    const Rope::ChunkAt inner = rope.chunk_containing(at + chunk.text.size() - 1);
    // Comparing addresses rather than contents shows that both views point into the same storage.
    EXPECT_EQ(inner.text.data(), chunk.text.data());
    EXPECT_EQ(inner.start, chunk.start);
    joined += chunk.text;
    at += chunk.text.size();
  }
  EXPECT_EQ(joined, text);
  EXPECT_TRUE(rope.chunk_containing(rope.size()).text.empty());
  EXPECT_EQ(rope.chunk_containing(rope.size() + 9).start, rope.size());
  EXPECT_TRUE(Rope().chunk_containing(0).text.empty());
}

TEST(RopeTest, WalksCharactersBothWaysAcrossChunks) {
  // The é takes bytes 1023 and 1024, across the chunk limit, so no chunk can end at exactly 1024
  // without splitting it.
  std::string text = std::string(Rope::kMaxChunk - 1, 'a') + "\u00e9\U0001F600" + std::string(Rope::kMaxChunk, 'b');
  Rope rope(text);
  ASSERT_GT(rope.chunk_count(), 1u);
  std::vector<std::pair<char32_t, std::size_t>> forward;
  rope.for_each_char_from(Rope::kMaxChunk - 2, [&](char32_t c, std::size_t at, std::size_t) {
    forward.push_back({c, at});
    // Returns false on the fourth character, which stops the walk with that character already
    // recorded.
    return forward.size() < 4;
  });
  std::size_t base = Rope::kMaxChunk - 1;
  std::vector<std::pair<char32_t, std::size_t>> expected = {
      {U'a', base - 1}, {U'\u00e9', base}, {U'\U0001F600', base + 2}, {U'b', base + 6}};
  EXPECT_EQ(forward, expected);
  std::vector<std::pair<char32_t, std::size_t>> backward;
  // Starts just after the first b, at base + 6, so the walk back meets the same four characters in
  // reverse.
  rope.for_each_char_before(base + 7, [&](char32_t c, std::size_t at, std::size_t) {
    backward.push_back({c, at});
    return backward.size() < 4;
  });
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, expected);
}

TEST(RopeTest, GraphemeBoundaries) {
  // Offsets are bytes: each flag is two 4-byte indicators, so boundaries fall at 0, 8 and 16, and
  // the family takes 4 + 3 + 4 + 3 + 4 = 18 bytes, from 1 to 19. In the last case 7 clamps to the
  // size 2, whose previous boundary is 1.
  struct Case {
    std::string text;
    std::size_t offset, next, prev;
  } cases[] = {
      {"ae\u0301b", 1, 4, 0},                                 // e + combining acute
      {"ae\u0301b", 4, 5, 1},
      {"\r\nx", 0, 2, 0},                                     // CR LF is one cluster
      {"\r\nx", 2, 3, 0},
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 0, 8, 0},  // two flags
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 8, 16, 0},
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 16, 16, 8},
      {"x\U0001F468\u200D\U0001F469\u200D\U0001F467y", 1, 19, 0},  // a ZWJ family
      {"x\U0001F468\u200D\U0001F469\u200D\U0001F467y", 19, 20, 1},
      {"\u1100\u1161\u11A8!", 0, 9, 0},                       // a Hangul syllable in jamo
      {"", 0, 0, 0},
      {"ab", 7, 2, 1},
  };
  for (const auto& c : cases) {
    Rope rope(c.text);
    EXPECT_EQ(rope.next_grapheme_boundary(c.offset), c.next) << c.text << " @" << c.offset;
    EXPECT_EQ(rope.prev_grapheme_boundary(c.offset), c.prev) << c.text << " @" << c.offset;
  }
}

TEST(RopeTest, GraphemesLongerThanTheWindowAndAcrossChunks) {
  // One cluster of 2,001 bytes spans chunks and the first window.
  std::string cluster = "e";
  for (int i = 0; i < 1000; ++i) cluster += "\u0301";
  std::string text = "ab" + cluster + "cd";
  Rope rope(text);
  ASSERT_GT(rope.chunk_count(), 1u);
  // The search must pass all 1,000 accents to reach byte 2003; stopping where a window or chunk
  // ends would report a boundary inside the cluster.
  EXPECT_EQ(rope.next_grapheme_boundary(2), 2 + cluster.size());
  EXPECT_EQ(rope.prev_grapheme_boundary(2 + cluster.size()), 2u);
  EXPECT_EQ(rope.next_grapheme_boundary(1), 2u);
  EXPECT_EQ(rope.prev_grapheme_boundary(text.size()), text.size() - 1);
  // A text of several chunks agrees with the walk over the whole string.
  std::string mixed;
  while (mixed.size() < 5000) mixed += "x\u00e9e\u0301\U0001F600\U0001F1EB\U0001F1F7\r\n";
  Rope long_rope(mixed);
  // Steps by the reference's own boundaries, so each offset asked about starts a cluster.
  for (std::size_t at = 0; at < mixed.size(); at = su::next_grapheme_boundary(mixed, at)) {
    ASSERT_EQ(long_rope.next_grapheme_boundary(at), su::next_grapheme_boundary(mixed, at)) << at;
    ASSERT_EQ(long_rope.prev_grapheme_boundary(at), su::prev_grapheme_boundary(mixed, at)) << at;
  }
}

}  // namespace
