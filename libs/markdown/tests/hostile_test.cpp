// Inputs built to defeat naive parsers: deep nesting and long runs of
// delimiters. Each must finish (the parser is linear and uses no recursion)
// and give a well-formed stream; speed itself is measured in the benchmark.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "markdown/parser.h"

namespace hostile_test {

// The usual repeat count. Inputs whose size grows with the square of the count take smaller ones:
// the list ladder at 2000 lines is already about 4 MB and at kN would pass 2 GB.
constexpr int kN = 50000;

// `n` must not be negative: the cast in the reserve would turn it into a huge size. Zero gives an
// empty string.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// `make` is a function, so an input of several megabytes is built only when its own test runs and
// is freed with it; the static table holds just the callables.
struct Case {
  const char* name;
  std::function<std::string()> make;
};

class Hostile : public testing::TestWithParam<Case> {};

TEST_P(Hostile, ParsesIntoABalancedStream) {
  std::string source = GetParam().make();
  // Footnotes, tables and definition lists are read as such only with their options on, so the
  // cases for them depend on the full set here.
  markdown::Events events = markdown::parse(source, markdown::Options::all());
  int depth = 0;
  int max_depth = 0;
  for (const markdown::Event& e : events) {
    // ASSERT, not EXPECT: the first bad event ends the test, where a broken stream could otherwise
    // report a failure for each of its many thousand events.
    ASSERT_LE(e.range.end, source.size());
    ASSERT_LE(e.range.start, e.range.end);
    if (e.kind == markdown::EventKind::Start) max_depth = std::max(max_depth, ++depth);
    if (e.kind == markdown::EventKind::End) {
      // Checked at each End, since the final sum alone would accept an End that comes before its
      // Start: -1 and then +1 also gives 0.
      ASSERT_GE(--depth, 0);
    }
  }
  EXPECT_EQ(depth, 0);
  // An empty stream would pass the checks above without testing anything.
  EXPECT_FALSE(events.empty());
}

const Case kCases[] = {
    { "NestedBrackets", [] { return repeat("[", kN) + "a" + repeat("]", kN); } },
    { "NestedBracketsWithReference", [] { return repeat("[", kN) + "a" + repeat("]", kN) + "\n\n[a]: /u\n"; } },
    { "NestedImages", [] { return repeat("![", kN) + "a" + repeat("](b)", kN); } },
    { "NestedLinks", [] { return repeat("[a", kN) + repeat("](b)", kN); } },
    { "UnclosedLinkDestinations", [] { return repeat("[a](", kN); } },
    { "UnclosedLinkTitles", [] { return repeat("[a](b \"", kN); } },
    { "NestedBlockQuotes", [] { return repeat(">", kN) + " a\n"; } },
    { "NestedQuotesWithLazyLines", [] { return repeat(">", kN) + " a\n" + repeat("b\n", kN); } },
    { "NestedBulletLists", [] { return repeat("- ", kN) + "a\n"; } },
    { "NestedListsThenBlankLines", [] { return repeat("- ", kN) + "a\n" + repeat("\n", kN) + "b\n"; } },
    { "NestedOrderedLists", [] { return repeat("1. ", kN) + "a\n"; } },
    { "IndentedListLadder", [] {
        // Line i is indented by 2 * i columns, just where the content of the item on the line
        // before starts, so each line opens a list one level deeper, down to 2000 levels.
        std::string s;
        for (int i = 0; i < 2000; ++i) s += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- x\n";
        return s;
      } },
    { "NestedEmphasis", [] { return repeat("*a ", kN) + repeat(" a*", kN); } },
    { "NestedUnderscores", [] { return repeat("_a ", kN) + repeat(" a_", kN); } },
    { "UnmatchedOpeners", [] { return repeat("*a", kN); } },
    { "UnmatchedClosers", [] { return repeat("a*", kN); } },
    { "AlternatingDelimiters", [] { return repeat("*_~", kN); } },
    { "LongDelimiterRun", [] { return repeat("*", kN * 4) + "a"; } },
    { "MixedRunLengths", [] { return repeat("**a*", kN); } },
    { "Tildes", [] { return repeat("~~a~", kN); } },
    { "LongBacktickRun", [] { return repeat("`", kN * 4); } },
    { "UnmatchedBacktickRuns", [] {
        // The runs have lengths 1 to 599, each used once. A code span closes only at a run of
        // equal length, so each search for a closer fails. The input holds 179700 backticks.
        std::string s;
        for (int i = 1; i < 600; ++i) s += repeat("`", i) + "a";
        return s;
      } },
    { "ManyCodeSpans", [] { return repeat("`a` ``", kN); } },
    { "SmartQuotes", [] { return repeat("\"'", kN); } },
    { "UnclosedComments", [] { return repeat("<!-- a", kN); } },
    { "UnclosedProcessingInstructions", [] { return repeat("<? a", kN); } },
    { "UnclosedDeclarations", [] { return repeat("<!A a", kN); } },
    { "UnclosedCdata", [] { return repeat("<![CDATA[ a", kN); } },
    { "UnclosedAttributes", [] { return repeat("<a b=\"", kN); } },
    { "AngleBrackets", [] { return repeat("<a", kN); } },
    { "Dollars", [] { return repeat("$a ", kN); } },
    { "DoubleDollars", [] { return repeat("$$a", kN); } },
    { "References", [] { return repeat("&amp;&#1234;&bogus;", kN); } },
    { "FootnoteBrackets", [] { return repeat("[^", kN); } },
    { "ManyReferenceDefinitions", [] {
        // All lines form one paragraph, whose definitions are taken off the front until the last
        // line, where no colon follows `[l7]`. That line then looks up three of the 50000 labels,
        // in the shortcut, collapsed and full forms.
        std::string s;
        for (int i = 0; i < kN; ++i) s += "[l" + std::to_string(i) + "]: /u\n";
        return s + "[l7] [l9][] [x][l3]\n";
      } },
    { "WideTableShortRows", [] { return repeat("|a", 5000) + "|\n" + repeat("|-", 5000) + "|\n" + repeat("|\n", 5000); } },
    { "ManyTableRows", [] { return "| a | b |\n|---|---|\n" + repeat("| x | y |\n", kN); } },
    { "BareLinks", [] { return repeat("www.a.b http://x.y a@b.c ", kN / 5); } },
    { "Tabs", [] { return repeat("\t- ", 5000) + "a\n" + repeat("\t", kN) + "b\n"; } },
    { "DefinitionLists", [] { return repeat("t\n: d\n", kN / 2); } },
    { "Footnotes", [] { return repeat("[^a]: ", kN) + "x\n"; } },
};

// The name becomes the end of the test's name, as in Cases/Hostile.ParsesIntoABalancedStream/Tabs.
// GoogleTest needs these to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Hostile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace hostile_test
