// Paragraphs with hundreds of delimiter runs, where emphasis is matched
// while the content is still being scanned: the result must be what matching
// it all at the end gives, also when a later link, failed bracket or bare
// e-mail address takes part in it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html_renderer.h"
#include "markdown/parser.h"

namespace {

// Builds long sources by repeating a short piece, builds the expected HTML by repeating that
// piece's rendering, and compares the two through the parser and the test HTML writer. The cases
// differ in what stands around the repeated runs: an outer opener, a bracket that may or may not
// become a link, or an address. With 700 repeats, kEms alone brings 1400 delimiter runs.
constexpr int kN = 700;

std::string repeat(std::string_view piece, int n = kN) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

struct RunCase {
  const char* name;
  markdown::Options options;
  std::string source;
  std::string html;
};

// The space after the last repeat is kept, so a delimiter placed right after kEms follows
// whitespace and cannot close emphasis. kEmsHtml ends in the same space; change the two together.
const std::string kEms = repeat("*a* ");
const std::string kEmsHtml = repeat("<em>a</em> ");

std::vector<RunCase> cases() {
  using markdown::Options;
  // Several cases come in pairs that differ only in how a bracket ends. In *x [b* ... b* ...](u)
  // c* the link keeps both b* closers from reaching the outer opener, so *x pairs with the final
  // c*. Without (u) the bracket is plain text, the first b* closes *x, and c* stays literal. In
  // QuoteRuns the first of 700 quotes opens and the other 699 close, hence kN - 1. The quote
  // literal before b is split because b is a hex digit and would otherwise be read into the \x9C
  // escape.
  return {
      { "ShortEmphases", Options::all(), kEms + "b", "<p>" + kEmsHtml + "b</p>\n" },
      { "OpenerBeforeManyRuns", Options::all(), "*x " + repeat("_a_ ") + "y*",
        "<p><em>x " + repeat("<em>a</em> ") + "y</em></p>\n" },
      { "UnmatchedOpenersBetweenAPair", Options::all(), "**x " + repeat("_a ") + "y**",
        "<p><strong>x " + repeat("_a ") + "y</strong></p>\n" },
      { "StrikethroughsAndQuotes", Options::rich_text(), repeat("~a~ \"b\" ") + "c",
        "<p>" + repeat("<del>a</del> \xE2\x80\x9C" "b\xE2\x80\x9D ") + "c</p>\n" },
      { "AddressAfterRuns", Options::all(), kEms + "_b_.c@x.com",
        "<p>" + kEmsHtml + "<a href=\"mailto:_b_.c@x.com\">_b_.c@x.com</a></p>\n" },
      { "AddressLikeRunsWithoutAutolinks", Options::rich_text(), kEms + "_b_.c@x.com",
        "<p>" + kEmsHtml + "<em>b</em>.c@x.com</p>\n" },
      { "LongAddressAfterRuns", Options::all(), kEms + repeat("_a_.") + "b@x.com",
        "<p>" + kEmsHtml + "<a href=\"mailto:" + repeat("_a_.") + "b@x.com\">" + repeat("_a_.") +
            "b@x.com</a></p>\n" },
      { "LinkAfterRuns", Options::all(), kEms + "[" + repeat("*b* ") + "](u)",
        "<p>" + kEmsHtml + "<a href=\"u\">" + repeat("<em>b</em> ") + "</a></p>\n" },
      { "OpenerOutsideALink", Options::all(), kEms + "*x [y* z](u)",
        "<p>" + kEmsHtml + "*x <a href=\"u\">y* z</a></p>\n" },
      { "FailedBracketThenLink", Options::all(), "[" + kEms + "] *c* [d](u)",
        "<p>[" + kEmsHtml + "] <em>c</em> <a href=\"u\">d</a></p>\n" },
      { "CloserWaitingForAFailedBracket", Options::all(), "*x [" + kEms + "y* b] [q](u)",
        "<p><em>x [" + kEmsHtml + "y</em> b] <a href=\"u\">q</a></p>\n" },
      { "CloserWithoutOpenerInALink", Options::all(), "*x [" + kEms + "y* " + kEms + "](u)",
        "<p>*x <a href=\"u\">" + kEmsHtml + "y* " + kEmsHtml + "</a></p>\n" },
      { "UnmatchedCloserFirstInALink", Options::all(), "[b* " + kEms + "](u)",
        "<p><a href=\"u\">b* " + kEmsHtml + "</a></p>\n" },
      { "UnmatchedCloserInALinkAfterOtherOpeners", Options::all(), repeat("_a ") + "[b* " + kEms + "](u)",
        "<p>" + repeat("_a ") + "<a href=\"u\">b* " + kEmsHtml + "</a></p>\n" },
      { "RunsAfterAWaitingCloserInALink", Options::all(), "*x [b* " + kEms + "b* " + kEms + "](u) c*",
        "<p><em>x <a href=\"u\">b* " + kEmsHtml + "b* " + kEmsHtml + "</a> c</em></p>\n" },
      { "RunsAfterAWaitingCloserInAFailedBracket", Options::all(), "*x [b* " + kEms + "b* " + kEms + "] c*",
        "<p><em>x [b</em> " + kEmsHtml + "b* " + kEmsHtml + "] c*</p>\n" },
      { "NestedBracketsAfterRuns", Options::all(), "[" + kEms + "[" + kEms + "](u) " + kEms + "](v)",
        "<p>[" + kEmsHtml + "<a href=\"u\">" + kEmsHtml + "</a> " + kEmsHtml + "](v)</p>\n" },
      { "EmphasisAcrossAFailedBracket", Options::all(), "*x [" + repeat("_a_ ") + "y* z] [q](u)",
        "<p><em>x [" + repeat("<em>a</em> ") + "y</em> z] <a href=\"u\">q</a></p>\n" },
      { "UnclosedBracket", Options::all(), "[" + kEms + "*c*", "<p>[" + kEmsHtml + "<em>c</em></p>\n" },
      { "BracketClosedWithoutLink", Options::all(), "[" + kEms + "] *c*",
        "<p>[" + kEmsHtml + "] <em>c</em></p>\n" },
      { "ReferenceAfterRuns", Options::all(), "[" + kEms + "][r]\n\n[r]: /u",
        "<p><a href=\"/u\">" + kEmsHtml + "</a></p>\n" },
      { "QuoteRuns", Options::rich_text(), repeat("'") + " a " + repeat("\"") + " b " + repeat("'\"") + " c",
        "<p>\xE2\x80\x98" + repeat("\xE2\x80\x99", kN - 1) + " a \xE2\x80\x9C" + repeat("\xE2\x80\x9D", kN - 1) +
            " b \xE2\x80\x98\xE2\x80\x9D" + repeat("\xE2\x80\x99\xE2\x80\x9D", kN - 1) + " c</p>\n" },
  };
}

TEST(EmphasisRuns, MatchAsAtTheEnd) {
  for (const RunCase& c : cases()) {
    // All cases share one test, so the trace is what names the failing one.
    SCOPED_TRACE(c.name);
    // The events point into c.source, which outlives them here: the loop keeps the vector returned
    // by cases() alive until it ends.
    EXPECT_EQ(markdown_test::render_html(markdown::parse(c.source, c.options)), c.html);
  }
}

}  // namespace
