/*
 * Checks where a paragraph breaks into visual lines, where inline elements land among its glyphs,
 * and how a per-frame cache keeps finished layouts. Most tests lay out one run in a face with a
 * single advance, so widths are multiples of that advance and expected results are byte offsets of
 * line starts. The right-to-left and Japanese tests make their own text system and use wrap widths
 * in pixels or ems. The cache tests build on the same fixture and tell a hit from a miss by the
 * returned pointer or by the count of layout_line calls. In them the order of lookups and
 * finish_frame calls matters, because a layout survives only while consecutive frames use it.
 */
#include "loom/text/line_box_state.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "counting_text_system.h"
#include "loom/text/line_box_state_cache.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::style::OverflowWrap;
using loom::text::LineBoxState;
using loom::text::LineBoxStateCache;
using loom::text::LineLayoutRun;

// Offsets are UTF-8 bytes, not characters, so a line after a three-byte separator starts three
// further on. It is a free function because the tests outside the fixture need it too.
std::vector<std::size_t> segment_starts(const LineBoxState& state) {
  std::vector<std::size_t> out;
  for (const auto& segment : state.segments) out.push_back(segment.utf8_ix);
  return out;
}

// Plex Mono: every character has the same advance, so widths are counted in
// characters.
class LineBoxStateTest : public ::testing::Test {
 protected:
  // The order matters: run() reads font, so the font is resolved before the first build, and the
  // tests read advance, so it is measured before they start. A fatal failure here keeps the test
  // body from running.
  void SetUp() override {
    auto id = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view("IBM Plex Mono"))});
    ASSERT_TRUE(id) << id.error().display_chain();
    font = *id;
    // One unwrapped character is exactly one advance wide; every width expected below is scaled
    // from it.
    advance = build("a", std::nullopt).line.size.width.value;
    ASSERT_GT(advance, 0);
    // The measuring build above went through layout_line, so the count is cleared for the cache
    // tests, which expect their first layout to be number one.
    platform->layout_line_calls = 0;
  }
  // One run covers the whole text: its length in bytes, a 16 pixel font size and a line height of
  // 20, the height each visual line has unless an element is taller.
  LineLayoutRun run(std::string_view text) const { return {text.size(), font, 16, 20}; }
  // Without a wrap width only mandatory breaks could end a line; without a clamp the number of
  // lines is not limited.
  LineBoxState build(std::string_view text, std::optional<float> wrap_width,
                     std::optional<std::size_t> clamp = std::nullopt,
                     std::optional<OverflowWrap> mode = std::nullopt) {
    LineLayoutRun r = run(text);
    return loom::text::build_line_box_state(*platform, text, {&r, 1}, nullptr, wrap_width, clamp, mode);
  }
  static std::vector<std::size_t> starts(const LineBoxState& state) { return segment_starts(state); }

  // Declared before platform, whose initializer calls into it: members are built in this order and
  // destroyed in reverse.
  test_fonts::PinnedFonts fonts;
  std::shared_ptr<test_fonts::CountingTextSystem> platform =
      std::make_shared<test_fonts::CountingTextSystem>(fonts.make_text_system());
  loom::text::FontId font;
  float advance { 0 };
};

TEST_F(LineBoxStateTest, WithoutAWrapWidthOrWithAWideOneTheParagraphIsOneVisualLine) {
  // No width at all and a width far beyond eleven characters must give the same single line, and
  // the state must report back the width it was given, including its absence.
  for (std::optional<float> wrap : {std::optional<float> {}, std::optional<float> {1000.0f}}) {
    LineBoxState state = build("hello world", wrap);
    ASSERT_EQ(state.segments.size(), 1u);
    EXPECT_EQ(state.segments[0].len, 11u);
    EXPECT_FLOAT_EQ(state.segments[0].width, state.line.size.width.value);
    EXPECT_EQ(state.size.width, state.line.size.width);
    EXPECT_EQ(state.wrap_width, wrap);
  }
}

