/*
 * Checks how a rich text layout translates between source bytes, displayed bytes and window
 * points. Markdown is converted to a shared markup list, from which a layout can be made directly
 * for the index mappings. Hit tests first draw the text in a window, since positions, links and
 * selection segments need the blocks and line boxes that drawing fills in. Other tests build a
 * layout from an earlier one and require the same text ranges as a layout made from nothing.
 */
#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"

#include <gtest/gtest.h>

#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "rich_text_window.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;
using rt::xelement::RichTextLayout;
using loom::geometry::px;

rt::RichTextMarkups convert(std::string_view source) {
  return std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(source));
}

// With no blocks and no links the layout can still map indices, because that takes only the text
// ranges found in the markup.
RichTextLayout unlaid(std::string_view source) { return RichTextLayout(convert(source), {}, {}); }

// ---- Mappings (no layout needed)

struct MapCase {
  const char* name;
  std::string_view source;
  // The table decides the direction: from is a displayed index and expected a source index in the
  // first test, the other way round in the second.
  std::size_t from;
  bool clamp;
  std::size_t expected;
};

// "Hello **world**!\n\nNext": texts (0, 0)..(6, 6), (8, 6)..(13, 11),
// (15, 11)..(16, 12), then the paragraph's separator, (18, 13)..(22, 17).
// "a\n\n---\n\nb": (0, 0)..(1, 1), two separators, (8, 3)..(9, 4).
constexpr std::string_view kEmphasis = "Hello **world**!\n\nNext";
constexpr std::string_view kRule = "a\n\n---\n\nb";

TEST(RichTextLayoutMapping, RichTextToSource) {
  // Inside a text the offset from its start carries over: displayed 9 lies in (8, 6)..(13, 11),
  // giving 8 + (9 - 6) = 11. The flag matters only between texts: in kRule, displayed 2 lies
  // between the text ending at 1 and the one starting at 3, so it resolves forward to source 8 or,
  // clamped, back to source 1.
  const MapCase cases[] = {
      {"start", kEmphasis, 0, false, 0},
      {"inside the first text", kEmphasis, 3, true, 3},
      {"a text's start wins over the end before it", kEmphasis, 6, false, 8},
      {"inside the strong text", kEmphasis, 9, false, 11},
      {"end of the paragraph's last text", kEmphasis, 12, true, 16},
      {"next paragraph", kEmphasis, 13, true, 18},
      {"past the last text, clamped", kEmphasis, 40, true, 22},
      {"past the last text, unclamped: still the end", kEmphasis, 40, false, 22},
      {"gap, clamp off: next text's start", kRule, 2, false, 8},
      {"gap, clamp on: previous text's end", kRule, 2, true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unlaid(c.source).utf8_ix_for_rich_text_utf8_ix(c.from, c.clamp), c.expected) << c.name;
  }
  // The unclamped form keeps counting from the text before the index, even past its end: 0 + (2 -
  // 0) = 2 here, and 18 + (40 - 13) = 45 below, beyond the source's 22 bytes.
  EXPECT_EQ(unlaid(kRule).unclamped_utf8_ix_for_rich_text_utf8_ix(2), 2u);
  EXPECT_EQ(unlaid(kEmphasis).unclamped_utf8_ix_for_rich_text_utf8_ix(40), 45u);
}

TEST(RichTextLayoutMapping, SourceToRichText) {
  // Markers take source bytes but no displayed ones, so source 7, between the asterisks, gives 6
  // with either flag. Between paragraphs the separator takes one displayed byte, so source 17
  // gives 12, the end before it, or 13, the start after it.
  const MapCase cases[] = {
      {"inside a text", kEmphasis, 3, false, 3},
      {"the markers before world", kEmphasis, 7, true, 6},
      {"the markers before world, clamp off", kEmphasis, 7, false, 6},
      {"inside world", kEmphasis, 10, true, 8},
      {"between paragraphs, clamped", kEmphasis, 17, true, 12},
      {"between paragraphs, clamp off", kEmphasis, 17, false, 13},
      {"the rule, clamp off", kRule, 4, false, 3},
      {"the rule, clamped", kRule, 4, true, 1},
      {"past the end", kEmphasis, 100, false, 17},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unlaid(c.source).rich_text_utf8_ix_for_utf8_ix(c.from, c.clamp), c.expected) << c.name;
  }
}

