/*
 * Draws Markdown, or hand-built markup, into a test window and checks what the rich text builder
 * hands back: its blocks, cached text cells, links, inline elements and log records. Most tests go
 * through the fixture's draw helper, which turns source into markup, builds it inside a window
 * frame and keeps the resulting cells for the next draw. Order within a test therefore matters,
 * since a second draw can take over cells from the first. Builder callbacks write to shared logs
 * so that a test can compare what they were given, while the video test inspects the drawn scene
 * itself.
 */
#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"

#include <gtest/gtest.h>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/video_player/xrenderer.h"
#include "rich_text_window.h"
#include "theme/theme.h"
#include "video/open_video.h"
#include "xlog/xlog.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;
using rt::xelement::BuiltRichText;
using rt::xelement::CachedBlock;

class RichTextBlocksTest : public ::testing::Test {
 protected:
  // Walks and draws `source` with `builders`, handing the last frame's
  // cells on as the cache.
  BuiltRichText draw(std::string_view source, rt::RichTextBuilders builders = {}) {
    // The source goes along with the markup because text items hold only ranges into it, as the
    // hand-built items further down show.
    return draw_markup(rt::markdown::markdown_to_markup(source), source, std::move(builders));
  }
  BuiltRichText draw_markup(std::vector<rt::RichTextMarkup> items, std::string_view source,
                            rt::RichTextBuilders builders = {}) {
    // Held by shared pointer because the frame callback below captures by value and is not
    // mutable: it can copy these handles and still write its result through them.
    auto markups = std::make_shared<std::vector<rt::RichTextMarkup>>(std::move(items));
    auto out = std::make_shared<BuiltRichText>();
    std::string text(source);
    // Copies the pointer, not the vector. The stored cells are replaced only after the draw
    // returns, so the callback reads the previous draw's cells throughout.
    auto previous = cache;
    window.draw([=](loom::window::Window&, loom::app::App&) {
      BuiltRichText built = rt::xelement::build_rich_text(*markups, text, builders, *previous);
      // The root is moved into the window's tree, so the result a test receives has a spent root.
      // Its blocks, cache and links are what remain usable.
      auto root = std::move(built.root);
      *out = std::move(built);
      // Content is laid out in a column 400 px wide, a figure the expected video sizes in the last
      // test are worked out from.
      return column(400, std::move(root));
    });
    *cache = out->cache;
    // Moving comes last: the cache was copied out just above, and in the other order the next draw
    // would start from a moved-from list.
    return std::move(*out);
  }
  // Must never be null, as the frame callback dereferences it. It starts empty, and googletest
  // makes a new fixture for each test, so cells never pass from one test to another.
  std::shared_ptr<std::vector<CachedBlock>> cache = std::make_shared<std::vector<CachedBlock>>();
  RichTextWindow window;
};

TEST_F(RichTextBlocksTest, EveryBlockShowsItsRichTextByteForByteInDocumentOrder) {
  constexpr std::string_view source =
      "# Head *line*\n\nA para  \nwith a break and https://x.io.\n\n> quoted\n\n- one\n- two\n  1. inner\n\n"
      "| a | b |\n|---|:-:|\n| c | d |\n\n```py\nprint(1)\nprint(2)\n```\n\nend";
  BuiltRichText built = draw(source);
  std::vector<std::string> texts;
  // End of the previous block's range. Each block must start at or after it, which checks document
  // order and rules out overlap in one go.
  std::size_t last_end = 0;
  for (std::size_t i = 0; i < built.blocks.size(); ++i) {
    const auto& block = built.blocks[i];
    const auto& range = block.rich_text_range;
    EXPECT_GE(range.start.rich_text_utf8_ix, last_end) << i;
    last_end = range.end.rich_text_utf8_ix;
    // Line boxes cover the block with one separator byte between them.
    std::size_t covered = 0;
    // For the second block the boxes are 6 and 30 bytes long, giving 7 + 31 = 38. Taking off the
    // one separator too many leaves 37, the length of its text. With no boxes at all, the unsigned
    // subtraction wraps and the check fails.
    for (const auto& box : block.span_layout->line_boxes) covered += box.len() + 1;
    EXPECT_EQ(covered - 1, range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix) << i;
    EXPECT_TRUE(block.span_layout->prepainted) << i;
    // Stays in place when no cached cell matches, which is how the code block shows up in the
    // expected list.
    std::string text = "<code>";
    // Matched by layout cell rather than by index, because the code block has no cache entry and
    // positions in the two lists drift apart after it.
    for (const auto& cached : built.cache) {
      if (cached.layout == block.span_layout) text = cached.text.view();
    }
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string> {"Head line", "A para\nwith a break and https://x.io.", "quoted", "one",
                                              "two", "inner", "a", "b", "c", "d", "<code>", "end"}));
  // The bare address becomes a link, and the full stop after it stays in the text but out of the
  // URL.
  ASSERT_EQ(built.links.size(), 1u);
  EXPECT_EQ(built.links[0].url.view(), "https://x.io");
  // The code block lays out in its tag's cell, its two lines as two boxes.
  EXPECT_EQ(built.blocks[10].span_layout->line_boxes.size(), 2u);
}

