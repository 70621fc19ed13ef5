// Block structure that the conformance examples leave untested, checked
// through the test HTML writer.

#include <gtest/gtest.h>

#include "markdown/parser.h"
#include "render_case.h"

namespace {

using markdown::Options;

using Case = markdown_test::RenderCase;

class Blocks : public testing::TestWithParam<Case> {};

TEST_P(Blocks, RenderAsExpected) {
  markdown_test::expect_renders(GetParam());
}

// A container that interrupts a paragraph starts afresh: the paragraph is
// not inside it, so an indented line in it is code, not a lazy line.
const Case kCases[] = {
    { "IndentedCodeInQuoteAfterParagraph", Options::commonmark(), "a\n>     b\n",
      "<p>a</p>\n<blockquote>\n<pre><code>b\n</code></pre>\n</blockquote>\n" },
    { "IndentedCodeInBulletAfterParagraph", Options::commonmark(), "a\n-     b\n",
      "<p>a</p>\n<ul>\n<li>\n<pre><code>b\n</code></pre>\n</li>\n</ul>\n" },
    { "IndentedCodeInOrderedItemAfterParagraph", Options::commonmark(), "a\n1.     b\n",
      "<p>a</p>\n<ol>\n<li>\n<pre><code>b\n</code></pre>\n</li>\n</ol>\n" },
    { "IndentedLineInQuoteStaysLazyWithoutNewContainer", Options::commonmark(), "> a\n    b\n",
      "<blockquote>\n<p>a\nb</p>\n</blockquote>\n" },
    { "IndentedLineAfterParagraphInQuoteStaysLazy", Options::commonmark(), "> a\n>     b\n",
      "<blockquote>\n<p>a\nb</p>\n</blockquote>\n" },
    // Reference definitions that end partway through a paragraph's lines.
    { "ParagraphLinesAfterReferenceDefinitions", Options::commonmark(), "[r]: /u\n[s]: /v\nb\nc\n\n[r] [s]\n",
      "<p>b\nc</p>\n<p><a href=\"/u\">r</a> <a href=\"/v\">s</a></p>\n" },
    // An item that begins with a blank line holds more blank lines only while
    // they reach its content's indent: the first that does not ends it.
    { "EmptyItemEndsAtABlankLineShortOfItsIndent", Options::commonmark(), "-\n  \n\n  b\n",
      "<ul>\n<li></li>\n</ul>\n<p>b</p>\n" },
    { "EmptyOrderedItemEndsAtABlankLineShortOfItsIndent", Options::commonmark(), "1.\n   \n\n   b\n",
      "<ol>\n<li></li>\n</ol>\n<p>b</p>\n" },
    { "EmptyItemKeepsBlankLinesAtItsIndent", Options::commonmark(), "-\n  \n  \n  b\n", "<ul>\n<li>b</li>\n</ul>\n" },
};

INSTANTIATE_TEST_SUITE_P(Cases, Blocks, testing::ValuesIn(kCases),
                         markdown_test::case_name);

}  // namespace
