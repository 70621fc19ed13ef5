/*
 * Draws text spans through a test window and checks both the scene that was painted and the layout
 * cell the span filled. The fixture hands a `SpanLayout` to a span, draws one frame, then reads
 * line boxes, sizes and sprites back through the same cell. Caching is checked by counting calls
 * on the fake text platform and the fake atlas before and after a second draw. Caret tests feed
 * the finished line boxes to the cursor and hit-test functions, which need the width and alignment
 * the text was drawn with. The last tests exercise quarter-pixel rounding, the span builder and
 * painting out of order.
 */
#include "loom/text/span.h"

#include <gtest/gtest.h>

#include "loom/components/div.h"
#include "loom/text/line_box.h"
#include "loom/text/paint_glyph.h"
#include "loom/text/span_builder.h"
#include "text_window.h"

namespace loom_linux::text {
namespace {

using loom::element::AnyElement;
using loom::geometry::Pixels;
using loom::text::Span;
using loom::text::SpanLayout;
using loom::window::Window;
using loom::app::App;

// A column of the given width holding `child`.
AnyElement column(float width, AnyElement child) {
  // The fixed width is what a span inside wraps against; it is captured by value, so the style
  // callback doesn't depend on this call's stack.
  return loom::components::div()
      .style([=](loom::style::StyleRefinement& s) {
        s.size.width = loom::geometry::Length(Pixels(width));
      })
      .child(std::move(child))
      .into_element();
}

// A column of `width` with its own text style.
AnyElement styled_column(float width, loom::style::TextStyleRefinement text, AnyElement child) {
  // Same as `column`, but the text style sits on the column and reaches the span by inheritance,
  // since the span is given no style of its own.
  return loom::components::div()
      .style([=](loom::style::StyleRefinement& s) {
        s.size.width = loom::geometry::Length(Pixels(width));
        s.text = text;
      })
      .child(std::move(child))
      .into_element();
}

// gtest builds a new fixture for each test, so the window's caches and call counters start fresh
// and counts from one test never reach another.
class SpanTest : public ::testing::Test {
 protected:
  // Draws `text` in a column of `width` and returns its layout.
  SpanLayout draw_text(std::string_view text, float width, loom::style::TextStyleRefinement style = {}) {
    // Copies of the cell share one state: the closure hands its own copy to the span, and the
    // caller still reads the results through the one returned here.
    SpanLayout layout = loom::text::new_span_layout();
    xstd::SharedString shared {std::string(text)};
    window.draw([=](Window&, App&) {
      return styled_column(width, style, Span(shared).layout(layout).into_element());
    });
    return layout;
  }
  // Draws again with the same cell and text.
  void draw_text_again(const SpanLayout& layout) {
    // The text and the width of 300 have to match the first draw in
    // `AnUnchangedMeasurementIsReused`; a change to either would make a new layout legitimate and
    // the test meaningless.
    window.draw([=](Window&, App&) {
      return column(300, Span("reused text").layout(layout).into_element());
    });
  }
  test_fonts::TextWindow window;
};

TEST_F(SpanTest, APlainStringDrawsItsGlyphs) {
  const auto& scene = window.draw([](Window&, App&) { return loom::text::span("Hello"); });
  // One sprite for each letter, the two l's counted separately.
  EXPECT_EQ(scene.monochrome_sprites().size(), 5u);
  // Glyphs stand left to right on one baseline.
  const auto& sprites = scene.monochrome_sprites();
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    EXPECT_GT(sprites[i].bounds.origin.x.value, sprites[i - 1].bounds.origin.x.value);
  }
  EXPECT_FALSE(window.platform_window().atlas().inserts().empty());
}

// Three equal frames: the first fills the caches, the second must be served without asking, and
// the third follows the removal of a tile.
TEST_F(SpanTest, GlyphsPaintedAgainComeFromTheWindowsTilesUntilTheAtlasDropsOne) {
  auto& atlas = window.platform_window().atlas();
  // `auto` without a reference copies the sprites, so they can still be compared after later draws
  // have replaced the scene.
  const auto first = window.draw([](Window&, App&) { return loom::text::span("Hello"); }).monochrome_sprites();
  // Baselines are taken after the first frame, so the checks below count only what the later
  // frames add.
  const std::size_t asked = atlas.requests().size();
  const std::size_t built = atlas.inserts().size();
  const int bounds_asked = window.platform_text->raster_bounds_calls;
  const auto again = window.draw([](Window&, App&) { return loom::text::span("Hello"); }).monochrome_sprites();
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].tile, first[i].tile);
    EXPECT_EQ(again[i].bounds, first[i].bounds);
  }
  // Not even a lookup reaches the atlas or the raster bounds on the second frame; the window
  // answers from the tiles it remembers.
  EXPECT_EQ(atlas.requests().size(), asked);
  EXPECT_EQ(window.platform_text->raster_bounds_calls, bounds_asked);
  // A dropped tile: every glyph is asked of the atlas again, the dropped one built anew.
  atlas.remove(atlas.inserts().front().key);
  const auto after = window.draw([](Window&, App&) { return loom::text::span("Hello"); }).monochrome_sprites();
  EXPECT_EQ(after.size(), first.size());
  // The window can't tell which of its remembered tiles is gone, so it drops back to asking, and
  // the request count rises even for glyphs the atlas still has.
  EXPECT_GT(atlas.requests().size(), asked);
  // `inserts()` is a running log that keeps the entry of the removed tile, so rebuilding that one
  // tile gives `built + 1`, while the others are found and add nothing.
  EXPECT_EQ(atlas.inserts().size(), built + 1);
}