TEST_F(RichTextBlocksTest, TheKitsBuildersGetEachBlocksDetails) {
  auto log = std::make_shared<std::vector<std::string>>();
  rt::RichTextBuilders b;
  auto plain = [] { return loom::components::div(); };
  // The level enum counts from zero, so "##" arrives as 1 and is logged as 2.
  b.heading = [=](rt::HeadingLevel level) {
    log->push_back("heading " + std::to_string(static_cast<int>(level) + 1));
    return plain();
  };
  b.paragraph = [=] {
    log->push_back("paragraph");
    return plain();
  };
  // Receives its items already built and has to place them itself; any it failed to add to the
  // element would not be drawn.
  b.list = [=](const rt::RichTextListInfo& info, std::vector<rt::AnyElement> items) {
    log->push_back("list start=" + (info.start_ix ? std::to_string(*info.start_ix) : "none") +
                   " level=" + std::to_string(info.list_level) + " items=" + std::to_string(items.size()));
    auto d = loom::components::div();
    for (auto& item : items) d.children.push_back(std::move(item));
    return std::move(d).into_element();
  };
  // Header and body cells both log as 0,0 in this one-column table, so a row index alone does not
  // tell a body row from the header.
  b.table_cell = [=](const rt::RichTextCellInfo& cell) {
    log->push_back("cell " + std::to_string(cell.cell.row_ix) + "," + std::to_string(cell.cell.column_ix) + " of " +
                   std::to_string(cell.column_alignments.size()));
    return plain();
  };
  // The code arrives as plain text without the newline before the closing fence, next to the
  // laid-out element that shows it.
  b.code_block = [=](const rt::CodeBlockTag& tag, std::string_view code, rt::AnyElement text) {
    log->push_back("code " + std::string(tag.syntax_name ? tag.syntax_name->view() : "none") + " " + std::string(code));
    return std::move(plain().child(std::move(text))).into_element();
  };
  draw("## Two\n\ntext\n\n3. a\n4. b\n\n| x |\n|---|\n| y |\n\n```rs\nfn f() {}\n```\n", b);
  // The exact list also fixes what is not called: the items "a" and "b" of the tight list log no
  // paragraph of their own.
  EXPECT_EQ(*log, (std::vector<std::string> {"heading 2", "paragraph", "list start=3 level=0 items=2", "cell 0,0 of 1",
                                             "cell 0,0 of 1", "code rs fn f() {}"}));
}

TEST_F(RichTextBlocksTest, AGrowingReplyReusesTheCellsOfItsUnchangedBlocks) {
  BuiltRichText first = draw("Earlier paragraph.\n\nThe reply gro");
  const auto earlier_cell = first.blocks[0].span_layout;
  // The line's state is compared as well as the cell, so a kept cell whose line was replaced would
  // still fail.
  const auto earlier_line = earlier_cell->line_boxes.at(0).state;
  const auto growing_cell = first.blocks[1].span_layout;
  BuiltRichText second = draw("Earlier paragraph.\n\nThe reply grows");
  ASSERT_EQ(second.blocks.size(), 2u);
  EXPECT_EQ(second.blocks[0].span_layout, earlier_cell);
  EXPECT_EQ(second.blocks[0].span_layout->line_boxes.at(0).state, earlier_line);
  EXPECT_NE(second.blocks[1].span_layout, growing_cell);
  // "The reply grows" is 15 bytes, against 13 for the first draw, so the new cell holds the new
  // text.
  EXPECT_EQ(second.blocks[1].span_layout->line_boxes.at(0).len(), 15u);
}