TEST_F(LineBoxStateTest, WrapCases) {
  struct Case {
    const char* name;
    std::string_view text;
    // The widths end in a half so that float rounding cannot decide whether the last character
    // fits: 8.5 holds eight characters and not nine.
    float width_in_chars;
    std::optional<OverflowWrap> mode;
    std::optional<std::size_t> clamp;
    std::vector<std::size_t> starts;
  };
  // Two traces. At 8.5 "ab hello" fills eight characters and the space after it is the ninth, so
  // "hello" moves down whole: lines start at 0, 3 and 9. The separators U+2028 and U+2029 take
  // three bytes each and \r and \v one, so the mandatory breaks give 3+3=6, 6+3+3=12, 12+5+1=18
  // and 18+4+1=23.
  std::vector<Case> cases {
      {"between two words", "hello world", 8.5f, std::nullopt, std::nullopt, {0, 6}},
      {"overflow at the space after a word moves the word", "ab hello world", 8.5f, std::nullopt, std::nullopt,
       {0, 3, 9}},
      {"a long word breaks at its last character", "abcdefghij", 4.5f, OverflowWrap::WrapNormal, std::nullopt,
       {0, 9}},
      {"break-word breaks inside the word", "abcdefghij", 4.5f, OverflowWrap::WrapBreakWord, std::nullopt,
       {0, 4, 8}},
      {"anywhere breaks inside the word", "abcdefghij", 4.5f, OverflowWrap::WrapAnywhere, std::nullopt, {0, 4, 8}},
      {"a clamp of one keeps one line", "ab hello world", 2.5f, std::nullopt, 1, {0}},
      {"a clamp of two keeps two lines", "abcdefghij", 2.5f, OverflowWrap::WrapAnywhere, 2, {0, 2}},
      // By the line breaking rules:
      // "see https://" | "example.com/docs/" | "page-two now"
      {"a URL breaks after a slash or hyphen", "see https://example.com/docs/page-two now", 20.5f, std::nullopt,
       std::nullopt, {0, 12, 29}},
      {"punctuation stays with its word", "foo(bar) baz!", 12.5f, std::nullopt, std::nullopt, {0, 9}},
      // "hyphen" + soft hyphen | "ation " | "words"; the soft hyphen takes no room.
      {"after a soft hyphen", "hyphen\u00ADation words", 9.5f, std::nullopt, std::nullopt, {0, 8, 14}},
      {"mandatory breaks whatever the width", "one\u2028two\u2029three\rfour\vfive", 100, std::nullopt,
       std::nullopt, {0, 6, 12, 18, 23}},
      {"a mandatory break also in break-word mode", "ab\u2028cd", 100, OverflowWrap::WrapBreakWord, std::nullopt,
       {0, 5}},
      {"a width below one character keeps one per line", "abc", 0.5f, OverflowWrap::WrapAnywhere, std::nullopt,
       {0, 1, 2}},
      {"anywhere cuts a URL between any two characters", "a://b", 2.5f, OverflowWrap::WrapAnywhere, std::nullopt,
       {0, 2, 4}},
  };
  for (const auto& c : cases) {
    LineBoxState state = build(c.text, c.width_in_chars * advance, c.clamp, c.mode);
    EXPECT_EQ(starts(state), c.starts) << c.name;
    // Holds under a clamp as well: the last line allowed takes the rest of the text, so with a
    // clamp of one the single line covers all 14 bytes of "ab hello world".
    EXPECT_EQ(state.segments.back().utf8_ix + state.segments.back().len, c.text.size()) << c.name;
    float height = 0;
    for (const auto& segment : state.segments) {
      // A line takes at least one character even when none fits, as at a width of 0.5; an empty
      // line would mean that wrapping made no progress.
      EXPECT_GT(segment.len, 0u) << c.name;
      EXPECT_FLOAT_EQ(segment.height, 20) << c.name;
      height += segment.height;
    }
    EXPECT_FLOAT_EQ(state.size.height.value, height) << c.name;
  }
}

