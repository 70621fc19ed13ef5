#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"

#include <gtest/gtest.h>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "rich_text_window.h"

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
    auto markups = std::make_shared<std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(source));
    auto out = std::make_shared<BuiltRichText>();
    std::string text(source);
    auto previous = cache;
    window.draw([=](loom::window::Window&, loom::app::App&) {
      BuiltRichText built = rt::xelement::build_rich_text(*markups, text, builders, *previous);
      auto root = std::move(built.root);
      *out = std::move(built);
      return column(400, std::move(root));
    });
    *cache = out->cache;
    return std::move(*out);
  }
  std::shared_ptr<std::vector<CachedBlock>> cache = std::make_shared<std::vector<CachedBlock>>();
  RichTextWindow window;
};

TEST_F(RichTextBlocksTest, EveryBlockShowsItsRichTextByteForByteInDocumentOrder) {
  constexpr std::string_view source =
      "# Head *line*\n\nA para  \nwith a break and https://x.io.\n\n> quoted\n\n- one\n- two\n  1. inner\n\n"
      "| a | b |\n|---|:-:|\n| c | d |\n\n```py\nprint(1)\nprint(2)\n```\n\nend";
  BuiltRichText built = draw(source);
  std::vector<std::string> texts;
  std::size_t last_end = 0;
  for (std::size_t i = 0; i < built.blocks.size(); ++i) {
    const auto& block = built.blocks[i];
    const auto& range = block.rich_text_range;
    EXPECT_GE(range.start.rich_text_utf8_ix, last_end) << i;
    last_end = range.end.rich_text_utf8_ix;
    // Line boxes cover the block with one separator byte between them.
    std::size_t covered = 0;
    for (const auto& box : block.span_layout->line_boxes) covered += box.len() + 1;
    EXPECT_EQ(covered - 1, range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix) << i;
    EXPECT_TRUE(block.span_layout->prepainted) << i;
    std::string text = "<code>";
    for (const auto& cached : built.cache) {
      if (cached.layout == block.span_layout) text = cached.text.view();
    }
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string> {"Head line", "A para\nwith a break and https://x.io.", "quoted", "one",
                                              "two", "inner", "a", "b", "c", "d", "<code>", "end"}));
  ASSERT_EQ(built.links.size(), 1u);
  EXPECT_EQ(built.links[0].url.view(), "https://x.io");
  // The code block lays out in its tag's cell, its two lines as two boxes.
  EXPECT_EQ(built.blocks[10].span_layout->line_boxes.size(), 2u);
}

TEST_F(RichTextBlocksTest, TheKitsBuildersGetEachBlocksDetails) {
  auto log = std::make_shared<std::vector<std::string>>();
  rt::RichTextBuilders b;
  auto plain = [] { return loom::components::div(); };
  b.heading = [=](rt::HeadingLevel level) {
    log->push_back("heading " + std::to_string(static_cast<int>(level) + 1));
    return plain();
  };
  b.paragraph = [=] {
    log->push_back("paragraph");
    return plain();
  };
  b.list = [=](const rt::RichTextListInfo& info, std::vector<rt::AnyElement> items) {
    log->push_back("list start=" + (info.start_ix ? std::to_string(*info.start_ix) : "none") +
                   " level=" + std::to_string(info.list_level) + " items=" + std::to_string(items.size()));
    auto d = loom::components::div();
    for (auto& item : items) d.children.push_back(std::move(item));
    return std::move(d).into_element();
  };
  b.table_cell = [=](const rt::RichTextCellInfo& cell) {
    log->push_back("cell " + std::to_string(cell.cell.row_ix) + "," + std::to_string(cell.cell.column_ix) + " of " +
                   std::to_string(cell.column_alignments.size()));
    return plain();
  };
  b.code_block = [=](const rt::CodeBlockTag& tag, std::string_view code, rt::AnyElement text) {
    log->push_back("code " + std::string(tag.syntax_name ? tag.syntax_name->view() : "none") + " " + std::string(code));
    return std::move(plain().child(std::move(text))).into_element();
  };
  draw("## Two\n\ntext\n\n3. a\n4. b\n\n| x |\n|---|\n| y |\n\n```rs\nfn f() {}\n```\n", b);
  EXPECT_EQ(*log, (std::vector<std::string> {"heading 2", "paragraph", "list start=3 level=0 items=2", "cell 0,0 of 1",
                                             "cell 0,0 of 1", "code rs fn f() {}"}));
}

TEST_F(RichTextBlocksTest, AGrowingReplyReusesTheCellsOfItsUnchangedBlocks) {
  BuiltRichText first = draw("Earlier paragraph.\n\nThe reply gro");
  const auto earlier_cell = first.blocks[0].span_layout;
  const auto earlier_line = earlier_cell->line_boxes.at(0).state;
  const auto growing_cell = first.blocks[1].span_layout;
  BuiltRichText second = draw("Earlier paragraph.\n\nThe reply grows");
  ASSERT_EQ(second.blocks.size(), 2u);
  EXPECT_EQ(second.blocks[0].span_layout, earlier_cell);
  EXPECT_EQ(second.blocks[0].span_layout->line_boxes.at(0).state, earlier_line);
  EXPECT_NE(second.blocks[1].span_layout, growing_cell);
  EXPECT_EQ(second.blocks[1].span_layout->line_boxes.at(0).len(), 15u);
}

TEST_F(RichTextBlocksTest, DeepNestingFlowsIntoItsAncestorsBeyondTheDepthLimit) {
  std::string source(200, '>');
  source += " deep";
  BuiltRichText built = draw(source);
  ASSERT_EQ(built.blocks.size(), 1u);
  EXPECT_EQ(built.cache[0].text.view(), "deep");
}

}  // namespace
}  // namespace headless::tests