TEST_F(RichTextBlocksTest, DeepNestingFlowsIntoItsAncestorsBeyondTheDepthLimit) {
  // Parentheses matter here: braces would select the constructor that takes a list of characters
  // instead of 200 copies of one.
  std::string source(200, '>');
  source += " deep";
  BuiltRichText built = draw(source);
  ASSERT_EQ(built.blocks.size(), 1u);
  EXPECT_EQ(built.cache[0].text.view(), "deep");
}

// The places of a block's inline elements, line box by line box.
std::vector<std::size_t> inline_counts(const rt::xelement::RichTextSpanLayout& block) {
  std::vector<std::size_t> counts;
  // A line may have no list of inline elements at all; that counts as 0, so the result still has
  // one entry per line box.
  for (const auto& box : block.span_layout->line_boxes)
    counts.push_back(box.state->span_element_layouts ? box.state->span_element_layouts->size() : 0);
  return counts;
}

// Reads the first line box only, so it gives the width of a whole block just for text on one line.
// It throws when there is no box.
float block_width(const rt::xelement::RichTextSpanLayout& block) {
  return block.span_layout->line_boxes.at(0).state->size.width.value;
}

TEST_F(RichTextBlocksTest, InlineMathStandsInItsParagraphsTextWhereItWasWritten) {
  // The two spaces are deliberate: this is the text left once the formula is taken out, and so the
  // width to measure the others against.
  BuiltRichText plain = draw("Say  twice");
  // The cache now holds a cell with the same text but no formula. It must not be taken over, since
  // the plain width is read after both draws and would change with it.
  BuiltRichText math = draw("Say $x^2$ twice");
  // One block, not three: the formula takes no rich text position.
  ASSERT_EQ(math.blocks.size(), 1u);
  EXPECT_EQ(math.cache[0].text.view(), "Say  twice");
  EXPECT_EQ(inline_counts(math.blocks[0]), (std::vector<std::size_t> {1}));
  const auto& placed = math.blocks[0].span_layout->line_boxes[0].state->span_element_layouts->at(0);
  // "Say " is 4 bytes, which puts the formula between the two spaces.
  EXPECT_EQ(placed.utf8_ix, 4u);
  EXPECT_GT(placed.bounds.size.width.value, 0.0f);
  // The text after it moves right by the formula's width.
  EXPECT_FLOAT_EQ(block_width(math.blocks[0]), block_width(plain.blocks[0]) + placed.bounds.size.width.value);

  auto formulas = std::make_shared<std::vector<std::string>>();
  rt::RichTextBuilders b;
  // A fixed 30 px box makes the expected widening exact. The callback gets the formula without its
  // dollar signs.
  b.inline_math = [=](std::string_view source) {
    formulas->emplace_back(source);
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::px(30));
          s.size.height = loom::geometry::Length(loom::geometry::px(10));
        })
        .into_element();
  };
  BuiltRichText kit = draw("Say $x^2$ twice", b);
  EXPECT_EQ(*formulas, (std::vector<std::string> {"x^2"}));
  ASSERT_EQ(kit.blocks.size(), 1u);
  EXPECT_FLOAT_EQ(block_width(kit.blocks[0]), block_width(plain.blocks[0]) + 30.0f);
}

