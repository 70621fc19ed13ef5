// The event stream as the rich text conversion reads it: kinds, tags, byte
// ranges and where text is split.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "event_dump.h"
#include "markdown/parser.h"

namespace events_test {

using markdown::Options;
using markdown_test::dump;

// Checks the parser's event stream in two ways: against written expectations, and by comparing
// events pulled one at a time from a Parser with those parse() collects at once. The table cases
// turn events into text through dump() and compare whole strings, which pins kind, tag data, byte
// range and order together. Later tests build long sources and share expect_pulled_as_collected,
// or walk the stream themselves where they also check tag addresses or computed ranges. Sources
// built at run time are kept in named strings, since undecoded texts point into them.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char* name;
  // A view with its own length, so a case can hold a NUL byte; the NUL cases pass the byte count
  // because a plain literal would end at the first one.
  std::string_view source;
  // Each event takes one line ending in a newline, the last one included, so an empty stream is
  // the empty string.
  std::string_view expected;
};

// Only the TEST_P below runs on this fixture. The plain TESTs named EventStream use the default
// one, and the prefix given at instantiation keeps the two suites apart.
class EventStream : public testing::TestWithParam<Case> {};

// Comparing the whole dump makes an extra, missing or reordered event fail as surely as a wrong
// one.
TEST_P(EventStream, MatchesExpectedEvents) {
  const Case& c = GetParam();
  EXPECT_EQ(dump(c.source, Options::rich_text()), c.expected);
}

// Ranges are half-open byte offsets into the source. In the fenced case the opening line is 8
// bytes, so the first code line is 8..18, the second 18..25, and the 4-byte closing fence brings
// the block to 29. Bytes that yield no text leave gaps: the backslash of an escaped star at offset
// 9 lies between Text 7..9 and Text 10..13. With CR LF a soft break covers just the CR, 1..2, and
// the next text starts at 3.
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

// Names each test after its case instead of its index, as in
// Cases/EventStream.MatchesExpectedEvents/Empty, so a failure or a filter keeps its meaning when
// rows are added.
INSTANTIATE_TEST_SUITE_P(Cases, EventStream, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Compares addresses, not contents: a Text that needed no decoding must be a view of the source
// bytes at its range, not an equal copy.
TEST(EventStream, TextsPointIntoTheSourceUnlessDecoded) {
  std::string source = "plain *em* `code` &amp;";
  markdown::Events events = markdown::parse(source, Options::rich_text());
  for (const markdown::Event& e : events) {
    // The Text for the character reference is decoded, one character for five source bytes, so it
    // is exempt. Code is left out too: its range begins at the backtick, one byte before its text.
    if (e.kind != markdown::EventKind::Text || e.text == "&") continue;
    EXPECT_EQ(e.text.data(), source.data() + e.range.start) << markdown::debug_form(e);
  }
}

// The decoded sign is two UTF-8 bytes that occur nowhere in the source, so its view needs other
// storage, which has to stay valid when the collection is moved.
TEST(EventStream, EventsOutliveAMove) {
  std::string source = "Some &copy; text";
  markdown::Events events = markdown::parse(source);
  markdown::Events moved = std::move(events);
  // Start, "Some ", the sign, " text" and End make five, with the sign at index 2. The check is
  // fatal because the next line indexes the vector.
  ASSERT_EQ(moved.size(), 5u);
  EXPECT_EQ(moved[2].text, "\xC2\xA9");
}

}  // namespace events_test

namespace events_test {

TEST(EventStream, PullingGivesTheSameEventsAsParse) {
  // Mixes leaf blocks, a tight list with inline content, a table and fenced code, so pulling has
  // to cross from one kind of block to another.
  std::string source = "# T\n\n- a [b](c) `d`\n- e\n\n| x |\n|---|\n| y |\n\n```\ncode\n```\n";
  markdown::Events all = markdown::parse(source, markdown::Options::rich_text());
  markdown::Parser parser(source, markdown::Options::rich_text());
  // One Event is refilled by each call to next(), so nothing from an earlier pull may linger in
  // it.
  markdown::Event event;
  std::size_t i = 0;
  while (parser.next(event)) {
    // Must be fatal: a longer pulled stream would otherwise index past the end of the collected
    // one.
    ASSERT_LT(i, all.size());
    EXPECT_EQ(markdown::debug_form(event), markdown::debug_form(all[i]));
    EXPECT_EQ(event.range, all[i].range);
    ++i;
  }
  // The loop alone would accept a pulled stream that stops early.
  EXPECT_EQ(i, all.size());
  // Asking again after the end must keep giving false, not restart or read on.
  EXPECT_FALSE(parser.next(event));
}

}  // namespace events_test