// A newline starts a new line box, and the boxes are stacked with no gap between them.
TEST_F(SpanTest, TwoParagraphsStackTheirBoxes) {
  SpanLayout layout = draw_text("ab\nab", 500);
  ASSERT_EQ(layout->line_boxes.size(), 2u);
  const float first = layout->line_boxes[0].state->size.height.value;
  const float second = layout->line_boxes[1].state->size.height.value;
  // Measured size and painted bounds must both equal the plain sum of the box heights, or content
  // below the text would overlap it or leave a gap.
  EXPECT_EQ(layout->measured_size.height.value, first + second);
  EXPECT_EQ(layout->bounds.size.height.value, first + second);
  const auto& sprites = window.platform_window().last_scene().monochrome_sprites();
  ASSERT_EQ(sprites.size(), 4u);
  // Sprites come in text order, so 0 and 2 are the two "a" glyphs. Comparing the same letter
  // cancels its own bitmap offset and leaves exactly the first paragraph's height.
  EXPECT_EQ(sprites[2].bounds.origin.y.value - sprites[0].bounds.origin.y.value, first);
  EXPECT_EQ(sprites[2].bounds.origin.x.value, sprites[0].bounds.origin.x.value);
}

// The same text and column twice, with only `white_space` changed, so the difference in segments
// comes from wrapping alone.
TEST_F(SpanTest, WrapsToTheColumnUnlessNowrap) {
  constexpr std::string_view text = "the quick brown fox jumps over the lazy dog";
  SpanLayout wrapped = draw_text(text, 80);
  // Soft wrapping adds segments inside a box, not boxes: text without a newline stays one box
  // however many lines it takes.
  ASSERT_EQ(wrapped->line_boxes.size(), 1u);
  EXPECT_GT(wrapped->line_boxes[0].state->segments.size(), 2u);
  EXPECT_LE(wrapped->measured_size.width.value, 80.0f);
  EXPECT_TRUE(wrapped->wrapped);

  loom::style::TextStyleRefinement nowrap;
  nowrap.white_space = loom::style::WhiteSpace::Nowrap;
  SpanLayout one_line = draw_text(text, 80, nowrap);
  EXPECT_EQ(one_line->line_boxes[0].state->segments.size(), 1u);
  // Without wrapping the text reports its full width, even though the column is only 80 wide.
  EXPECT_GT(one_line->measured_size.width.value, 80.0f);
  // The measured width is the line's width rounded up to a whole pixel: a line of 300.2 would
  // measure 301.
  EXPECT_EQ(one_line->measured_size.width.value, std::ceil(one_line->line_boxes[0].state->size.width.value));
}