TEST_F(RichTextBlocksTest, AFormulaAfterAHardBreakStandsInItsOwnLine) {
  BuiltRichText built = draw("first  \nthen $y$ more");
  ASSERT_EQ(built.blocks.size(), 1u);
  EXPECT_EQ(built.cache[0].text.view(), "first\nthen  more");
  EXPECT_EQ(inline_counts(built.blocks[0]), (std::vector<std::size_t> {0, 1}));
  // The offset counts from the start of the line, not of the block: "then " is 5 bytes, while from
  // the block's start it would be 11.
  EXPECT_EQ(built.blocks[0].span_layout->line_boxes[1].state->span_element_layouts->at(0).utf8_ix, 5u);
  // The cell keeps a list for the whole block beside those of its lines, and the single formula
  // must appear there too.
  ASSERT_TRUE(built.blocks[0].span_layout->element_layouts);
  EXPECT_EQ(built.blocks[0].span_layout->element_layouts->size(), 1u);
}

TEST_F(RichTextBlocksTest, TaskMarkersStandAtTheStartOfTheirItemsText) {
  auto marks = std::make_shared<std::vector<bool>>();
  rt::RichTextBuilders b;
  b.task_list_marker = [=](bool checked) {
    marks->push_back(checked);
    return loom::components::div().into_element();
  };
  BuiltRichText kit = draw("- [x] done\n- [ ] todo\n- plain\n", b);
  // Two calls for three items: the plain item has no marker and never reaches the callback.
  EXPECT_EQ(*marks, (std::vector<bool> {true, false}));

  // A formula with no text around it stands by itself, outside any block.
  BuiltRichText built = draw("- [x] done\n- [ ] todo\n- plain\n\n$z$\n");
  // Three items make three blocks. The lone formula adds none, though it is drawn.
  ASSERT_EQ(built.blocks.size(), 3u);
  EXPECT_EQ(built.cache[0].text.view(), "done");
  EXPECT_EQ(inline_counts(built.blocks[0]), (std::vector<std::size_t> {1}));
  EXPECT_EQ(inline_counts(built.blocks[1]), (std::vector<std::size_t> {1}));
  EXPECT_EQ(inline_counts(built.blocks[2]), (std::vector<std::size_t> {0}));
  const auto& marker = built.blocks[0].span_layout->line_boxes[0].state->span_element_layouts->at(0);
  // The marker sits before the first byte of "done"; its brackets are not part of the text.
  EXPECT_EQ(marker.utf8_ix, 0u);
  EXPECT_EQ(marker.bounds.origin.x.value, 0.0f);
  // The ballot box and its quarter rem of room.
  EXPECT_GT(marker.bounds.size.width.value, 4.0f);
}

TEST_F(RichTextBlocksTest, ABlockKeepsItsCellWhileItsFormulasResizeAndItsTextMovesAlong) {
  // Shared, so the same builders yield a different size on the next draw once the value is
  // changed.
  auto width = std::make_shared<float>(30.0f);
  rt::RichTextBuilders b;
  b.inline_math = [=](std::string_view) {
    return loom::components::div()
        .style([w = *width](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::px(w));
          s.size.height = loom::geometry::Length(loom::geometry::px(10));
        })
        .into_element();
  };
  BuiltRichText first = draw("Say $x$ twice", b);
  // Has to be read now. The second draw keeps this very cell and lays it out again, after which
  // the first result would report the new width.
  const float before = block_width(first.blocks[0]);
  *width = 50.0f;
  BuiltRichText second = draw("Say $x$ twice", b);
  EXPECT_EQ(second.blocks[0].span_layout, first.blocks[0].span_layout);
  // The formula grows from 30 to 50 px, and the line with it by 20.
  EXPECT_FLOAT_EQ(block_width(second.blocks[0]), before + 20.0f);
  // The formula moved: another cell.
  BuiltRichText third = draw("Say twice $x$", b);
  EXPECT_NE(third.blocks[0].span_layout, first.blocks[0].span_layout);
}

