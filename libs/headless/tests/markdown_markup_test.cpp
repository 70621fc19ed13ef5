// Markdown sources against the markup they convert to, written in the
// markup's debug form: one item per line.

#include <gtest/gtest.h>

#include <string>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "markup_lines.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text {
namespace markdown_markup_test {

std::string convert(std::string_view source) { return lines_of(markdown::markdown_to_markup(source)); }

TEST(MarkdownMarkup, EmptySourceHasNoItems) { EXPECT_EQ(convert(""), ""); }

// Each position pairs a source byte offset with a rich text offset. The source end is one byte
// before the end of the block's range, which includes a line break if there is one: "Hello" ends
// at 4 although its text runs to 5, while "Hi" and its line break end at 2, just where the text
// does.
TEST(MarkdownMarkup, AParagraphEndsOneByteBeforeItsEndAndTakesASeparator) {
  EXPECT_EQ(convert("Hello"),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(4, 5) }))\n"
            "Text { rich_text_range: (0, 0)..(5, 5) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (4, 5) }))\n");
  // The next block starts at rich text position 6.
  EXPECT_EQ(convert("Hi\n\nYo"),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(2, 2) }))\n"
            "Text { rich_text_range: (0, 0)..(2, 2) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (2, 2) }))\n"
            "Tag(Paragraph(ParagraphTag { rich_text_range: (4, 3)..(5, 5) }))\n"
            "Text { rich_text_range: (4, 3)..(6, 5) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (5, 5) }))\n");
}

// The element id is the byte offset at which the link starts in the source: 0 for the first link
// here, 6 for the mail address in the second paragraph.
TEST(MarkdownMarkup, PlainLinksNeedASchemeAndMailIsTakenAsWritten) {
  EXPECT_EQ(convert("https://a.example"),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(16, 17) }))\n"
            "Span(Link(LinkSpan { element_id: Integer(0), url: \"https://a.example\", rich_text_range: (0, 0)..(17, 17), "
            "title: None, utf8_range: 0..17 }))\n"
            "Text { rich_text_range: (0, 0)..(17, 17) }\n"
            "SpanEnd(Link(LinkSpanEnd { rich_text_ix: (17, 17) }))\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (16, 17) }))\n");
  // Without a scheme the name stays inside one plain Text item, with no link span around it.
  EXPECT_EQ(convert("see a.example"),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(12, 13) }))\n"
            "Text { rich_text_range: (0, 0)..(13, 13) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (12, 13) }))\n");
  // In a second paragraph the gap before a link keeps the running offset.
  std::string mail = convert("x\n\nto ann@b.example ok");
  // "x" and its separator take rich text 0 to 2, while the second paragraph starts at source byte
  // 3. The source offset therefore stays one ahead: "to " is 3..6 against 2..5, the address 6..19
  // against 5..18. The url gets no mail scheme in front.
  EXPECT_NE(mail.find("Text { rich_text_range: (3, 2)..(6, 5) }\n"
                      "Span(Link(LinkSpan { element_id: Integer(6), url: \"ann@b.example\", "
                      "rich_text_range: (6, 5)..(19, 18), title: None, utf8_range: 6..19 }))\n"
                      "Text { rich_text_range: (6, 5)..(19, 18) }\n"
                      "SpanEnd(Link(LinkSpanEnd { rich_text_ix: (19, 18) }))\n"
                      "Text { rich_text_range: (19, 18)..(22, 21) }\n"),
            std::string::npos)
      << mail;
}

// One byte goes from each side however long the fence is. The five source bytes become 1..4, which
// still holds one backtick on either side of the letter, and the rich text length is those 3
// bytes, not 1.
TEST(MarkdownMarkup, InlineCodeDropsOneByteEachSide) {
  EXPECT_EQ(convert("``a``"),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(4, 3) }))\n"
            "Span(Code(CodeSpan { rich_text_range: (1, 0)..(4, 3) }))\n"
            "Text { rich_text_range: (1, 0)..(4, 3) }\n"
            "SpanEnd(Code(CodeSpanEnd { rich_text_ix: (4, 3) }))\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (4, 3) }))\n");
}