TEST_F(LineBoxStateTest, TheWidestUnbreakablePieceIsTheLongestWordWithoutItsSpace) {
  // The hyphen is a place to break, so "one-two three" has the pieces "one-", "two" and "three"
  // and the answer is 5, not the 7 of "one-two". Spaces after a word do not count, however many
  // follow, and where any break is allowed the widest piece is one character.
  const struct {
    std::string_view text;
    std::optional<OverflowWrap> mode;
    float chars;
  } cases[] = {{"ab abcdefg abcd", std::nullopt, 7},
               {"ab abcdefg abcd", OverflowWrap::WrapNormal, 7},
               {"abcdefg    ab", std::nullopt, 7},
               {"one-two three", std::nullopt, 5},
               {"abcdefg", OverflowWrap::WrapAnywhere, 1},
               {"", std::nullopt, 0}};
  for (const auto& c : cases) {
    // Built without a wrap width, since the measure is taken from the shaped line and the text,
    // not from the segments.
    LineBoxState state = build(c.text, std::nullopt, std::nullopt, c.mode);
    EXPECT_FLOAT_EQ(loom::text::widest_unbreakable(state.line, c.text, c.mode), c.chars * advance) << c.text;
  }
}

TEST_F(LineBoxStateTest, TheFirstVisualLineKeepsItsTrailingSpace) {
  LineBoxState state = build("hello world", 8.5f * advance);
  ASSERT_EQ(state.segments.size(), 2u);
  EXPECT_EQ(state.segments[0].len, 6u);
  EXPECT_NEAR(state.segments[0].width, 6 * advance, 0.01);
  // Positions run along the unwrapped line, so the second line starts where the first one's six
  // characters, space included, end.
  EXPECT_NEAR(state.segments[1].position_x_in_line, 6 * advance, 0.01);
  // A paragraph that wraps reports the wrap width as its own, not the six advances of its widest
  // line; one that fits reports the width of its text.
  EXPECT_NEAR(state.size.width.value, 8.5f * advance, 0.01);
}