TEST(RichTextLayoutMapping, WithoutTextEverythingIsZeroAndNothing) {
  RichTextLayout empty = unlaid("");
  // There is no first or last text to fall back on here, so even an index of 5 has to come out as
  // 0.
  EXPECT_EQ(empty.utf8_ix_for_rich_text_utf8_ix(5, false), 0u);
  EXPECT_EQ(empty.rich_text_utf8_ix_for_utf8_ix(5, true), 0u);
  EXPECT_EQ(empty.rich_text_utf8_ix_for_position({px(10), px(10)}), 0u);
  EXPECT_FALSE(empty.position_for_rich_text_utf8_ix(0).has_value());
  EXPECT_FALSE(empty.span_link_at({px(0), px(0)}).has_value());
  EXPECT_TRUE(empty.selection_segments(std::pair(0, 3), {}, {}, 10).empty());
}

TEST(RichTextLayoutMapping, EmbeddedHtmlTextIsKeptInTheMarkupButOutOfTheSearches) {
  // Embedded HTML text comes at (0, 0); the searches need sorted ranges.
  std::vector<rt::RichTextMarkup> items {
      rt::Text {{{4, 0}, {9, 5}}},
      rt::Text {},
      rt::Text {{{12, 6}, {15, 9}}},
  };
  RichTextLayout layout(std::make_shared<const std::vector<rt::RichTextMarkup>>(std::move(items)), {}, {});
  EXPECT_EQ(layout.rich_text_markups().size(), 3u);
  // The middle item, whose range is (0, 0)..(0, 0), would break the ascending order a binary
  // search relies on. The ranges therefore have their own list, and text_markup_ixs leads from
  // each back to its place in the markup: 0 and 2, skipping 1.
  ASSERT_EQ(layout.text_text_rich_ranges().size(), 2u);
  EXPECT_EQ(layout.text_markup_ixs(), (std::vector<std::size_t> {0, 2}));
  // Found in the second kept range: 12 + (7 - 6) = 13. The way back below uses the first: 0 + (5 -
  // 4) = 1.
  EXPECT_EQ(layout.utf8_ix_for_rich_text_utf8_ix(7, true), 13u);
  EXPECT_EQ(layout.rich_text_utf8_ix_for_utf8_ix(5, true), 1u);
}

// A streamed reply makes a layout each frame, taking the texts of the
// items that stayed from the one before: the last one holds them with no
// room to spare, and the same ranges as one made afresh.
TEST(RichTextLayoutMapping, ALayoutGrownFromTheLastHoldsItsRangesWithoutSpareRoom) {
  std::string text;
  std::optional<RichTextLayout> last;
  for (int frame = 0; frame < 40; ++frame) {
    for (int paragraph = 0; paragraph < 25; ++paragraph) text += "Some **words** of the reply.\n\n";
    rt::RichTextMarkups markups = convert(text);
    // Text is only appended, so the leading items stay as they were; the last three are left out
    // of the shared count and found again. The first frame has no earlier layout and shares
    // nothing.
    const std::size_t same = last ? last->rich_text_markups().size() - 3 : 0;
    RichTextLayout next(markups, {}, {}, last ? &*last : nullptr, same);
    // The earlier layout is overwritten right after serving as the source, so the new one has to
    // stand without it.
    last = std::move(next);
    // Capacity equal to size in each frame shows that growing step by step leaves no slack behind,
    // which comparing the contents at the end could not show.
    ASSERT_EQ(last->text_markup_ixs().capacity(), last->text_markup_ixs().size()) << frame;
  }
  const RichTextLayout afresh = unlaid(text);
  EXPECT_EQ(last->text_text_rich_ranges(), afresh.text_text_rich_ranges());
  EXPECT_EQ(last->text_markup_ixs(), afresh.text_markup_ixs());
  EXPECT_EQ(afresh.text_markup_ixs().capacity(), afresh.text_markup_ixs().size());
}