// At min-content a wrapping span claims no width, so it doesn't stop its container from shrinking,
// yet it keeps the height of one line.
TEST_F(SpanTest, MinContentWidthWithWrappingIsOneEmptyLine) {
  SpanLayout layout = loom::text::new_span_layout();
  loom::geometry::Size<Pixels> size;
  window.draw([&](Window& w, App& a) {
    auto element = Span("some words here").layout(layout).into_element();
    using loom::xtaffy::AvailableSpace;
    // The element is laid out by hand inside a draw because layout needs the window and the app;
    // the frame itself paints an empty element.
    size = element.layout_as_root({AvailableSpace::min_content(), AvailableSpace::min_content()}, w, a);
    return loom::components::empty();
  });
  EXPECT_EQ(size.width.value, 0.0f);
  EXPECT_EQ(size.height.value, 26.0f);  // 16 px × 1.618, rounded
  // No line is shaped for this answer, so an empty `line_boxes` doesn't mean the cell is
  // unmeasured; `measured` is what tells.
  EXPECT_TRUE(layout->line_boxes.empty());
  EXPECT_TRUE(layout->measured);
}

// Here nowrap is set on the span itself while the column keeps the default, so the span's own
// setting has to win over the inherited one.
TEST_F(SpanTest, ASpansOwnNowrapHoldsInAWrappingColumnAndAtMinContent) {
  constexpr std::string_view text = "the quick brown fox jumps over the lazy dog";
  SpanLayout layout = loom::text::new_span_layout();
  loom::geometry::Size<Pixels> narrowest;
  window.draw([&](Window& w, App& a) {
    using loom::xtaffy::AvailableSpace;
    // The probe has no cell of its own to share, so its min-content measurement can't disturb the
    // `layout` read below.
    auto probe = Span(xstd::SharedString(text)).white_space(loom::style::WhiteSpace::Nowrap).into_element();
    narrowest = probe.layout_as_root({AvailableSpace::min_content(), AvailableSpace::min_content()}, w, a);
    return column(80, Span(xstd::SharedString(text)).layout(layout).white_space(loom::style::WhiteSpace::Nowrap)
                          .into_element());
  });
  EXPECT_EQ(layout->line_boxes.at(0).state->segments.size(), 1u);
  EXPECT_GT(layout->measured_size.width.value, 80.0f);
  // Text that can't wrap has no narrower form: its min-content width is its full width, the same
  // as in the column of 80, and not 0 as for wrapping text.
  EXPECT_EQ(narrowest.width, layout->measured_size.width);
}

// Text, cell and available space stay the same between the two measurements and only the inline
// child grows, so a cell that compared text alone would return the stale width.
TEST_F(SpanTest, InlineChildrenThatResizeMoveTheTextInAReusedCell) {
  SpanLayout layout = loom::text::new_span_layout();
  auto measure = [&](float child_width) {
    float width = 0;
    window.draw([&](Window& w, App& a) {
      std::vector<loom::text::SpanChild> children;
      // The 2 is the byte index in "ab cd" where the child stands: after "ab" and before the
      // space.
      children.push_back({loom::components::div()
                              .style([=](loom::style::StyleRefinement& s) {
                                s.size.width = loom::geometry::Length(Pixels(child_width));
                                s.size.height = loom::geometry::Length(Pixels(10));
                              })
                              .into_element(),
                          2});
      using loom::xtaffy::AvailableSpace;
      auto element = Span(xstd::SharedString(std::string_view("ab cd"))).layout(layout).children(std::move(children))
                         .into_element();
      (void)element.layout_as_root({AvailableSpace::definite(Pixels(300)), AvailableSpace::definite(Pixels(100))}, w,
                                   a);
      width = layout->line_boxes.at(0).state->size.width.value;
      return loom::components::empty();
    });
    return width;
  };
  const float narrow = measure(10);
  // The child grows from 10 to 30, and the line must grow by exactly those 20 pixels.
  EXPECT_EQ(measure(30), narrow + 20);
}