TEST(MarkdownMarkup, LinksWidenTheirSourceRangeOverTheirText) {
  std::string out = convert("[ab `c`](https://x.example)");
  EXPECT_NE(out.find("utf8_range: 1..6"), std::string::npos) << out;
  // The id still comes from the opening bracket at byte 0, not from the text that starts at byte
  // 1.
  EXPECT_NE(out.find("element_id: Integer(0), url: \"https://x.example\""), std::string::npos) << out;
}

// There is no Text item: the tag itself carries the range. The opening fence and its line break
// take bytes 0 to 8, and the code with its own line break is 8..13, so 5 bytes of rich text.
TEST(MarkdownMarkup, CodeBlocksHoldTheirTextInTheirOwnRange) {
  EXPECT_EQ(convert("```rust\nfn a\n```\n"),
            "Tag(CodeBlock(CodeBlockTag { syntax_name: Some(\"rust\"), rich_text_ix: (0, 0), "
            "text_rich_text_range: (8, 0)..(13, 5), span_layout: SpanLayout { bounds: Bounds { origin: Point { x: 0px, "
            "y: 0px }, size: Size { width: 0px, height: 0px } }, line_box_count: 0 } }))\n"
            "TagEnd(CodeBlock(CodeBlockTagEnd))\n");
  // A fence without a language still has a syntax name, an empty one; an indented block has None.
  EXPECT_NE(convert("```\nx\n```").find("syntax_name: Some(\"\")"), std::string::npos);
  EXPECT_NE(convert("    indented\n").find("syntax_name: None"), std::string::npos);
}

// An item's end is one source byte before the end of its range, and a separator follows it, so the
// second item starts at rich text 2. ListTagEnd repeats the last item's end, (8, 3), while the
// ListTag's range runs on to (9, 4), past the last separator.
TEST(MarkdownMarkup, ListsNestAndTakeTheirItemsEnd) {
  EXPECT_EQ(convert("0. a\n1. b"),
            "Tag(List(ListTag { list_level: 0, start_ix: Some(0), rich_text_range: (0, 0)..(9, 4) }))\n"
            "Tag(ListItem(ListItemTag { rich_text_ix: (0, 0) }))\n"
            "Text { rich_text_range: (3, 0)..(4, 1) }\n"
            "TagEnd(ListItem(ListItemTagEnd { rich_text_ix: (4, 1) }))\n"
            "Tag(ListItem(ListItemTag { rich_text_ix: (5, 2) }))\n"
            "Text { rich_text_range: (8, 2)..(9, 3) }\n"
            "TagEnd(ListItem(ListItemTagEnd { rich_text_ix: (8, 3) }))\n"
            "TagEnd(List(ListTagEnd { rich_text_ix: (8, 3) }))\n");
  // Levels count from 0 at the outermost list, and bullets have no start number.
  std::string nested = convert("- a\n  - b\n");
  EXPECT_NE(nested.find("ListTag { list_level: 1, start_ix: None"), std::string::npos) << nested;
  // The outer list's slot was taken by the inner one: it keeps its start.
  EXPECT_NE(nested.find("ListTag { list_level: 0, start_ix: None, rich_text_range: (0, 0)..(0, 0)"),
            std::string::npos)
      << nested;
}

TEST(MarkdownMarkup, TablesCountTheirRows) {
  // With no body rows the count is 1; with three body rows below it is 3, so the head does not add
  // to them.
  std::string head_only = convert("| a | b |\n|:--|--:|\n");
  EXPECT_NE(head_only.find("TableTag { column_alignments: [Left, Right], row_count: 1"), std::string::npos)
      << head_only;
  std::string three = convert("| a |\n|---|\n| 1 |\n| 2 |\n| 3 |\n");
  EXPECT_NE(three.find("row_count: 3"), std::string::npos) << three;
  // Head cells and the first body row's cells both carry row 0.
  EXPECT_NE(three.find("TableCellTag { rich_text_range: (2, 0)..(3, 1), row_ix: 0, column_ix: 0 }"), std::string::npos)
      << three;
  // The row's source range is its whole line, 12..18 with the line break. Its rich text starts at
  // 1, right after the head's "a": cells take no separator, unlike paragraphs.
  EXPECT_NE(three.find("TableRowTag { rich_text_range: (12, 1)..(18, 2), row_ix: 0 }"), std::string::npos) << three;
  EXPECT_NE(three.find("row_ix: 2, column_ix: 0"), std::string::npos) << three;
}

