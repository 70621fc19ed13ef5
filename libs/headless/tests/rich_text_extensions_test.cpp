// The markdown extensions the rich text reads messages with, one case each:
// each on, and bare domains (the parser's autolinks) off.

#include <gtest/gtest.h>

#include <string>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"

namespace headless::components::rich_text::rich_text {
namespace {

// Joins the debug form of the items, one to a line, so an expected string can span neighbouring
// items and pin their order.
std::string lines_of(std::string_view source) {
  std::string out;
  for (const auto& item : markdown::markdown_to_markup(source)) out += debug(item) + "\n";
  return out;
}

// Moves on by one byte after a match, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& haystack, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(RichTextExtensions, EachExtensionOfTheMessageSetIsOn) {
  struct Case {
    const char* extension;
    std::string_view source;
    std::string_view shows;
  };
  // Pairs in the listing are (source, displayed) offsets. In the heading case the text runs from
  // source 2 to 7 and the closing tag follows at once, so the attributes leave no text behind. In
  // the alert, "careful" starts at source 12, after the ten bytes of the marker line and the two
  // of "> ", but at displayed 0.
  const Case cases[] = {
      {"tables", "| a |\n|---|\n| b |\n", "Tag(Table(TableTag { column_alignments: [None], row_count: 1"},
      {"footnotes", "x[^n]\n\n[^n]: note\n", "Tag(FootnoteDefinition(\"n\"))"},
      {"footnotes: a reference without a definition is still one", "x[^missing] y", "FootnoteReference\n"},
      {"strikethrough", "~~gone~~", "Span(Strikethrough("},
      {"task lists", "- [x] done\n", "TaskListMarker(true)"},
      {"heading attributes: taken off the text", "# Title {#id .big}\n",
       "Text { rich_text_range: (2, 0)..(7, 5) }\nTagEnd(Heading"},
      {"metadata, YAML style", "---\ntitle: x\n---\n\nbody\n", "Tag(MetadataBlock(YamlStyle))"},
      {"metadata, plus-fenced", "+++\na = 1\n+++\n\nbody\n", "Tag(MetadataBlock(PlusesStyle))"},
      {"inline math", "see $x^2$ here", "InlineMath(\"x^2\")"},
      {"display math", "$$y = 1$$\n", "DisplayMath(\"y = 1\")"},
      {"alerts: a plain quote without its marker", "> [!NOTE]\n> careful\n",
       "Tag(Blockquote(BlockquoteTag { rich_text_range: (0, 0)..(20, 8) }))\n"
       "Tag(Paragraph(ParagraphTag { rich_text_range: (12, 0)..(19, 7) }))\n"
       "Text { rich_text_range: (12, 0)..(19, 7) }\n"},
      {"definition lists", "Term\n: its meaning\n", "Tag(DefinitionListDefinition)"},
  };
  for (const auto& c : cases) {
    const std::string out = lines_of(c.source);
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.extension << "\n" << out;
  }
}

TEST(RichTextExtensions, SmartPunctuationSplitsTheTextButShowsTheSource) {
  // The replaced quotes stand in texts of their own, showing as written.
  const std::string out = lines_of("He said \"hi\" -- twice...");
  EXPECT_GT(count(out, "Text {"), 1u) << out;
  // The first text stops at byte 8, right before the opening quote; both offsets agree because no
  // source byte was dropped before it.
  EXPECT_NE(out.find("Text { rich_text_range: (0, 0)..(8, 8) }"), std::string::npos) << out;
  EXPECT_NE(out.find("TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (23, 24) }))"), std::string::npos) << out;
}

TEST(RichTextExtensions, BareDomainsAreNoLinks) {
  EXPECT_EQ(count(lines_of("visit www.example.com today"), "Span(Link"), 0u);
  // The prefix "Span(Link" matches a link span whatever its fields; a URL written with its scheme
  // must still give exactly one.
  EXPECT_EQ(count(lines_of("visit https://www.example.com today"), "Span(Link"), 1u);
}

}  // namespace
}  // namespace headless::components::rich_text::rich_text