TEST_F(LineBoxStateTest, InlineElementsTakeRoomInTheLine) {
  using loom::geometry::Pixels;
  struct Case {
    const char* name;
    std::size_t at;
    std::vector<std::string> kinds;  // item kinds in order: "run" or "element"
    float element_x_in_chars;
  };
  std::vector<Case> cases {
      {"at byte 0 the element comes first", 0, {"element", "run"}, 0},
      {"inside a run it splits the run", 2, {"run", "element", "run"}, 2},
      {"at the end it is appended", 4, {"run", "element"}, 4},
  };
  for (const auto& c : cases) {
    // The origin is left empty here; the placed bounds are read from the state that the build
    // returns.
    loom::text::SpanElementLayouts elements {{c.at, {{}, {Pixels(30), Pixels(40)}}}};
    LineLayoutRun r = run("abcd");
    LineBoxState state = loom::text::build_line_box_state(*platform, "abcd", {&r, 1}, &elements, 1000.0f,
                                                          std::nullopt, std::nullopt);
    std::vector<std::string> kinds;
    for (std::size_t i = 0; i < state.line.items.size(); ++i) {
      const auto* glyphs = std::get_if<loom::text::GlyphRun>(&state.line.items[i]);
      kinds.push_back(glyphs ? "run" : "element");
      if (glyphs) {
        // Splitting a run adds items, so each run must carry its place in the new list: with the
        // element at byte 2 the second half is item 2, not 1.
        EXPECT_EQ(glyphs->index, i) << c.name;
        for (const auto& glyph : glyphs->glyphs) {
          // Glyphs from the element's byte onwards move right by its 30 pixels: at byte 2, "b"
          // stays at one advance and "c" goes to two advances plus 30.
          float expected = glyph.utf8_ix * advance + (glyph.utf8_ix >= c.at ? 30 : 0);
          EXPECT_NEAR(glyph.position.x.value, expected, 0.01) << c.name << " glyph " << glyph.utf8_ix;
        }
      }
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
    EXPECT_NEAR(state.line.size.width.value, 4 * advance + 30, 0.01) << c.name;
    // The element's height of 40 wins over the text's line height of 20, both for the whole line
    // and for its visual line.
    EXPECT_EQ(state.line.size.height, Pixels(40)) << c.name;
    ASSERT_TRUE(state.span_element_layouts) << c.name;
    ASSERT_EQ(state.span_element_layouts->size(), 1u) << c.name;
    EXPECT_NEAR(state.span_element_layouts->front().bounds.origin.x.value, c.element_x_in_chars * advance, 0.01)
        << c.name;
    EXPECT_FLOAT_EQ(state.segments.front().height, 40) << c.name;
  }
}

TEST_F(LineBoxStateTest, AnElementOnTheSecondVisualLineIsPlacedBelowTheFirst) {
  using loom::geometry::Pixels;
  // Byte 9 falls in the second line, which starts at byte 6, so the element's x is 9-6=3 advances
  // from that line's start. Its y is the height of the line above.
  loom::text::SpanElementLayouts elements {{9, {{}, {Pixels(10), Pixels(10)}}}};
  LineLayoutRun r = run("hello world");
  LineBoxState state = loom::text::build_line_box_state(*platform, "hello world", {&r, 1}, &elements,
                                                        8.5f * advance, std::nullopt, std::nullopt);
  ASSERT_EQ(state.segments.size(), 2u);
  ASSERT_TRUE(state.span_element_layouts);
  const auto& placed = state.span_element_layouts->front().bounds;
  EXPECT_NEAR(placed.origin.x.value, 3 * advance, 0.01);  // after "wor"
  EXPECT_EQ(placed.origin.y, Pixels(20));
}

TEST_F(LineBoxStateTest, AClampStopsAtAMandatoryBreak) {
  LineBoxState state = build("one\u2028two\u2028three", 100 * advance, 2);
  EXPECT_EQ(starts(state), (std::vector<std::size_t> {0, 6}));
  // The second separator no longer breaks: the last line keeps it and all that follows, 3+3+5=11
  // bytes.
  EXPECT_EQ(state.segments.back().len, std::string_view("two\u2028three").size());
}

TEST_F(LineBoxStateTest, EmojiSequencesAreNeverCut) {
  auto emoji = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view("Noto Color Emoji"))});
  ASSERT_TRUE(emoji) << emoji.error().display_chain();
  // A family (one glyph), a thumb with a skin tone, a flag, and a dog and a
  // cat joined into one cluster that the font draws as two glyphs.
  std::string text = "\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA"
                     "\U0001F436\u200D\U0001F431";
  LineLayoutRun r {text.size(), *emoji, 16, 20};
  // Confirms that the font gives the sequence some width before the wrapping is judged.
  ASSERT_GT(platform->layout_line(text, {&r, 1}).size.width.value, 0);
  for (auto mode : {OverflowWrap::WrapNormal, OverflowWrap::WrapBreakWord, OverflowWrap::WrapAnywhere}) {
    // One pixel is narrower than any cluster, so each mode has to break wherever it may.
    LineBoxState state = loom::text::build_line_box_state(*platform, text, {&r, 1}, nullptr, 1.0f, std::nullopt, mode);
    // The family is three four-byte emoji and two three-byte joiners, 18 bytes; the thumb and the
    // flag are 8 each, giving 26 and 34. No line starts between the dog and the cat.
    EXPECT_EQ(starts(state), (std::vector<std::size_t> {0, 18, 26, 34})) << static_cast<int>(mode);
  }
}