// The entity splits the description into "a ", "&" and " b". Each piece replaces the one before
// it, so only " b" is left.
TEST(MarkdownMarkup, ImagesTakeTheLastPieceOfTheirDescription) {
  std::string out = convert("![a &amp; b](x.png \"T\")");
  EXPECT_NE(out.find("ImageTag { url: \"x.png\", title: Some(\"T\"), alt_text: Some(\" b\")"), std::string::npos)
      << out;
}

TEST(MarkdownMarkup, MathBreaksRulesAndTaskMarkers) {
  // The blank line before the dashes matters: directly under "end" they would make it a heading
  // instead of a rule. The two spaces after "next" make the hard break.
  std::string out = convert("$x^2$ and\nnext  \nend\n\n---\n\n- [x] done");
  EXPECT_NE(out.find("InlineMath(\"x^2\")"), std::string::npos) << out;
  EXPECT_NE(out.find("SoftBreak("), std::string::npos) << out;
  EXPECT_NE(out.find("HardBreak("), std::string::npos) << out;
  EXPECT_NE(out.find("Rule("), std::string::npos) << out;
  EXPECT_NE(out.find("TaskListMarker(true)"), std::string::npos) << out;
}

// The marker line takes bytes 0 to 9 and leaves neither an item nor rich text, so the paragraph
// starts at byte 12 with rich text 0. The quote's end, (14, 3), counts the separator after "hi".
TEST(MarkdownMarkup, AnAlertIsAPlainQuoteWithoutItsMarkerLine) {
  EXPECT_EQ(convert("> [!NOTE]\n> hi"),
            "Tag(Blockquote(BlockquoteTag { rich_text_range: (0, 0)..(14, 3) }))\n"
            "Tag(Paragraph(ParagraphTag { rich_text_range: (12, 0)..(13, 2) }))\n"
            "Text { rich_text_range: (12, 0)..(14, 2) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (13, 2) }))\n"
            "TagEnd(Blockquote(BlockquoteTagEnd))\n");
}

// An img element gives the same kind of Image items as Markdown's own image syntax.
TEST(MarkdownMarkup, EmbeddedHtmlIsSpliced) {
  std::string out = convert("<img src=\"a.png\" width=\"160\">\n");
  EXPECT_NE(out.find("Tag(Image(ImageTag { url: \"a.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("TagEnd(Image("), std::string::npos) << out;
}

// Offsets moved by single bytes, as at paragraph ends and around inline code, could land inside a
// multibyte character. The first paragraph ends in "ä" and a line break, so one byte back from its
// end is just after the "ä".
TEST(MarkdownMarkup, EveryPositionIsACharacterBoundary) {
  std::string source = "héllo ✓ **wörld** `c✓de` https://ü.example/ä\n\n| ü | ✓ |\n|---|---|\n| ä | ö |\n";
  for (const auto& item : markdown::markdown_to_markup(source)) {
    if (auto range = rich_text_range(item)) {
      for (std::size_t at : {range->start.utf8_ix, range->end.utf8_ix}) {
        ASSERT_LE(at, source.size());
        // A range may end at the end of the source, where there is no byte to look at.
        if (at < source.size()) {
          // UTF-8 continuation bytes have the top bits 10. "é" is C3 A9: an offset at C3 passes,
          // one at A9 would give 0x80 and fail.
          EXPECT_NE(static_cast<unsigned char>(source[at]) & 0xC0, 0x80u) << debug(item);
        }
      }
    }
  }
}

}  // namespace markdown_markup_test
}  // namespace headless::components::rich_text::rich_text