TEST_F(RichTextBlocksTest, EachItemIsLoggedAsItIsWalked) {
  // Has to exist before the draw, as it collects the records made while it is in scope.
  xlog::ScopedCapture capture;
  (void)draw("Hi *there*");
  const std::string target = "headless::components::rich_text::rich_text::xelement";
  EXPECT_TRUE(capture.contains(target, "rich_text_markup=Tag(Paragraph(ParagraphTag {"));
  EXPECT_TRUE(capture.contains(target, "rich_text_markup=Span(Emphasis(EmphasisSpan {"));
  EXPECT_TRUE(capture.contains(target, "rich_text_markup=TagEnd(Paragraph(ParagraphTagEnd {"));
  // Each pair is a source offset and a rich text offset. "there" ends at byte 9 of the source but
  // at 8 in the shown text, because the opening asterisk takes no place there.
  EXPECT_TRUE(capture.contains("headless::components::rich_text::rich_text_component::rich_text_component_builder",
                               "rich_text_span_layout=RichTextSpanLayout { rich_text_range: (0, 0)..(9, 8) }"));
}

TEST_F(RichTextBlocksTest, TagsLeftOpenAreLoggedAndTheirTextStillShows) {
  xlog::ScopedCapture capture;
  const rt::RichTextRange hello {{0, 0}, {5, 5}};
  // The space between the words belongs to neither range: the source offset starts at 6, while the
  // rich text offset carries on from 5.
  const rt::RichTextRange world {{6, 5}, {11, 10}};
  // The blockquote and the second paragraph are never closed; only the first paragraph has its end
  // tag.
  std::vector<rt::RichTextMarkup> items {rt::Tag {rt::BlockquoteTag {}}, rt::Tag {rt::ParagraphTag {}},
                                         rt::Text {hello}, rt::TagEnd {rt::ParagraphTagEnd {}},
                                         rt::Tag {rt::ParagraphTag {}}, rt::Text {world}};
  BuiltRichText built = draw_markup(std::move(items), "Hello world");
  const std::string target = "headless::components::rich_text::rich_text_component::rich_text_component_builder";
  bool logged = false;
  // Walks the records instead of asking whether the message is present, so that its level can be
  // checked too.
  for (const auto& record : capture.records()) {
    if (record.target == target && record.message == "rich text components should have exactly one component, count=3") {
      logged = true;
      EXPECT_EQ(record.level, xlog::scale_level(xlog::Level::Error));
    }
  }
  // Without this flag the test would pass when no record matched, since the level check inside the
  // loop would never run.
  EXPECT_TRUE(logged);
  ASSERT_EQ(built.cache.size(), 2u);
  EXPECT_EQ(built.cache[0].text.view(), "Hello");
  EXPECT_EQ(built.cache[1].text.view(), "world");
}

TEST_F(RichTextBlocksTest, TextAfterTheLastBlockOutsideEveryBlockIsLeftOutAndTextBeforeABlockShows) {
  // "top" outside every block, then a paragraph "Hello", then "world"
  // outside every block at the end.
  const std::string source = "top Hello world";
  // Uses one number for both offsets, as this source has no markup characters to set them apart.
  auto range = [](std::size_t a, std::size_t b) { return rt::RichTextRange {{a, a}, {b, b}}; };
  const std::vector<rt::RichTextMarkup> items {rt::Text {range(0, 3)},      rt::Tag {rt::ParagraphTag {range(4, 9)}},
                                               rt::Text {range(4, 9)},      rt::TagEnd {rt::ParagraphTagEnd {{9, 9}}},
                                               rt::Text {range(10, 15)}};
  BuiltRichText built = draw_markup(items, source);
  ASSERT_EQ(built.cache.size(), 2u);
  EXPECT_EQ(built.cache[0].text.view(), "top");
  EXPECT_EQ(built.cache[1].text.view(), "Hello");
  EXPECT_EQ(built.blocks.size(), 2u);

  // Built block by block, as a growing reply is, the last block is the
  // trailing text and shows nothing; the first shows its text.
  const auto blocks = rt::xelement::split_top_level_blocks(items, false);
  // The leading text, the paragraph and the trailing text each form a top-level block, so index 2
  // below is "world".
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(rt::xelement::build_rich_text_block(items, blocks[0], source, {}, {}).cache.size(), 1u);
  const auto last = rt::xelement::build_rich_text_block(items, blocks[2], source, {}, {});
  EXPECT_TRUE(last.cache.empty());
  EXPECT_TRUE(last.elements.empty());
}