// HarfBuzz gives right-to-left runs in visual order, so their bytes fall
// from left to right; the lines must still tile the text in order.
TEST(LineBoxStateRtl, RightToLeftTextIsNeverCutOutOfTextOrder) {
  test_fonts::PinnedFonts fonts;
  auto platform = fonts.make_text_system();
  auto id = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view("DejaVu Sans"))});
  ASSERT_TRUE(id) << id.error().display_chain();
  // One text opens right-to-left and the other left-to-right, so the visual order of bytes is
  // reversed both at the start of the line and in its middle.
  for (std::string text : {"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05e9\u05dc\u05d5\u05dd def",
                           "abc \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd def"}) {
    LineLayoutRun r {text.size(), *id, 16, 20};
    for (auto mode : {OverflowWrap::WrapNormal, OverflowWrap::WrapBreakWord, OverflowWrap::WrapAnywhere}) {
      LineBoxState state = loom::text::build_line_box_state(*platform, text, {&r, 1}, nullptr, 40.0f, std::nullopt, mode);
      // The end of the lines seen so far. Each line must start exactly there, which rules out
      // gaps, overlaps and lines out of order.
      std::size_t at = 0;
      for (const auto& segment : state.segments) {
        EXPECT_EQ(segment.utf8_ix, at) << text;
        EXPECT_GT(segment.len, 0u) << text;
        at += segment.len;
      }
      EXPECT_EQ(at, text.size()) << text;
    }
  }
}

