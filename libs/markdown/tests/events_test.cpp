// The event stream as the rich text conversion reads it: kinds, tags, byte
// ranges and where text is split.

#include <gtest/gtest.h>

#include "event_dump.h"
#include "markdown/parser.h"

namespace {

using markdown::Options;
using markdown_test::dump;

struct Case {
  const char* name;
  std::string_view source;
  std::string_view expected;
};

class EventStream : public testing::TestWithParam<Case> {};

TEST_P(EventStream, MatchesExpectedEvents) {
  const Case& c = GetParam();
  EXPECT_EQ(dump(c.source, Options::rich_text()), c.expected);
}

const Case kCases[] = {
    { "Empty", "", "" },
    { "ParagraphWithoutLineEnd", "Hello",
      "Start(Paragraph) @0..5\nText(\"Hello\") @0..5\nEnd(Paragraph) @0..5\n" },
    { "BlockRangesIncludeTheLineEnd", "Hello\n\nWorld\n",
      "Start(Paragraph) @0..6\nText(\"Hello\") @0..5\nEnd(Paragraph) @0..6\n"
      "Start(Paragraph) @7..13\nText(\"World\") @7..12\nEnd(Paragraph) @7..13\n" },
    { "FencedCodeIsOneTextPerLine", "```rust\nfn a() {}\nlet x;\n```\n",
      "Start(CodeBlock(Fenced(\"rust\"))) @0..29\nText(\"fn a() {}\\n\") @8..18\nText(\"let x;\\n\") @18..25\n"
      "End(CodeBlock) @0..29\n" },
    { "FenceWithoutInfoHasEmptyInfo", "```\nx\n```\n",
      "Start(CodeBlock(Fenced(\"\"))) @0..10\nText(\"x\\n\") @4..6\nEnd(CodeBlock) @0..10\n" },
    { "IndentedCode", "    a\n    b\n",
      "Start(CodeBlock(Indented)) @0..12\nText(\"a\\n\") @4..6\nText(\"b\\n\") @10..12\nEnd(CodeBlock) @0..12\n" },
    { "HtmlBlockIsOneEventPerLine", "<div class=\"x\">\n<img src=\"a.png\">\n</div>\n",
      "Start(HtmlBlock) @0..41\nHtml(\"<div class=\\\"x\\\">\\n\") @0..16\nHtml(\"<img src=\\\"a.png\\\">\\n\") @16..34\n"
      "Html(\"</div>\\n\") @34..41\nEnd(HtmlBlock) @0..41\n" },
    { "InlineHtmlIsOneEventPerTag", "a <b>c</b>",
      "Start(Paragraph) @0..10\nText(\"a \") @0..2\nInlineHtml(\"<b>\") @2..5\nText(\"c\") @5..6\n"
      "InlineHtml(\"</b>\") @6..10\nEnd(Paragraph) @0..10\n" },
    { "TextSplitsAtReferencesAndEscapes", "a &amp; b\\*c &#35;",
      "Start(Paragraph) @0..18\nText(\"a \") @0..2\nText(\"&\") @2..7\nText(\" b\") @7..9\nText(\"*c \") @10..13\n"
      "Text(\"#\") @13..18\nEnd(Paragraph) @0..18\n" },
    { "InlineCodeCoversItsBackticks", "x ``a`b`` y",
      "Start(Paragraph) @0..11\nText(\"x \") @0..2\nCode(\"a`b\") @2..9\nText(\" y\") @9..11\nEnd(Paragraph) @0..11\n" },
    { "LinkAndImage", "[a *b*](/u \"t\") ![alt](i.png)",
      "Start(Paragraph) @0..29\nStart(Link { link_type: Inline, dest_url: \"/u\", title: \"t\", id: \"\" }) @0..15\n"
      "Text(\"a \") @1..3\nStart(Emphasis) @3..6\nText(\"b\") @4..5\nEnd(Emphasis) @3..6\nEnd(Link) @0..15\n"
      "Text(\" \") @15..16\nStart(Image { link_type: Inline, dest_url: \"i.png\", title: \"\", id: \"\" }) @16..29\n"
      "Text(\"alt\") @18..21\nEnd(Image) @16..29\nEnd(Paragraph) @0..29\n" },
    { "ReferenceLink", "[x][r]\n\n[r]: /dest 'T'\n",
      "Start(Paragraph) @0..7\nStart(Link { link_type: Reference, dest_url: \"/dest\", title: \"T\", id: \"r\" }) @0..6\n"
      "Text(\"x\") @1..2\nEnd(Link) @0..6\nEnd(Paragraph) @0..7\n" },
    { "Breaks", "a\nb  \nc\\\nd\n",
      "Start(Paragraph) @0..11\nText(\"a\") @0..1\nSoftBreak @1..2\nText(\"b\") @2..3\nHardBreak @3..6\n"
      "Text(\"c\") @6..7\nHardBreak @7..9\nText(\"d\") @9..10\nEnd(Paragraph) @0..11\n" },
    { "RuleAndHeadings", "# One\n***\nTwo\n---\n",
      "Start(Heading { level: H1, id: None, classes: [], attrs: [] }) @0..6\nText(\"One\") @2..5\nEnd(Heading(H1)) @0..6\n"
      "Rule @6..10\nStart(Heading { level: H2, id: None, classes: [], attrs: [] }) @10..18\nText(\"Two\") @10..13\n"
      "End(Heading(H2)) @10..18\n" },
    { "TightListHasNoParagraphs", "- a\n- b\n",
      "Start(List(None)) @0..8\nStart(Item) @0..4\nText(\"a\") @2..3\nEnd(Item) @0..4\nStart(Item) @4..8\n"
      "Text(\"b\") @6..7\nEnd(Item) @4..8\nEnd(List(false)) @0..8\n" },
    { "LooseOrderedList", "3. a\n\n4. b\n",
      "Start(List(Some(3))) @0..11\nStart(Item) @0..5\nStart(Paragraph) @3..5\nText(\"a\") @3..4\nEnd(Paragraph) @3..5\n"
      "End(Item) @0..5\nStart(Item) @6..11\nStart(Paragraph) @9..11\nText(\"b\") @9..10\nEnd(Paragraph) @9..11\n"
      "End(Item) @6..11\nEnd(List(true)) @0..11\n" },
    { "NestedQuote", "> a\n>> b\n",
      "Start(BlockQuote(None)) @0..9\nStart(Paragraph) @2..4\nText(\"a\") @2..3\nEnd(Paragraph) @2..4\n"
      "Start(BlockQuote(None)) @5..9\nStart(Paragraph) @7..9\nText(\"b\") @7..8\nEnd(Paragraph) @7..9\n"
      "End(BlockQuote(None)) @5..9\nEnd(BlockQuote(None)) @0..9\n" },
    { "LazyContinuationExtendsTheQuote", "> a\nb\n",
      "Start(BlockQuote(None)) @0..6\nStart(Paragraph) @2..6\nText(\"a\") @2..3\nSoftBreak @3..4\nText(\"b\") @4..5\n"
      "End(Paragraph) @2..6\nEnd(BlockQuote(None)) @0..6\n" },
    // U+0000 reads as U+FFFD everywhere; in running text it is a Text of its own.
    { "NulInText", std::string_view("a\0b", 3),
      "Start(Paragraph) @0..3\nText(\"a\") @0..1\nText(\"\xEF\xBF\xBD\") @1..2\nText(\"b\") @2..3\nEnd(Paragraph) @0..3\n" },
    { "NulInCodeSpanAndBlock", std::string_view("`\0`\n\n    \0\n", 11),
      "Start(Paragraph) @0..4\nCode(\"\xEF\xBF\xBD\") @0..3\nEnd(Paragraph) @0..4\n"
      "Start(CodeBlock(Indented)) @5..11\nText(\"\xEF\xBF\xBD\\n\") @9..11\nEnd(CodeBlock) @5..11\n" },
    { "NulInLinkDestinationAndLabel", std::string_view("[a](\0) [\0]\n\n[\xEF\xBF\xBD]: /u\n", 22),
      "Start(Paragraph) @0..11\nStart(Link { link_type: Inline, dest_url: \"\xEF\xBF\xBD\", title: \"\", id: \"\" }) @0..6\n"
      "Text(\"a\") @1..2\nEnd(Link) @0..6\nText(\" \") @6..7\n"
      "Start(Link { link_type: Shortcut, dest_url: \"/u\", title: \"\", id: \"\xEF\xBF\xBD\" }) @7..10\n"
      "Text(\"\xEF\xBF\xBD\") @8..9\nEnd(Link) @7..10\nEnd(Paragraph) @0..11\n" },
    { "CrLfLineEnds", "a\r\nb\r\n\r\nc",
      "Start(Paragraph) @0..6\nText(\"a\") @0..1\nSoftBreak @1..2\nText(\"b\") @3..4\nEnd(Paragraph) @0..6\n"
      "Start(Paragraph) @8..9\nText(\"c\") @8..9\nEnd(Paragraph) @8..9\n" },
};

INSTANTIATE_TEST_SUITE_P(Cases, EventStream, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EventStream, TextsPointIntoTheSourceUnlessDecoded) {
  std::string source = "plain *em* `code` &amp;";
  markdown::Events events = markdown::parse(source, Options::rich_text());
  for (const markdown::Event& e : events) {
    if (e.kind != markdown::EventKind::Text || e.text == "&") continue;
    EXPECT_EQ(e.text.data(), source.data() + e.range.start) << markdown::debug_form(e);
  }
}

TEST(EventStream, EventsOutliveAMove) {
  std::string source = "Some &copy; text";
  markdown::Events events = markdown::parse(source);
  markdown::Events moved = std::move(events);
  ASSERT_EQ(moved.size(), 5u);
  EXPECT_EQ(moved[2].text, "\xC2\xA9");
}

}  // namespace

namespace {

TEST(EventStream, PullingGivesTheSameEventsAsParse) {
  std::string source = "# T\n\n- a [b](c) `d`\n- e\n\n| x |\n|---|\n| y |\n\n```\ncode\n```\n";
  markdown::Events all = markdown::parse(source, markdown::Options::rich_text());
  markdown::Parser parser(source, markdown::Options::rich_text());
  markdown::Event event;
  std::size_t i = 0;
  while (parser.next(event)) {
    ASSERT_LT(i, all.size());
    EXPECT_EQ(markdown::debug_form(event), markdown::debug_form(all[i]));
    EXPECT_EQ(event.range, all[i].range);
    ++i;
  }
  EXPECT_EQ(i, all.size());
  EXPECT_FALSE(parser.next(event));
}

}  // namespace