// ---- Hit tests over laid-out blocks

class RichTextHitTest : public ::testing::Test {
 protected:
  // Lays `source` out in a column `width` wide at the window's corner.
  RichTextLayout lay_out(std::string_view source, float width = 400) {
    auto markups = convert(source);
    // Shared pointers let the draw callback hand its results out while owning what it writes to,
    // however long the window keeps it. The source view is copied into a string for the same
    // reason.
    auto blocks = std::make_shared<std::vector<rt::xelement::RichTextSpanLayout>>();
    auto links = std::make_shared<std::vector<rt::SpanLink>>();
    std::string text(source);
    window.draw([=](loom::window::Window&, loom::app::App&) {
      rt::RichTextBuilders builders;
      auto built = rt::xelement::build_rich_text(*markups, text, builders, {});
      *blocks = built.blocks;
      *links = built.links;
      return column(width, std::move(built.root));
    });
    // Made only after the draw: the callback fills blocks and links, and the span layouts get
    // their bounds and line boxes from drawing.
    return RichTextLayout(markups, *blocks, *links);
  }
  // The box index picks a line made by a hard break; lines made by wrapping are segments inside
  // one box. A block or box that does not exist throws through at().
  static const loom::text::LineBox& line(const RichTextLayout& layout, std::size_t block, std::size_t box = 0) {
    return layout.rich_text_span_layouts().at(block).span_layout->line_boxes.at(box);
  }
  static loom::geometry::Bounds<loom::geometry::Pixels> bounds(const RichTextLayout& layout, std::size_t block) {
    return layout.rich_text_span_layouts().at(block).span_layout->bounds;
  }
  // The window point just right of the glyph at `ix` of a block's first line.
  static loom::geometry::Point<loom::geometry::Pixels> glyph(const RichTextLayout& layout, std::size_t block,
                                                             std::size_t ix) {
    // The index counts from the block's own start, not from the start of the whole text. One pixel
    // right and five down puts the point inside the glyph instead of on an edge shared with its
    // neighbour.
    const auto b = bounds(layout, block);
    const float x = line(layout, block).state->line.x_for_utf8_ix(ix).value;
    return {px(b.origin.x.value + x + 1), px(b.origin.y.value + 5)};
  }

  RichTextWindow window;
};

TEST_F(RichTextHitTest, EveryGlyphOfEveryBlockHitsItsOwnIndexAndMapsBackToItsSource) {
  constexpr std::string_view source = "Hello world\n\nSecond *para* here";
  RichTextLayout layout = lay_out(source);
  ASSERT_EQ(layout.rich_text_span_layouts().size(), 2u);
  EXPECT_EQ(bounds(layout, 0).size.height.value, 26.0f);
  EXPECT_EQ(bounds(layout, 1).origin.y.value, 26.0f);
  for (std::size_t block = 0; block < 2; ++block) {
    const auto range = layout.rich_text_span_layouts()[block].rich_text_range;
    // The first block covers 0 to 11 and the second starts at 12, after the separator, so local
    // indices are shifted by the range's start before comparing.
    const std::size_t len = range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix;
    for (std::size_t i = 0; i < len; ++i) {
      const std::size_t rich = layout.rich_text_utf8_ix_for_position(glyph(layout, block, i));
      ASSERT_EQ(rich, range.start.rich_text_utf8_ix + i) << "block " << block << " glyph " << i;
      auto position = layout.position_for_rich_text_utf8_ix(rich);
      ASSERT_TRUE(position);
      // A position is the glyph's left edge, so the pixel that the helper added is taken off
      // again.
      EXPECT_EQ(position->position.x.value, glyph(layout, block, i).x.value - 1);
      EXPECT_EQ(position->height, 26.0f);
    }
  }
  // The "p" of "para" is source byte 21, after the emphasis marker.
  const std::size_t para = layout.rich_text_utf8_ix_for_position(glyph(layout, 1, 7));
  // Local index 7 in the second block is displayed 19. In the source, 13 bytes precede "Second ",
  // which takes 7 more, and the asterisk sits at 20, hence 21.
  EXPECT_EQ(layout.utf8_ix_for_rich_text_utf8_ix(para, true), 21u);
  EXPECT_EQ(std::string_view(source).substr(21, 4), "para");
}