// The cell is given back with the same text and width, so neither a platform call nor a new state
// may result.
TEST_F(SpanTest, AnUnchangedMeasurementIsReused) {
  SpanLayout layout = draw_text("reused text", 300);
  auto first_state = layout->line_boxes.at(0).state;
  const int calls = window.platform_text->layout_line_calls;
  draw_text_again(layout);
  EXPECT_EQ(window.platform_text->layout_line_calls, calls);
  // The counter alone could be satisfied by the line cache; the box still holding its earlier
  // state shows that nothing was put in its place.
  EXPECT_EQ(layout->line_boxes.at(0).state, first_state);
}

// A kept cell whose text is restyled (a mode switch over unchanged code)
// shows the new colour on the next frame; the same text drawn again in
// another cell with new text is shaped again too.
TEST_F(SpanTest, AKeptCellIsShapedAgainWhenItsRunsOrTextChange) {
  SpanLayout layout = loom::text::new_span_layout();
  auto draw_in = [&](color::Hsla color, std::string text) {
    loom::style::TextStyleRefinement style;
    style.color = color;
    xstd::SharedString shared {std::move(text)};
    // The lambda's deduced return type is a value, so each call returns a copy of the scene, and
    // `restyled` is not changed by later draws.
    return window.draw([=](Window&, App&) {
      return styled_column(300, style, Span(shared).layout(layout).into_element());
    });
  };
  const auto red = color::Hsla {0, 1, 0.5f, 1};
  const auto blue = color::Hsla {0.66f, 1, 0.5f, 1};
  ASSERT_EQ(draw_in(red, "abc").monochrome_sprites().size(), 3u);
  // Only the colour differs from the first draw. Glyph shapes and sizes are equal, so the runs
  // must be compared too, or the old red would be painted.
  const auto& restyled = draw_in(blue, "abc");
  ASSERT_EQ(restyled.monochrome_sprites().size(), 3u);
  for (const auto& sprite : restyled.monochrome_sprites()) EXPECT_EQ(sprite.color, blue);
  // Now the colour stays and the text grows by a letter: a fourth sprite shows that a text change
  // is noticed as well.
  EXPECT_EQ(draw_in(blue, "abcd").monochrome_sprites().size(), 4u);
}

// These spans get no layout cell, so whatever is reused between frames comes from the window's
// line cache.
TEST_F(SpanTest, TheLineCacheCarriesLayoutsAcrossFramesAndDropsUnusedOnes) {
  auto draw = [&](std::string_view text) {
    xstd::SharedString shared {std::string(text)};
    window.draw([=](Window&, App&) { return loom::text::span(shared); });
  };
  draw("cached line");
  const int after_first = window.platform_text->layout_line_calls;
  draw("cached line");
  EXPECT_EQ(window.platform_text->layout_line_calls, after_first);
  // Two frames of other text, so that "cached line" goes unused long enough to be dropped.
  draw("something else");
  draw("something else");
  const int before = window.platform_text->layout_line_calls;
  draw("cached line");  // unused for two frames: laid out again
  EXPECT_EQ(window.platform_text->layout_line_calls, before + 1);
}

// For each index, takes the caret's position and hit-tests that point, which must lead back to the
// index. The text is ASCII, so every byte offset is a character boundary.
TEST_F(SpanTest, IndicesRoundTripThroughPoints) {
  constexpr std::string_view text = "wrapped words in a narrow column\nand a second paragraph";
  SpanLayout layout = draw_text(text, 90);
  const auto& boxes = layout->line_boxes;
  ASSERT_EQ(boxes.size(), 2u);
  // Two paragraphs alone give two lines; more than three proves that the loop also crosses soft
  // wraps.
  ASSERT_GT(loom::text::line_boxes::visual_line_count(boxes), 3u);
  // The end is included: `text.size()` is the caret place after the last character.
  for (std::size_t ix = 0; ix <= text.size(); ++ix) {
    auto position = loom::text::line_boxes::cursor_position(boxes, ix, 90, loom::style::TextAlign::Left, false);
    ASSERT_TRUE(position) << ix;
    // The point is nudged 0.01 right of the caret, so rounding can't put it before the boundary,
    // and taken at half the line's height, so it can't fall into a neighbouring line.
    auto back = loom::text::line_boxes::utf8_ix_for_point(
        boxes, {Pixels(position->x + 0.01f), Pixels(position->y + position->height / 2)}, 90,
        loom::style::TextAlign::Left);
    EXPECT_EQ(back, ix) << "at (" << position->x << ", " << position->y << ")";
  }
  // One past the end is no caret place, and the result is empty instead of being clamped to the
  // last one.
  EXPECT_FALSE(loom::text::line_boxes::cursor_position(boxes, text.size() + 1, 90, loom::style::TextAlign::Left, false));
}

