// The extensions, each switched on alone or in the set the rich text
// conversion uses, checked through the test HTML writer.

#include <gtest/gtest.h>

#include "event_dump.h"
#include "markdown/parser.h"
#include "render_case.h"

namespace extensions_test {

using markdown::Options;
using namespace std::literals;

// Checks what the Markdown extensions add, first as HTML and then as events. Each row of the case
// table carries its own Options, mostly built by only(), which takes a pointer to a bool member
// and sets that one flag on a default Options, so an effect can be traced to one extension. The
// parameterized test hands each row to the shared expect_renders. The tests after the table use
// the rich text option set and compare dump() output, because byte ranges, alert kinds and some
// tag data do not show in the HTML.
Options only(bool Options::*flag) {
  // Flags other than the chosen one keep their defaults, so a changed default would reach nearly
  // every row of the table.
  Options o;
  // The member pointer lets a row name its flag directly, as in only(&Options::tables), and a
  // misspelt flag fails to compile.
  o.*flag = true;
  return o;
}

using Case = markdown_test::RenderCase;

// The parameter is the whole row, options included, so one test body serves all the extensions as
// well as the rows with plain CommonMark options.
class Extension : public testing::TestWithParam<Case> {};

// The body holds no logic of its own: how a row is parsed, rendered and compared is decided in the
// shared helper, and a change there affects every row.
TEST_P(Extension, RendersAsExpected) {
  markdown_test::expect_renders(GetParam());
}

// Rows give name, options, source and expected HTML. Many pair an extension's effect with input
// that must stay text, such as a delimiter row with too few cells. A short body row is padded: "|
// f |" under two columns gives a second, empty cell that still carries its column's alignment. The
// NUL row needs the sv suffix to keep the bytes after the NUL. Where a hex escape is followed by
// "b.com" the literal is split in two, because b is a hex digit and would be read as part of the
// escape.
const Case kCases[] = {
    // Tables.
    { "Table", only(&Options::tables), "| a | b |\n|:-|-:|\n| c \\| x | `d\\|e` |\n| f |\n\nafter\n",
      "<table><thead><tr><th align=\"left\">a</th><th align=\"right\">b</th></tr></thead><tbody><tr>"
      "<td align=\"left\">c | x</td><td align=\"right\"><code>d|e</code></td></tr><tr><td align=\"left\">f</td>"
      "<td align=\"right\"></td></tr></tbody></table>\n<p>after</p>\n" },
    { "TableNeedsMatchingHeader", only(&Options::tables), "| a | b |\n| --- |\n",
      "<p>| a | b |\n| --- |</p>\n" },
    { "TableHeadOnly", only(&Options::tables), "a | b\n--- | :-:\n",
      "<table><thead><tr><th>a</th><th align=\"center\">b</th></tr></thead></table>\n" },
    { "TableAfterParagraphLine", only(&Options::tables), "intro\n| a |\n| - |\n| b |\n> q\n",
      "<p>intro</p>\n<table><thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>\n"
      "<blockquote>\n<p>q</p>\n</blockquote>\n" },
    { "TableAfterParagraphLines", only(&Options::tables), "x\ny\n| a |\n| - |\n",
      "<p>x\ny</p>\n<table><thead><tr><th>a</th></tr></thead></table>\n" },
    { "TablesOffByDefault", Options::commonmark(), "| a |\n| - |\n", "<p>| a |\n| - |</p>\n" },
    { "HardBreakBeforeARowOfTheWrongWidth", only(&Options::tables), "a  \n-|-\n", "<p>a<br />\n-|-</p>\n" },
    { "TableOfOneColumnWithoutPipes", only(&Options::tables), "a\n-:\nb\n",
      "<table><thead><tr><th align=\"right\">a</th></tr></thead><tbody><tr><td align=\"right\">b</td></tr>"
      "</tbody></table>\n" },
    { "DelimiterRowEndsInVerticalTabOrFormFeed", only(&Options::tables), "|a|\n|-|\f\n|b|\n\n|c|\n|:-|\v\n",
      "<table><thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>\n"
      "<table><thead><tr><th align=\"left\">c</th></tr></thead></table>\n" },
    // A backslash before a pipe keeps it in the cell even when it is itself
    // escaped; the cell then reads as if that backslash were not there.
    { "TableHeaderWhoseLastPipeFollowsAnEscapedBackslash", only(&Options::tables), "|a\\\\|\n|-|\n",
      "<table><thead><tr><th>a|</th></tr></thead></table>\n" },
    { "TableRowWithAnEscapedBackslashBeforeAPipeHasOneCellFewer", only(&Options::tables), "|a\\\\|b|\n|-|-|\n",
      "<p>|a\\|b|\n|-|-|</p>\n" },
    { "TableCellWithBackslashesBeforePipes", only(&Options::tables), "|a\\\\\\|b\\\\\\\\| `c\\\\|d` |\n|-|\n",
      "<table><thead><tr><th>a\\|b\\| <code>c\\|d</code></th></tr></thead></table>\n" },
    // Strikethrough.
    { "Strikethrough", only(&Options::strikethrough), "~~a~~ ~b~ ~~~c~~~ ~~d~",
      "<p><del>a</del> <del>b</del> ~~~c~~~ ~~d~</p>\n" },
    // Task lists.
    { "TaskList", only(&Options::task_lists), "- [ ] todo\n- [x] done\n- [X] Done\n- [ ]\n- [y] no\n",
      "<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> todo</li>\n"
      "<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> done</li>\n"
      "<li><input type=\"checkbox\" disabled=\"\" checked=\"\" /> Done</li>\n<li>[ ]</li>\n<li>[y] no</li>\n</ul>\n" },
    { "TaskListInLooseItem", only(&Options::task_lists), "* [ ] a\n\n  b\n",
      "<ul>\n<li>\n<p><input type=\"checkbox\" disabled=\"\" /> a</p>\n<p>b</p>\n</li>\n</ul>\n" },
    // Extended autolinks.
    { "BareWwwLink", only(&Options::autolinks), "Visit www.commonmark.org/help for more info.",
      "<p>Visit <a href=\"http://www.commonmark.org/help\">www.commonmark.org/help</a> for more info.</p>\n" },
    { "BareUrlTrimsPunctuation", only(&Options::autolinks), "See https://example.com/a_(b)_c?q=1. (www.a.com)",
      "<p>See <a href=\"https://example.com/a_(b)_c?q=1\">https://example.com/a_(b)_c?q=1</a>. "
      "(<a href=\"http://www.a.com\">www.a.com</a>)</p>\n" },
    { "BareEmail", only(&Options::autolinks), "mail foo.bar+x@example.co.uk.",
      "<p>mail <a href=\"mailto:foo.bar+x@example.co.uk\">foo.bar+x@example.co.uk</a>.</p>\n" },
    { "BareEmailWithUnderscores", only(&Options::autolinks), "foo_bar@example.com a_b_c@x.org",
      "<p><a href=\"mailto:foo_bar@example.com\">foo_bar@example.com</a> "
      "<a href=\"mailto:a_b_c@x.org\">a_b_c@x.org</a></p>\n" },
    { "BareEmailTakesBackAnOpeningUnderscore", only(&Options::autolinks), "x._y@example.com",
      "<p><a href=\"mailto:x._y@example.com\">x._y@example.com</a></p>\n" },
    { "BareEmailStopsAtEmphasis", only(&Options::autolinks), "*a*b_c@example.com",
      "<p><em>a</em><a href=\"mailto:b_c@example.com\">b_c@example.com</a></p>\n" },
    { "NoBareLinkWithoutHost", only(&Options::autolinks), "http:// and a@b and xwww.a.com",
      "<p>http:// and a@b and xwww.a.com</p>\n" },
    { "BareUrlAfterQuote", only(&Options::autolinks), "\"http://a.b\" 'http://a.b' xhttp://a.b",
      "<p>&quot;<a href=\"http://a.b\">http://a.b</a>&quot; '<a href=\"http://a.b\">http://a.b</a>' xhttp://a.b</p>\n" },
    { "BareLinksInsideUnderscoreEmphasis", only(&Options::autolinks), "_a@b.cd_ _www.a.b_ _http://a.b_ www.a.b_",
      "<p><em><a href=\"mailto:a@b.cd\">a@b.cd</a></em> <em><a href=\"http://www.a.b\">www.a.b</a></em> "
      "<em><a href=\"http://a.b\">http://a.b</a></em> <a href=\"http://www.a.b\">www.a.b</a>_</p>\n" },
    { "BareLinksThroughNul", only(&Options::autolinks), "www.a\0b.com http://a\0b.c/"sv,
      "<p><a href=\"http://www.a%EF%BF%BDb.com\">www.a\xEF\xBF\xBD" "b.com</a> "
      "<a href=\"http://a%EF%BF%BDb.c/\">http://a\xEF\xBF\xBD" "b.c/</a></p>\n" },
    { "AddressesThatLinkNothing", only(&Options::autolinks), "a@b.c@ a@b.c\\_ a@b.cd_ www.a.b_/x",
      "<p>a@b.c@ a@b.c_ a@b.cd_ www.a.b_/x</p>\n" },
    { "EmphasisAroundNoAddress", only(&Options::autolinks), "_@.c~_", "<p><em>@.c~</em></p>\n" },
    { "NoBareLinkInsideLink", only(&Options::autolinks), "[www.a.com](/x)",
      "<p><a href=\"/x\">www.a.com</a></p>\n" },
    { "NoBareLinkInsideLinkText", only(&Options::autolinks), "[a@b.cd](u) [a http://b.c](u) [a www.b.c](u)",
      "<p><a href=\"u\">a@b.cd</a> <a href=\"u\">a http://b.c</a> <a href=\"u\">a www.b.c</a></p>\n" },
    { "NoBareLinkInsideImageDescription", only(&Options::autolinks), "[![a x@y.z](u) b](v)",
      "<p><a href=\"v\"><img src=\"u\" alt=\"a x@y.z\" /> b</a></p>\n" },
    { "BareAddressInBracketsThatLinkNothing", only(&Options::autolinks), "[a@b.cd] and [x",
      "<p>[<a href=\"mailto:a@b.cd\">a@b.cd</a>] and [x</p>\n" },
    { "AutolinkInsideBracketsLeavesThemText", Options::commonmark(), "[<http://a.b>](u) ![<http://a.b>](u)",
      "<p>[<a href=\"http://a.b\">http://a.b</a>](u) <img src=\"u\" alt=\"http://a.b\" /></p>\n" },
    // Footnotes.
    { "Footnotes", only(&Options::footnotes), "Text[^1] and [^missing].\n\n[^1]: The note\n    more\n\n    second\n",
      "<p>Text<sup class=\"footnote-reference\"><a href=\"#1\">1</a></sup> and <sup class=\"footnote-reference\">"
      "<a href=\"#missing\">missing</a></sup>.</p>\n<div class=\"footnote-definition\" id=\"1\">"
      "<sup class=\"footnote-definition-label\">1</sup>\n<p>The note\nmore</p>\n<p>second</p>\n</div>\n" },
    { "FootnoteReferenceAfterBang", only(&Options::footnotes), "x![^1] ![^2](u)\n\n[^1]: n\n",
      "<p>x!<sup class=\"footnote-reference\"><a href=\"#1\">1</a></sup> !<sup class=\"footnote-reference\">"
      "<a href=\"#2\">2</a></sup>(u)</p>\n<div class=\"footnote-definition\" id=\"1\">"
      "<sup class=\"footnote-definition-label\">1</sup>\n<p>n</p>\n</div>\n" },
    { "ImageWhoseTextIsNoFootnote", only(&Options::footnotes), "![^a b](u)",
      "<p><img src=\"u\" alt=\"^a b\" /></p>\n" },
    // Smart punctuation.
    { "SmartPunctuation", only(&Options::smart_punctuation), "\"Hi\" -- it's 'so'... --- ok - x",
      "<p>\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s \xE2\x80\x98so\xE2\x80\x99\xE2\x80\xA6 "
      "\xE2\x80\x94 ok - x</p>\n" },
    // Heading attributes.
    { "HeadingAttributes", only(&Options::heading_attributes), "# Title {#top .a .b k=v}\nSub {#s}\n===\n# Plain {not closed\n",
      "<h1 id=\"top\" class=\"a b\">Title</h1>\n<h1 id=\"s\">Sub</h1>\n<h1>Plain {not closed</h1>\n" },
    { "SetextHeadingAttributesOnItsLastLine", only(&Options::heading_attributes), "a {\nb {#s}\n===\nc\n{#t}\n---\n",
      "<h1 id=\"s\">a {\nb</h1>\n<h2 id=\"t\">c</h2>\n" },
    // Metadata blocks.
    { "YamlMetadata", only(&Options::metadata_blocks), "---\ntitle: a\n---\nbody\n", "<p>body</p>\n" },
    { "PlusMetadata", only(&Options::metadata_blocks), "+++\na = 1\n+++\n", "" },
    { "MetadataNeedsContentAndCloser", only(&Options::metadata_blocks), "---\n\ntext\n---\n",
      "<hr />\n<h2>text</h2>\n" },
    { "MetadataOnlyAtStart", only(&Options::metadata_blocks), "a\n\n---\nb: c\n---\n",
      "<p>a</p>\n<hr />\n<h2>b: c</h2>\n" },
    // Math.
    { "Math", only(&Options::math), "$x^2$ and $$\\sum_i$$ but $5 or $6, $ a $.",
      "<p><span class=\"math math-inline\">x^2</span> and <span class=\"math math-display\">\\sum_i</span> but "
      "$5 or $6, $ a $.</p>\n" },
    { "EscapedDollarOpensNothing", only(&Options::math), "\\$a$", "<p>$a$</p>\n" },
    { "DisplayMathOverLines", only(&Options::math), "$$\na*b*c\n$$\n",
      "<p><span class=\"math math-display\">\na*b*c\n</span></p>\n" },
    { "MathContentIsLiteral", only(&Options::math), "$a_1 *b* c_2$", "<p><span class=\"math math-inline\">a_1 *b* c_2</span></p>\n" },
    // Alerts.
    { "Alert", only(&Options::alerts), "> [!WARNING]\n> Careful\n\n> [!nope]\n> x\n",
      "<blockquote>\n<p>Careful</p>\n</blockquote>\n<blockquote>\n<p>[!nope]\nx</p>\n</blockquote>\n" },
    // Definition lists.
    { "DefinitionList", only(&Options::definition_lists), "Term\n: Definition\n: Another\n",
      "<dl>\n<dt>Term</dt>\n<dd>Definition</dd>\n<dd>Another</dd>\n</dl>\n" },
    { "DefinitionListContinues", only(&Options::definition_lists), "A\nB\n: one\n\nC\n: two\n  more\n\nplain\n",
      "<dl>\n<dt>A</dt>\n<dt>B</dt>\n<dd>\n<p>one</p>\n</dd>\n<dt>C</dt>\n<dd>\n<p>two\nmore</p>\n</dd>\n</dl>\n"
      "<p>plain</p>\n" },
    { "ColonWithoutTermIsText", only(&Options::definition_lists), ": alone\n", "<p>: alone</p>\n" },
};

// Test names come from the rows through the shared case_name, so a new row needs a name not yet
// used in this table.
INSTANTIATE_TEST_SUITE_P(Cases, Extension, testing::ValuesIn(kCases),
                         markdown_test::case_name);

// The event forms the rich text conversion depends on.
TEST(ExtensionEvents, AlertMarkerLineIsInNoText) {
  // The HTML rows render an alert as a plain blockquote, so its kind is checked here. The marker
  // line takes 10 bytes, 0..10, and belongs to the quote's range alone. The paragraph begins after
  // the second line's marker and space, at 12, not at the marker line. Both Start and End carry
  // the kind.
  EXPECT_EQ(markdown_test::dump("> [!NOTE]\n> hi\n", Options::rich_text()),
            "Start(BlockQuote(Some(Note))) @0..15\nStart(Paragraph) @12..15\nText(\"hi\") @12..14\n"
            "End(Paragraph) @12..15\nEnd(BlockQuote(Some(Note))) @0..15\n");
}

// Text produced by smart punctuation is not a slice of the source, so its length says nothing
// about where it came from; only the range does.
TEST(ExtensionEvents, SmartPunctuationKeepsSourceRanges) {
  // The opening quote is one source byte, 0..1, but three bytes of UTF-8 text. The ellipsis is
  // also three bytes of text and stands for the three dots at 3..6. Each replaced mark is a Text
  // of its own, not merged with the letter next to it.
  EXPECT_EQ(markdown_test::dump("\"a\"...", Options::rich_text()),
            "Start(Paragraph) @0..6\nText(\"\xE2\x80\x9C\") @0..1\nText(\"a\") @1..2\nText(\"\xE2\x80\x9D\") @2..3\n"
            "Text(\"\xE2\x80\xA6\") @3..6\nEnd(Paragraph) @0..6\n");
}

// Covers two inline events that carry their content in the event itself, and a definition that
// wraps blocks between a Start and an End.
TEST(ExtensionEvents, MathAndFootnoteEvents) {
  // The math range 0..5 includes both dollar signs, while its text is just the content. The
  // reference at 5..9 likewise covers brackets and caret but reports only the label. The
  // definition starts at 11, after the blank line, and its 6-byte prefix puts the inner paragraph
  // at 17.
  EXPECT_EQ(markdown_test::dump("$x^2$[^n]\n\n[^n]: note\n", Options::rich_text()),
            "Start(Paragraph) @0..10\nInlineMath(\"x^2\") @0..5\nFootnoteReference(\"n\") @5..9\nEnd(Paragraph) @0..10\n"
            "Start(FootnoteDefinition(\"n\")) @11..22\nStart(Paragraph) @17..22\nText(\"note\") @17..21\n"
            "End(Paragraph) @17..22\nEnd(FootnoteDefinition) @11..22\n");
}

// Joins two extensions in one source, with a blank line between them to end the table before the
// list starts.
TEST(ExtensionEvents, TableCellsAndTaskMarker) {
  // The delimiter row at 4..8 has no event of its own; what it says appears as the alignments in
  // the Table tag. Head cells sit directly in TableHead, with no TableRow around them, so a reader
  // of the stream must treat the head as a row. In the list the marker covers 15..18 and the text
  // starts at 19, so the space between them is in neither. The item is tight, so marker and text
  // come without a paragraph.
  EXPECT_EQ(markdown_test::dump("|a|\n|-|\n|b|\n\n- [x] t\n", Options::rich_text()),
            "Start(Table([None])) @0..12\nStart(TableHead) @0..4\nStart(TableCell) @1..2\nText(\"a\") @1..2\n"
            "End(TableCell) @1..2\nEnd(TableHead) @0..4\nStart(TableRow) @8..12\nStart(TableCell) @9..10\n"
            "Text(\"b\") @9..10\nEnd(TableCell) @9..10\nEnd(TableRow) @8..12\nEnd(Table) @0..12\n"
            "Start(List(None)) @13..21\nStart(Item) @13..21\nTaskListMarker(true) @15..18\nText(\"t\") @19..20\n"
            "End(Item) @13..21\nEnd(List(false)) @13..21\n");
}

// The metadata has to come first, since such a block is recognised only at the very start of the
// source; the heading can then follow at once.
TEST(ExtensionEvents, MetadataAndHeadingAttributes) {
  // The HTML rows show neither metadata text nor attributes such as k=v, so both are checked here.
  // The metadata block takes 4 + 6 + 4 = 14 bytes, fences included, and its Text holds only the
  // line between them. A bare k is listed with no value, and the braces fall within the heading's
  // range 14..29 but in no Text.
  EXPECT_EQ(markdown_test::dump("+++\na = 1\n+++\n## H {#i .c k}\n", Options::rich_text()),
            "Start(MetadataBlock(PlusesStyle)) @0..14\nText(\"a = 1\\n\") @4..10\nEnd(MetadataBlock(PlusesStyle)) @0..14\n"
            "Start(Heading { level: H2, id: Some(\"i\"), classes: [\"c\"], attrs: [(\"k\", None)] }) @14..29\n"
            "Text(\"H\") @17..18\nEnd(Heading(H2)) @14..29\n");
}

// Uses the smallest list, one term and one definition, which makes it the tight form.
TEST(ExtensionEvents, DefinitionListEvents) {
  // The title takes the whole first line, 0..2, line end included, and the definition starts at
  // its colon, 2, with the text after colon and space at 4. No Paragraph events surround the text
  // here; in the table above, a definition followed by a blank line and another term does get
  // them.
  EXPECT_EQ(markdown_test::dump("T\n: d\n", Options::rich_text()),
            "Start(DefinitionList) @0..6\nStart(DefinitionListTitle) @0..2\nText(\"T\") @0..1\n"
            "End(DefinitionListTitle) @0..2\nStart(DefinitionListDefinition) @2..6\nText(\"d\") @4..5\n"
            "End(DefinitionListDefinition) @2..6\nEnd(DefinitionList) @0..6\n");
}

}  // namespace extensions_test