namespace events_test {

using markdown::EventKind;
using markdown::TagKind;

// Holds an event as plain values, because the ranges below are computed from the depth and cannot
// be written out as dump text.
struct Expected {
  EventKind kind;
  // Empty for a Text, which has no tag to compare.
  std::optional<TagKind> tag;
  std::size_t start;
  std::size_t end;
};

// Quotes nested deeper than the levels the parser keeps at hand: the inner
// five close at a blank line that reaches only the outer ones, which then
// take a second paragraph. Every range must come back exactly.
TEST(EventStream, DeepQuotesCloseInPartWithTheirRanges) {
  // 31 to 34 lie on both sides of 32, and 40 and 100 go well past it. A depth must be above 5,
  // since k - 5 quotes stay open.
  for (std::size_t k : { 31u, 32u, 33u, 34u, 40u, 100u }) {
    // The three lines are k + 3, k - 4 and k - 2 bytes long, so the third starts at 2k - 1.
    std::string source = std::string(k, '>') + " a\n" + std::string(k - 5, '>') + "\n" + std::string(k - 5, '>') + " b\n";
    // The sum of the three line lengths. For k = 31 that is 34 + 27 + 29 = 90.
    std::size_t end = 3 * k - 3;
    std::vector<Expected> expected;
    for (std::size_t i = 1; i <= k; ++i) {
      // Quote i starts at its own marker, offset i - 1. The inner five end with the first line at
      // k + 3, the others with the source. For k = 31, quotes 27 to 31 end at 34 and the rest at
      // 90.
      expected.push_back({ EventKind::Start, TagKind::BlockQuote, i - 1, i > k - 5 ? k + 3 : end });
    }
    expected.push_back({ EventKind::Start, TagKind::Paragraph, k + 1, k + 3 });
    expected.push_back({ EventKind::Text, std::nullopt, k + 1, k + 2 });
    expected.push_back({ EventKind::End, TagKind::Paragraph, k + 1, k + 3 });
    // Ends come innermost first, and these five must appear before the second paragraph starts.
    for (std::size_t i = k; i > k - 5; --i) expected.push_back({ EventKind::End, TagKind::BlockQuote, i - 1, k + 3 });
    // The third line starts at 2k - 1, and k - 5 markers and a space precede its text: 3k - 5.
    expected.push_back({ EventKind::Start, TagKind::Paragraph, 3 * k - 5, end });
    expected.push_back({ EventKind::Text, std::nullopt, 3 * k - 5, 3 * k - 4 });
    expected.push_back({ EventKind::End, TagKind::Paragraph, 3 * k - 5, end });
    // The index is unsigned, so the loop stops on reaching 0 and never steps below it.
    for (std::size_t i = k - 5; i >= 1; --i) expected.push_back({ EventKind::End, TagKind::BlockQuote, i - 1, end });

    markdown::Parser parser(source, Options::rich_text());
    markdown::Event event;
    std::size_t n = 0;
    while (parser.next(event)) {
      ASSERT_LT(n, expected.size()) << k;
      const Expected& x = expected[n];
      EXPECT_EQ(event.kind, x.kind) << k << " event " << n;
      // The tag kind is asked for only when one is expected, as a Text has none.
      if (x.tag) {
        EXPECT_EQ(event.tag_kind(), *x.tag) << k << " event " << n;
      }
      EXPECT_EQ(event.range, (markdown::Range { x.start, x.end })) << k << " event " << n;
      ++n;
    }
    EXPECT_EQ(n, expected.size()) << k;
  }
}

// Pulls `source` one event at a time and checks each against the collected
// stream; gives the number of events.
std::size_t expect_pulled_as_collected(const std::string& source) {
  markdown::Events all = markdown::parse(source, Options::rich_text());
  markdown::Parser parser(source, Options::rich_text());
  markdown::Event event;
  std::size_t i = 0;
  while (parser.next(event)) {
    // A fatal ASSERT works only in functions returning void, so the overrun is reported and left
    // by hand before all[i] is read.
    if (i >= all.size()) {
      ADD_FAILURE() << "more events pulled than collected";
      return i;
    }
    EXPECT_EQ(markdown::debug_form(event), markdown::debug_form(all[i])) << i;
    EXPECT_EQ(event.range, all[i].range) << i;
    // Stops at the first mismatch, since one slip would shift thousands of later events. It looks
    // at the whole current test, so after a failure in an earlier call this one also returns at
    // its first event.
    if (::testing::Test::HasFailure()) return i;
    ++i;
  }
  EXPECT_EQ(i, all.size());
  return all.size();
}

// Long code and HTML blocks, tables and deep nests come out over many pulls;
// the events are the ones parse() collects at once.
TEST(EventStream, PullingLongBlocksInStepsGivesTheCollectedEvents) {
  std::string source = "```py\n";
  for (int i = 0; i < 3000; ++i) source += "line\n";
  // The block opens as an HTML comment, which ends only at its closing marker, so the 3000 blank
  // lines stay inside it.
  source += "```\n\n<!--\n";
  for (int i = 0; i < 3000; ++i) source += "\n";
  source += "-->\n\n| a | b |\n|:--|--:|\n";
  for (int i = 0; i < 3000; ++i) source += "| x | *y* |\n";
  source += "\n" + std::string(700, '>') + " q\n";
  // Builds 400 nested lists on one line. The text added after them also keeps the line from being
  // read as a thematic break.
  for (int i = 0; i < 400; ++i) source += "- ";
  source += "[ ] t\n";
  expect_pulled_as_collected(source);
}

// A table row comes out cell by cell, and a cell's inline content over
// several pulls: a wide head row, a long cell, a wide body and short rows
// padded out still give the collected events.
TEST(EventStream, PullingWideTablesAndLongCellsInStepsGivesTheCollectedEvents) {
  std::string wide = "|";
  std::string delimiter = "|";
  // Head and delimiter row grow together, because a table is recognised only if both have the same
  // number of cells.
  for (int i = 0; i < 2000; ++i) wide += "*a*|", delimiter += "-|";
  std::string long_cell = "|a|b|\n|-|-|\n|";
  for (int i = 0; i < 3000; ++i) long_cell += "*a* ";
  // The last row has one cell for two columns, so the other must be filled in as empty.
  long_cell += "| `c` |\n|x|\n";
  std::string body = wide + "\n" + delimiter + "\n";
  for (int r = 0; r < 3; ++r) body += wide + "\n";
  body += "|short|\n";
  // The three sources are a table with a head alone, one with a very long cell, and one with wide
  // rows and a short row to pad to 2000 cells.
  for (const std::string& source : { wide + "\n" + delimiter + "\n", long_cell, body }) {
    std::size_t count = expect_pulled_as_collected(source);
    // Two streams that were both cut short would still agree, so this makes sure the input really
    // yields many events.
    EXPECT_GT(count, 6000u);
  }
}

// A run of quotes shares one record but still comes out one event per
// quote, across pulls; so do emphasis runs matched while scanning.
TEST(EventStream, PullingQuoteAndEmphasisRunsInStepsGivesTheCollectedEvents) {
  // The last bracket opens before the 3000 repeats and closes after them, so they all sit inside
  // one link's text.
  std::string source = "'" + std::string(5000, '\'') + " a \"" + std::string(5000, '"') + " b [";
  for (int i = 0; i < 3000; ++i) source += "*a* \"c\" ";
  source += "](u)\n";
  std::size_t count = expect_pulled_as_collected(source);
  // The runs hold 10,002 quotes; the repeats add 9,000 emphasis events and 6,000 quotes, which is
  // 25,002 before other text is counted.
  EXPECT_GT(count, 20000u);
}

// Links of every kind and footnote definitions come out over many pulls as
// parse() collects them; each End points at its Start's tag, and pulling
// reuses tags, so a long paragraph of links holds only a few.
TEST(EventStream, PullingLinksInStepsGivesTheCollectedEventsAndReusesTags) {
  std::string source = "[r]: /ref \"T\"\n\n";
  for (int i = 0; i < 1500; ++i) {
    std::string n = std::to_string(i);
    // Each round gives eight tags: the links a, b and c, an image and the link around it, an angle
    // autolink, a bare www link and a bare email address. The title of b contains an escaped
    // quote, so it is not a plain slice of the source and differs from round to round.
    source += "[a](/" + n + ") [b](<x\\" + n + "> \"t\\\"" + n + "\") [c][r] [![i](/" + n + ".png)](/w) <http://a.b/" + n +
              "> www.x" + n + ".org a" + n + "@b.cd ";
  }
  source += "\n\n";
  for (int i = 0; i < 500; ++i) source += "[^" + std::to_string(i) + "]: note\n\n";
  Options options = Options::all();
  markdown::Events all = markdown::parse(source, options);
  markdown::Parser parser(source, options);
  markdown::Event event;
  std::size_t i = 0;
  // A stack, because an image sits inside a link: its End arrives while the outer link is still
  // open.
  std::vector<const markdown::Tag*> open;
  // Counts distinct tag addresses, which shows how many tags were in use over the whole run.
  std::set<const markdown::Tag*> seen;
  std::size_t links = 0;
  while (parser.next(event)) {
    ASSERT_LT(i, all.size());
    ASSERT_EQ(markdown::debug_form(event), markdown::debug_form(all[i])) << i;
    ASSERT_EQ(event.range, all[i].range) << i;
    // The event kind is tested first, so the tag is read only on Start and End events.
    bool reusable = (event.kind == EventKind::Start || event.kind == EventKind::End) &&
                    (event.tag->kind == TagKind::Link || event.tag->kind == TagKind::Image ||
                     event.tag->kind == TagKind::FootnoteDefinition);
    if (reusable && event.kind == EventKind::Start) {
      open.push_back(event.tag);
      seen.insert(event.tag);
      ++links;
    } else if (reusable) {
      ASSERT_FALSE(open.empty());
      // Holding the same address from Start to End means a tag may not be handed out again while
      // it is open.
      EXPECT_EQ(event.tag, open.back()) << i;
      // An End event's own debug form leaves out the link data, so the tag is compared directly to
      // show that nothing overwrote it in between.
      EXPECT_EQ(markdown::debug_form(*event.tag), markdown::debug_form(*all[i].tag)) << i;
      open.pop_back();
    }
    ++i;
  }
  EXPECT_EQ(i, all.size());
  // 1500 rounds of eight plus 500 footnote definitions make 12,500.
  EXPECT_EQ(links, 1500u * 8 + 500u);
  EXPECT_LT(seen.size(), 400u) << "tags are reused once their End events are pulled";
}

// Blocks of equal data may share a tag; each still reads its own.
TEST(EventStream, BlocksKeepTheirOwnTagData) {
  Options options = Options::rich_text();
  std::string source =
      "```a\n```\n```b\n```\n```a\n```\n\n|x|\n|:-|\n\n|x|\n|-:|\n\n# h\n## i\n# j {#k}\n\n[^f]: a\n\n[^g]: b\n\n[^f]: c\n";
  std::vector<std::string> starts;
  // The temporary Events live only as long as the loop, so tag data is copied into owned strings
  // to be compared afterwards.
  for (const markdown::Event& e : markdown::parse(source, options)) {
    if (e.kind != EventKind::Start) continue;
    const markdown::Tag& t = *e.tag;
    switch (t.kind) {
      case TagKind::CodeBlock: starts.push_back("code " + std::string(t.info)); break;
      case TagKind::Table: starts.push_back("table " + std::string(markdown::alignment_name(t.alignments[0]))); break;
      case TagKind::Heading:
        // The attributes pointer is null for a plain heading, which then reads "h1", while the one
        // with an id reads "h1 k".
        starts.push_back("h" + std::to_string(t.heading_level) +
                         (t.heading_attributes ? " " + std::string(t.heading_attributes->id.value_or("")) : ""));
        break;
      case TagKind::FootnoteDefinition: starts.push_back("note " + std::string(t.label)); break;
      default: break;
    }
  }
  // The values a and f return after b and g, and the two tables differ only in alignment, so a tag
  // shared with the wrong block would show up here.
  std::vector<std::string> expected = { "code a", "code b", "code a", "table Left", "table Right",
                                        "h1", "h2", "h1 k", "note f", "note g", "note f" };
  EXPECT_EQ(starts, expected);
}

}  // namespace events_test