TEST_F(RichTextHitTest, PointsOutsideTheTextResolveToTheNearestEnd) {
  // The column is 400 wide, so x = 390 is still inside the first block though right of its text,
  // while x = 450 is outside both blocks. The two cases below resolve differently for that reason.
  RichTextLayout layout = lay_out("Hello world\n\nSecond");
  const auto second = layout.rich_text_span_layouts()[1].rich_text_range;
  // Above the first block: its start.
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({px(50), px(-20)}), 0u);
  // Below every block: the end of the last line.
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({px(5), px(500)}), second.end.rich_text_utf8_ix);
  // Right of the first line but within its height: that line's end.
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({px(390), px(10)}), 11u);
  // Right of every block: the blocks are passed, the last answers from its start.
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({px(450), px(10)}), second.start.rich_text_utf8_ix);
  // Exactly on the first line's bottom edge: still that line.
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({glyph(layout, 0, 4).x, px(26)}), 4u);
}

TEST_F(RichTextHitTest, AnIndexAtABlocksEndBelongsToThatBlock) {
  RichTextLayout layout = lay_out("Hello\n\nWorld");
  // The separator lies between 5 and 6: index 5 is the end of "Hello", at the full width of its
  // line, and 6 is the start of "World", one line down at x = 0.
  auto end = layout.position_for_rich_text_utf8_ix(5);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->position.y.value, 0.0f);
  EXPECT_EQ(end->position.x.value, line(layout, 0).state->size.width.value);
  auto next = layout.position_for_rich_text_utf8_ix(6);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->position.y.value, 26.0f);
  EXPECT_EQ(next->position.x.value, 0.0f);
}

TEST_F(RichTextHitTest, HardBreaksSplitABlockIntoLineBoxesOneByteApart) {
  RichTextLayout layout = lay_out("one  \ntwo");
  ASSERT_EQ(layout.rich_text_span_layouts().size(), 1u);
  ASSERT_EQ(layout.rich_text_span_layouts()[0].span_layout->line_boxes.size(), 2u);
  // "two" starts at rich index 4, one byte after "one".
  const auto b = bounds(layout, 0);
  // Local index 1 in the second box is the "w" of "two". The box starts at displayed 4, so the hit
  // must give 5; in the source "two" starts at 6, after two spaces and a line feed, so the same
  // glyph is byte 7.
  const float x = line(layout, 0, 1).state->line.x_for_utf8_ix(1).value;
  EXPECT_EQ(layout.rich_text_utf8_ix_for_position({px(x + 1), px(b.origin.y.value + 26 + 5)}), 5u);
  EXPECT_EQ(layout.utf8_ix_for_rich_text_utf8_ix(5, true), 7u);
  auto position = layout.position_for_rich_text_utf8_ix(4);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->position.y.value, 26.0f);
}

TEST_F(RichTextHitTest, LinksAreFoundUnderTheirGlyphsAndOnTheBlocksEdges) {
  RichTextLayout layout = lay_out("See https://example.com/a now");
  ASSERT_EQ(layout.span_links().size(), 1u);
  auto link = layout.span_link_at(glyph(layout, 0, 8));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->url.view(), "https://example.com/a");
  // "See " takes 4 bytes and the URL 21, so the range ends at 25. Glyph 27 below is the "o" of
  // "now", past the link.
  EXPECT_EQ(link->utf8_range, (rt::Utf8Range {4, 25}));
  EXPECT_FALSE(layout.span_link_at(glyph(layout, 0, 1)).has_value());
  EXPECT_FALSE(layout.span_link_at(glyph(layout, 0, 27)).has_value());
  // The block's bottom edge counts as inside.
  EXPECT_TRUE(layout.span_link_at({glyph(layout, 0, 8).x, px(26)}).has_value());
  EXPECT_FALSE(layout.span_link_at({glyph(layout, 0, 8).x, px(26.5f)}).has_value());
}

