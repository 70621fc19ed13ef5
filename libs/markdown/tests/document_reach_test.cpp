// What a parser tells about its whole document besides the events: whether
// link reference definitions tie distant blocks together, and how many
// empty cells it made up for short table rows (within its allowance).

#include <gtest/gtest.h>

#include <string>

#include "markdown/parser.h"

namespace {

using markdown::Options;

std::size_t pull_all(markdown::Parser& parser) {
  markdown::Event event;
  std::size_t n = 0;
  while (parser.next(event)) ++n;
  return n;
}

TEST(DocumentReach, LinkReferenceDefinitionsAreKnownBeforeAnyEvent) {
  struct Case {
    const char* source;
    bool references;
  };
  const Case cases[] = {
      {"[a]\n\ntext\n\n[a]: /url\n", true},
      {"> [b]: /url 'title'\n", true},
      {"[a] and [b][c]\n", false},
      {"[^1]: a footnote, not a reference\n", false},
      {"`[a]: /url`\n", false},
  };
  for (const Case& c : cases) {
    markdown::Parser parser(c.source, Options::rich_text());
    EXPECT_EQ(parser.has_link_references(), c.references) << c.source;
  }
}

TEST(DocumentReach, MadeUpCellsAreCountedAsTheyComeOutUpToTheAllowance) {
  markdown::Parser parser("|a|b|c|\n|-|-|-|\n|x|\n|y|z|\n\nafter\n", Options::rich_text());
  EXPECT_EQ(parser.padded_cells(), 0u);
  pull_all(parser);
  EXPECT_EQ(parser.padded_cells(), 3u);

  // One hundred columns and rows of one cell: more than the allowance.
  std::string head, rule;
  for (int i = 0; i < 100; ++i) {
    head += "|a";
    rule += "|-";
  }
  std::string wide = head + "|\n" + rule + "|\n";
  for (int i = 0; i < 30; ++i) wide += "x\n";
  markdown::Parser limited(wide, Options::rich_text());
  pull_all(limited);
  EXPECT_EQ(limited.padded_cells(), 2 * wide.size() + 1024);
}

}  // namespace