// The index where a line wraps is both the end of the upper line and the start of the lower one;
// the last argument of `cursor_position` chooses between them.
TEST_F(SpanTest, ASoftWrapHasTwoCaretPlaces) {
  SpanLayout layout = draw_text("several words that wrap", 70);
  const auto& boxes = layout->line_boxes;
  const auto& segments = boxes.at(0).state->segments;
  ASSERT_GE(segments.size(), 2u);
  // A segment's `utf8_ix` is where its line starts, so the second segment's is the wrap index.
  const std::size_t wrap = segments[1].utf8_ix;
  auto upstream = loom::text::line_boxes::cursor_position(boxes, wrap, 70, loom::style::TextAlign::Left, false);
  auto downstream = loom::text::line_boxes::cursor_position(boxes, wrap, 70, loom::style::TextAlign::Left, true);
  ASSERT_TRUE(upstream && downstream);
  // False keeps the caret on the first line, behind its text; true puts it at x 0, one line height
  // further down.
  EXPECT_EQ(upstream->y, 0.0f);
  EXPECT_GT(upstream->x, 0.0f);
  EXPECT_EQ(downstream->y, segments[0].height);
  EXPECT_EQ(downstream->x, 0.0f);
  EXPECT_TRUE(loom::text::line_boxes::is_soft_wrap_boundary(boxes, wrap, 70, loom::style::TextAlign::Left));
  // Index 1 lies inside "several", where there is only one caret place.
  EXPECT_FALSE(loom::text::line_boxes::is_soft_wrap_boundary(boxes, 1, 70, loom::style::TextAlign::Left));
  // A click at the left edge, one pixel into the second line. The index alone would be ambiguous,
  // so the flag comes back true to say the lower place was meant.
  auto flagged = loom::text::line_box::utf8_ix_for_point_with_flag(
      boxes[0], {Pixels(0), Pixels(segments[0].height + 1)}, 70, loom::style::TextAlign::Left);
  ASSERT_TRUE(flagged);
  EXPECT_EQ(flagged->first, wrap);
  EXPECT_TRUE(flagged->second);
}

// A point 5 pixels below the box is treated as if it were on the last line; with x at 0 that gives
// the start of the last segment.
TEST_F(SpanTest, APointBelowTheLastLineSelectsTheLastLine) {
  SpanLayout layout = draw_text("several words that wrap", 70);
  const auto& box = layout->line_boxes.at(0);
  const auto& segments = box.state->segments;
  ASSERT_GE(segments.size(), 2u);
  auto ix = loom::text::line_box::utf8_ix_for_point(box, {Pixels(0), Pixels(box.state->size.height.value + 5)}, 70,
                                                    loom::style::TextAlign::Left);
  EXPECT_EQ(ix, segments.back().utf8_ix);
}

TEST_F(SpanTest, CentredLinesShiftByHalfTheSpareRoom) {
  loom::style::TextStyleRefinement centre;
  centre.text_align = loom::style::TextAlign::Center;
  SpanLayout layout = draw_text("mid", 100, centre);
  const auto& box = layout->line_boxes.at(0);
  const float w = box.state->segments.at(0).width;
  const float offset = (100 - w) / 2;
  EXPECT_EQ(loom::text::line_box::cursor_position(box, 0, 100, loom::style::TextAlign::Center, false).x, offset);
  EXPECT_EQ(loom::text::line_box::utf8_ix_for_point(box, {Pixels(offset), Pixels(1)}, 100,
                                                    loom::style::TextAlign::Center),
            0u);
  // The first sprite stands right of the offset, not at the column's left.
  const auto& sprites = window.platform_window().last_scene().monochrome_sprites();
  ASSERT_FALSE(sprites.empty());
  // The slack of 2 allows for a bitmap that begins a little left of the glyph's pen position.
  EXPECT_GT(sprites[0].bounds.origin.x.value, offset - 2);
}