TEST_F(RichTextBlocksTest, AFrontMatterBlockAtTheEndStillShowsItsText) {
  xlog::ScopedCapture capture;
  BuiltRichText built = draw("---\ntitle: Notes\n---\n");
  ASSERT_EQ(built.cache.size(), 1u);
  // The final newline stays in the text here, unlike the code handed to the code block builder.
  EXPECT_EQ(built.cache[0].text.view(), "title: Notes\n");
  // The same builder target logs this message when tags are left open, so its absence shows the
  // front matter was closed properly.
  EXPECT_FALSE(capture.contains("headless::components::rich_text::rich_text_component::rich_text_component_builder",
                                "should have exactly one component"));
}

TEST_F(RichTextBlocksTest, VideosAndEmbeddedFilesGoToTheirSlotsAndAudioShowsNothing) {
  auto log = std::make_shared<std::vector<std::string>>();
  rt::RichTextBuilders b;
  b.video = [=](const rt::VideoTag& tag) {
    log->push_back("video " + std::string(tag.url.view()) + " " +
                   std::string(tag.class_name ? tag.class_name->view() : "none"));
    return loom::components::div().into_element();
  };
  b.embed = [=](const rt::EmbedTag& tag) {
    log->push_back("embed " + std::string(tag.url.view()) + " " + std::string(tag.name ? tag.name->view() : "none"));
    return loom::components::div().into_element();
  };
  // Plain boxes are logged as well but filtered out below, so the test does not depend on how many
  // the layout uses.
  b.plain_div = [=] {
    log->push_back("box");
    return loom::components::div();
  };
  BuiltRichText built = draw(
      "Before\n\n<video src=\"a.mp4\" class=\"user-content\"></video>\n\n"
      "<audio controls><source src=\"b.mp3\"></audio>\n\n"
      "<embed src=\"file:///tmp/c.pdf\" name=\"c.pdf\">\n\nAfter",
      b);
  std::vector<std::string> media;
  for (const auto& line : *log)
    if (line != "box") media.push_back(line);
  EXPECT_EQ(media, (std::vector<std::string> {"video a.mp4 user-content", "embed file:///tmp/c.pdf c.pdf"}));
  // Only "Before" and "After" are text blocks; the video, audio and embed between them add none.
  ASSERT_EQ(built.blocks.size(), 2u);
  EXPECT_EQ(built.cache[1].text.view(), "After");
}

TEST_F(RichTextBlocksTest, TheDefaultVideoIsAHeadlessPlayerPerVideoEvenForOneUrl) {
  auto opened = std::make_shared<std::vector<std::string>>();
  window.cx.update([&](loom::app::App& app) { app.set_global(theme::Theme {}); });
  // Set before the first draw so that every opening is recorded and served by a fake engine
  // instead of real media.
  window.cx.platform().set_video_opener(
      [opened](std::string_view url) -> xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> {
        opened->emplace_back(url);
        return video::open_fake_video(std::make_shared<video::FakeEngineScript>());
      });
  const std::string source =
      "<video src=\"https://example.org/a.mp4\"></video>\n\n<video src=\"https://example.org/a.mp4\" "
      "class=\"w-[160px]\"></video>\n";
  // Drawn twice on purpose. Two openings in total mean one per video, neither one per distinct URL
  // nor one more for each frame.
  draw(source);
  draw(source);
  EXPECT_EQ(*opened, (std::vector<std::string> {"https://example.org/a.mp4", "https://example.org/a.mp4"}));
  const auto& surfaces = window.platform_window().last_scene().surfaces();
  ASSERT_EQ(surfaces.size(), 2u);
  // 400 px wide in 16:9, the 4:3 picture fitted inside; the class's width
  // wins in the second.
  EXPECT_FLOAT_EQ(surfaces[0].bounds.size.height.value, 225.0f);
  // 400 × 9 / 16 gives a height of 225, and a 4:3 picture that high is 300 wide. In the second,
  // 160 wide gives 90 high and so a picture 120 wide.
  EXPECT_FLOAT_EQ(surfaces[0].bounds.size.width.value, 300.0f);
  EXPECT_FLOAT_EQ(surfaces[1].bounds.size.width.value, 120.0f);
}

}  // namespace
}  // namespace headless::tests
