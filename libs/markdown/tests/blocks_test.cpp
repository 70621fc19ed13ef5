// Block structure that the conformance examples leave untested, checked
// through the test HTML writer.

#include <gtest/gtest.h>

#include "html_renderer.h"
#include "markdown/parser.h"

namespace {

using markdown::Options;

struct Case {
  const char* name;
  Options options;
  std::string_view source;
  std::string_view html;
};

class Blocks : public testing::TestWithParam<Case> {};

TEST_P(Blocks, RenderAsExpected) {
  const Case& c = GetParam();
  EXPECT_EQ(markdown_test::render_html(markdown::parse(c.source, c.options)), c.html);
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
};

INSTANTIATE_TEST_SUITE_P(Cases, Blocks, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