// Nowrap keeps the text on one line, so the overflow has to be cut instead of wrapped.
TEST_F(SpanTest, TruncationPaintsTheEllipsisInsideTheWidth) {
  loom::style::TextStyleRefinement truncate;
  truncate.white_space = loom::style::WhiteSpace::Nowrap;
  truncate.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "."};
  draw_text("abcdefghijklmnopqrstuvwxyz", 60, truncate);
  const auto& sprites = window.platform_window().last_scene().monochrome_sprites();
  ASSERT_FALSE(sprites.empty());
  // Fewer sprites than the 26 letters, even with the ellipsis counted: some letters were left out.
  EXPECT_LT(sprites.size(), 26u);
  // The right edge of each sprite is checked, ellipsis included, with 2 pixels of room beyond the
  // 60 for bitmap overhang.
  for (const auto& sprite : sprites) EXPECT_LE(sprite.bounds.origin.x.value + sprite.bounds.size.width.value, 62.0f);

  draw_text("abc", 60, truncate);  // fits: unchanged
  EXPECT_EQ(window.platform_window().last_scene().monochrome_sprites().size(), 3u);
}

// Paragraphs the line clamp leaves out: the last line shown ends with the
// ellipsis, though it fits; text that ends within the clamp has none.
TEST_F(SpanTest, AClampThatLeavesParagraphsOutEndsTheLastLineWithTheEllipsis) {
  loom::style::TextStyleRefinement clamp;
  clamp.line_clamp = 2;
  clamp.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "@"};
  struct Case {
    const char* text;
    std::size_t sprites;  // the glyphs of the lines shown, and the ellipsis
  };
  // "ab" and "cd" are four glyphs; leaving out "ef" adds the "@", which makes 5. With two
  // paragraphs or one nothing is left out, so the counts are the bare 4 and 2.
  const Case cases[] = {
      {"ab\ncd\nef", 5},
      {"ab\ncd", 4},
      {"ab", 2},
  };
  for (const Case& c : cases) {
    SpanLayout layout = draw_text(c.text, 500, clamp);
    const auto& sprites = window.platform_window().last_scene().monochrome_sprites();
    EXPECT_EQ(sprites.size(), c.sprites) << c.text;
    if (c.sprites == 5) {
      // The ellipsis stands after "cd", on the second line.
      EXPECT_GT(sprites.back().bounds.origin.x.value, sprites[3].bounds.origin.x.value) << c.text;
      // Sprites 1 and 3 are "b" and "d". Bitmap tops differ a little between glyphs of one line,
      // hence the tolerance of 3, while more than 8 below "b" can only be the next line.
      EXPECT_NEAR(sprites.back().bounds.origin.y.value, sprites[3].bounds.origin.y.value, 3.0f) << c.text;
      EXPECT_GT(sprites.back().bounds.origin.y.value, sprites[1].bounds.origin.y.value + 8) << c.text;
    }
  }
}

// The underline's own colour is left empty, so it falls back to the run's red. A wavy line of
// thickness 1 gets bounds 3 high, which gives the wave room to swing.
TEST_F(SpanTest, UnderlinesTakeTheTextColourAndWavyOnesTripleHeight) {
  color::Hsla red {0, 1, 0.5f, 1};
  for (bool wavy : {false, true}) {
    loom::text::SpanStyle style;
    style.color = red;
    style.underline = loom::style::UnderlineStyle {Pixels(1), std::nullopt, wavy};
    // The run length is in bytes and covers all five of "under".
    std::vector<loom::text::SpanStyleRun> runs {{style, 5}};
    window.draw([&](Window&, App&) { return Span("under").style_runs(runs).into_element(); });
    const auto& lines = window.platform_window().last_scene().underlines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, red);
    EXPECT_EQ(lines[0].bounds.size.height.value, wavy ? 3.0f : 1.0f);
    EXPECT_EQ(lines[0].wavy, wavy ? 1u : 0u);
    EXPECT_GT(lines[0].bounds.size.width.value, 0.0f);
  }
}