// IBM Plex Sans JP: ideographs and Japanese punctuation are one em wide.
TEST(LineBoxStateCjk, IdeographsBreakAnywhereButNotBeforeClosingPunctuation) {
  test_fonts::PinnedFonts fonts;
  // Copied before the text system is made, so the face is already in the folder when it is looked
  // up by name.
  std::filesystem::copy_file(
      test_fonts::plex_folder("IBM-Plex-Sans-JP") / "hinted/IBMPlexSansJP-Regular.woff",
      fonts.install_folder() / "IBMPlexSansJP-Regular.woff");
  auto platform = fonts.make_text_system();
  auto id = platform->font_id(loom::text::Font {.family = xstd::SharedString(std::string_view("IBM Plex Sans JP"))});
  ASSERT_TRUE(id) << id.error().display_chain();
  auto state_for = [&](std::string_view text, float width_in_em) {
    LineLayoutRun r {text.size(), *id, 16, 20};
    // An em is 16 pixels at this font size, and the extra half pixel absorbs rounding: two em give
    // 32.5, room for two ideographs and not three.
    return loom::text::build_line_box_state(*platform, text, {&r, 1}, nullptr, width_in_em * 16 + 0.5f,
                                            std::nullopt, std::nullopt);
  };
  struct Case {
    const char* name;
    std::string_view text;
    float width_in_em;
    std::vector<std::size_t> starts;  // three bytes a character
  };
  std::vector<Case> cases {
      {"between ideographs", "日本語文章", 2, {0, 6, 12}},
      // 日本語。 at three em: 。 cannot start a line, so 語 goes down with it.
      {"a full stop stays with the ideograph before it", "日本語。", 3, {0, 6}},
      // 「引用」: 「 cannot end a line, 」 cannot start one.
      {"brackets stay with their contents", "あ「引用」", 2, {0, 3, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(segment_starts(state_for(c.text, c.width_in_em)), c.starts) << c.name;
}

class LineCacheTest : public LineBoxStateTest {
 protected:
  // Only the text varies between calls; the run's style, the wrap width and the other arguments
  // stay fixed, so equal texts must find the same entry.
  std::shared_ptr<const LineBoxState> get(std::string_view text) {
    LineLayoutRun r = run(text);
    return cache.line_box_state(xstd::SharedString(text), {&r, 1}, nullptr, 100.0f, std::nullopt, std::nullopt);
  }
  // Built from the platform of the base class, which exists by then. The base SetUp lays out
  // without the cache, so each test starts with it empty.
  LineBoxStateCache cache {platform};
};

TEST_F(LineCacheTest, AParagraphIsLaidOutOnceWhileUsedInConsecutiveFrames) {
  // Keeping this pointer also keeps the state alive, so its address cannot be given to a new
  // layout and equal pointers do mean a hit.
  auto first = get("hello world");
  EXPECT_EQ(get("hello world"), first);
  EXPECT_EQ(platform->layout_line_calls, 1);
  cache.finish_frame();
  EXPECT_EQ(get("hello world"), first);  // moved from the previous frame
  EXPECT_EQ(platform->layout_line_calls, 1);
  cache.finish_frame();
  cache.finish_frame();  // a frame without it
  get("hello world");
  EXPECT_EQ(platform->layout_line_calls, 2);
}

TEST_F(LineCacheTest, TheKeyTellsWrapWidthsApart) {
  LineLayoutRun r = run("hello world");
  xstd::SharedString text(std::string_view("hello world"));
  // Both are asked for in one frame and differ in the wrap width alone. The two layout_line calls
  // counted below show that the widths do not share a shaped line either.
  auto narrow = cache.line_box_state(text, {&r, 1}, nullptr, 50.0f, std::nullopt, std::nullopt);
  auto wide = cache.line_box_state(text, {&r, 1}, nullptr, 500.0f, std::nullopt, std::nullopt);
  EXPECT_NE(narrow, wide);
  EXPECT_EQ(platform->layout_line_calls, 2);
}

TEST_F(LineCacheTest, ReusedLayoutsAreCarriedIntoTheFrame) {
  get("one");
  // Marks a position among the layouts this frame has used. From here to the second mark lie "two"
  // and "three", while "one" stays outside.
  std::size_t start = cache.layout_index();
  get("two");
  get("three");
  std::size_t end = cache.layout_index();
  EXPECT_EQ(end - start, 2u);
  cache.finish_frame();
  // The marks were taken in the frame just finished, so they are valid only now, as a range of the
  // previous frame. Carrying the range counts as use without asking for the texts again.
  cache.reuse_layouts(start, end);
  EXPECT_EQ(cache.layout_index(), 2u);
  cache.finish_frame();
  get("two");
  get("three");
  get("one");  // not carried: dropped after a frame unused
  // Three layouts from the first frame and one more for "one"; the two carried over are found
  // again.
  EXPECT_EQ(platform->layout_line_calls, 4);
}

// Long paragraphs of one length that differ by a byte anywhere, near their
// ends or far from them, each get their own layout.
TEST_F(LineCacheTest, LongParagraphsThatDifferByOneByteAreLaidOutApart) {
  // The loop ends at exactly 100,000 bytes: 10,000 words of nine letters, each with a space after
  // it.
  std::string base;
  while (base.size() < 100'000) base += "aaaaaaaaa ";
  const auto first = get(base);
  for (const std::size_t at : {3u, 30'001u, 50'400u, 99'985u}) {
    // Two words become one, a line longer than the width.
    std::string text = base;
    // The space found becomes a letter and the length stays the same: from 3 it is byte 9, and two
    // words of nine letters join into one of 19. The text ends in a space, so the search finds one
    // even from 99,985.
    text[text.find(' ', at)] = 'b';
    const auto state = get(text);
    ASSERT_NE(state, first) << at;
    // An empty cache has nothing to mistake for this text, so its layout is the reference for the
    // one from the shared cache.
    LineBoxStateCache fresh {platform};
    LineLayoutRun r = run(text);
    const auto alone = fresh.line_box_state(xstd::SharedString(text), {&r, 1}, nullptr, 100.0f, std::nullopt,
                                            std::nullopt);
    EXPECT_EQ(segment_starts(*state), segment_starts(*alone)) << at;
    EXPECT_NE(segment_starts(*state), segment_starts(*first)) << at;
  }
  // No frame has ended since the first lookup, so the base text must still give its own state
  // after four near copies of it.
  EXPECT_EQ(get(base), first);
}

TEST_F(LineCacheTest, AReuseRangeBeyondThePreviousFrameStops) {
  get("one");
  cache.finish_frame();
  // The finished frame holds one layout, so an end of 2 lies past it; the next check has its end
  // before its start. A death test runs its statement in a child process, which leaves this cache
  // unchanged for the second one.
  EXPECT_DEATH(cache.reuse_layouts(0, 2), "line layout range out of bounds");
  EXPECT_DEATH(cache.reuse_layouts(1, 0), "line layout range out of bounds");
}

}  // namespace
}  // namespace loom_linux::text