TEST_F(RichTextHitTest, SelectionSegmentsCoverTheLinesBetweenBothEnds) {
  // Wrapped into several visual lines of one line box.
  RichTextLayout layout = lay_out("alpha beta gamma delta epsilon zeta eta theta iota kappa\n\nlast", 120);
  const auto& segments = line(layout, 0).state->segments;
  // The checks below read segments[2], so the text has to wrap into at least three lines at this
  // width.
  ASSERT_GE(segments.size(), 3u);
  const float h = segments[0].height;
  auto at = [&](std::size_t ix) { return layout.position_for_rich_text_utf8_ix(ix).value(); };
  // The first block starts at displayed 0, so a segment's local index can serve directly as an
  // index into the whole text.
  const std::size_t second_line = segments[1].utf8_ix, third_line = segments[2].utf8_ix;

  // From inside the first line to inside the third: three whole segments.
  auto start = at(2), end = at(third_line + 2);
  // The caller passes the index range together with the window positions of both ends and the line
  // height; the three have to describe the same selection.
  auto many = layout.selection_segments(std::pair(std::size_t {2}, third_line + 2), start.position, end.position, h);
  ASSERT_EQ(many.size(), 3u);
  EXPECT_EQ(many[0].y, 0.0f);
  EXPECT_EQ(many[1].y, h);
  EXPECT_EQ(many[2].y, 2 * h);
  EXPECT_EQ(many[1].segment.width, segments[1].width);

  // Within one line: only that line.
  auto a = at(second_line + 1), b = at(second_line + 3);
  auto one = layout.selection_segments(std::pair(second_line + 1, second_line + 3), a.position, b.position, h);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].y, h);

  // In the last block only: the first block is skipped.
  const auto last = layout.rich_text_span_layouts()[1].rich_text_range;
  auto c = at(last.start.rich_text_utf8_ix), d = at(last.end.rich_text_utf8_ix);
  auto tail = layout.selection_segments(std::pair(last.start.rich_text_utf8_ix, last.end.rich_text_utf8_ix),
                                        c.position, d.position, h);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].y, bounds(layout, 1).origin.y.value);
}

// A layout of a grown markup takes the text ranges of the leading items
// both share from the earlier layout and finds the rest: the same ranges as
// a layout made from scratch, however many items are shared.
TEST(RichTextLayoutTest, TextRangesOfASharedPrefixAreTakenOverExactly) {
  const std::string before = "# Head\n\nSome *text* and `code`\n\n```py\nx\n```\n\n<span>html</span> end";
  // Appending to the last paragraph lengthens the range printed in its opening tag, so the common
  // prefix ends there at the latest.
  const std::string after = before + " grows\n\n- a list\n- of two";
  auto old_markups = std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(before));
  auto new_markups = std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(after));
  const RichTextLayout earlier(old_markups, {}, {});
  const RichTextLayout fresh(new_markups, {}, {});
  std::size_t shared = 0;
  while (shared < old_markups->size() && shared < new_markups->size() &&
         rt::debug((*old_markups)[shared]) == rt::debug((*new_markups)[shared])) {
    ++shared;
  }
  // Guards the loop below against passing with hardly anything shared.
  ASSERT_GT(shared, 5u);
  // Tries each cut from nothing shared to the whole common prefix, so the take-over is also tested
  // where it stops between a tag and its text.
  for (std::size_t same = 0; same <= shared; ++same) {
    const RichTextLayout grown(new_markups, {}, {}, &earlier, same);
    EXPECT_EQ(grown.text_text_rich_ranges(), fresh.text_text_rich_ranges()) << same;
    EXPECT_EQ(grown.text_markup_ixs(), fresh.text_markup_ixs()) << same;
  }
  const RichTextLayout again(new_markups, {}, {}, &fresh, 0);
  // Compares addresses, not contents: a layout given the very same markup list shares the earlier
  // one's ranges instead of copying them, even with a shared count of 0.
  EXPECT_EQ(&again.text_markup_ixs(), &fresh.text_markup_ixs());
}

}  // namespace
}  // namespace headless::tests