// The two characters split by kind: the letter becomes a monochrome sprite to be tinted, the emoji
// a polychrome one with its own colours.
TEST_F(SpanTest, EmojiArePaintedInColour) {
  SpanLayout layout = draw_text("a\U0001F600", 300);
  ASSERT_EQ(layout->line_boxes.size(), 1u);
  const auto& scene = window.platform_window().last_scene();
  EXPECT_EQ(scene.monochrome_sprites().size(), 1u);
  EXPECT_EQ(scene.polychrome_sprites().size(), 1u);
}

// The variant is the number of quarters past the whole pixel. 10.3 is 41.2 quarters, rounded to
// 41: 10.25 and variant 1. 10.9 is 43.6, rounded to 44: this carries to 11.0, and the variant
// wraps to 0. Quarters are exact in a float, so `EXPECT_EQ` is enough.
TEST(QuarterPixel, RoundsToAQuarterAndCountsIt) {
  struct Case {
    float x, rounded;
    int variant;
  };
  for (const Case& c : {Case {10.3f, 10.25f, 1}, Case {10.6f, 10.5f, 2}, Case {10.9f, 11.0f, 0}, Case {3.0f, 3.0f, 0},
                        Case {0.74f, 0.75f, 3}}) {
    auto [rounded, variant] = loom::text::quarter_pixel(c.x);
    EXPECT_EQ(rounded, c.rounded) << c.x;
    EXPECT_EQ(variant, c.variant) << c.x;
  }
}

// Each pushed style refines those below it, and text takes the combination in force when it is
// pushed.
TEST(SpanBuilder, StylesStackAndPop) {
  loom::style::TextStyleRefinement a, b;
  a.color = color::Hsla {0, 1, 0.5f, 1};
  a.font_size = loom::geometry::AbsoluteLength::pixels(20);
  b.color = color::Hsla {0.5f, 1, 0.5f, 1};
  loom::text::SpanBuilder builder;
  builder.push_text_style(a);
  builder.push_text_style(b);
  builder.push_text("one");
  builder.pop_style();
  builder.push_text("two");
  builder.pop_style();
  builder.push_text("three");
  const auto& runs = builder.runs();
  ASSERT_EQ(runs.size(), 3u);
  // "one" takes its colour from `b` on top, but its size still from `a`, because `b` sets none.
  EXPECT_EQ(runs[0].span_style->color, b.color);
  EXPECT_EQ(runs[0].span_style->font_size, a.font_size);
  EXPECT_EQ(runs[1].span_style->color, a.color);
  // With the stack empty again the run carries no style at all, instead of a default one, and is
  // left to inherit.
  EXPECT_FALSE(runs[2].span_style.has_value());
  EXPECT_EQ(runs[0].len, 3u);
  // `build` is called on the moved builder, so the runs are checked before this point.
  auto built = std::move(builder).build();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->span.text().view(), "onetwothree");
  EXPECT_TRUE(built->entries.empty());
}

// A builder with no text returns an empty optional, so callers have to test the result before
// using it.
TEST(SpanBuilder, NothingToBuildGivesNothing) { EXPECT_FALSE(loom::text::SpanBuilder().build().has_value()); }

// Range entries must be switched on before the first one is pushed; without that the builder
// aborts.
TEST(SpanBuilderDeathTest, ARangeEntryNeedsTheList) {
  loom::text::SpanBuilder builder;
  // A death test runs its statement in a child process, so this builder is untouched and can be
  // used for the working order below.
  EXPECT_DEATH(builder.push_range_entry({"link", 0, 1}), "default option value must be present");
  builder.enable_range_entries();
  builder.push_text("x");
  builder.push_range_entry({"link", 0, 1});
  EXPECT_EQ(std::move(builder).build()->entries.size(), 1u);
}

// Paint is called directly with default states and no layout or prepaint before it; the span must
// abort with a clear message instead of painting from an empty layout.
TEST_F(SpanTest, PaintingBeforePrepaintStops) {
  EXPECT_DEATH(window.update([](Window& w, App& a) {
    Span span("x");
    Span::RequestLayoutState rl;
    Span::PrepaintState pp;
    span.paint(std::nullopt, {}, rl, pp, w, a);
  }),
               "prepaint should be completed for span layout");
}

}  // namespace
}  // namespace loom_linux::text
