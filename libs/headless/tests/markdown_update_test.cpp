// A streamed reply converted again after every token reuses the markup of
// the blocks that cannot change: compared here against converting the whole
// text, for every prefix of replies holding each construct, token by token
// and byte by byte (inside UTF-8 characters too), and for edits elsewhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "markup_lines.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"
#include "headless/components/rich_text/rich_text/xmarkdown/resume_point.h"
#include "testing/token_ends.h"

namespace headless::components::rich_text::rich_text {
namespace markdown_update_test {

struct Fixture {
  const char* name;
  std::string text;
};

// Each body also stands between a paragraph and a closing part, so that its
// blocks are streamed after blocks that are reused, and reused themselves.
std::vector<Fixture> with_context(std::vector<Fixture> bodies) {
  std::vector<Fixture> all = bodies;
  for (const Fixture& body : bodies) {
    all.push_back({body.name, "Intro *words* here.\n\n" + body.text + "\nClosing words.\n\n- a list\n\nlast line\n"});
  }
  return all;
}

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = with_context({
      {"Prose", "# Title\n\nSome \"quoted\" text -- with 'smart' punctuation... and *emphasis*, **strong**, "
                "~~struck~~ and `code`.\nA second line with https://example.com/a_(b) and mail ann@b.example.\n\n"
                "## Sub {#id .class}\n\nÄpfel und Birnen — 日本語のテキスト 🙂 end.\n"},
      {"Lists", "1. one\n2. two\n   - nested *a*\n   - nested b\n\n     more of b\n3. three\n\n- [ ] task\n- [x] done\n"
                "\n* star\n+ plus\n\n10) ten\n11) eleven\n\nAfter the lists.\n"},
      {"Quotes", "> quoted line\nlazy continuation\n\n> [!NOTE]\n> An alert.\n\n> outer\n> > inner\n> > still\n\n"
                 "> - list in quote\n>   more\n\nplain\n"},
      {"Tables", "| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 |\n| 5 | 6 | 7 |\n\ntext\n| x | y |\n| - | - |\n| z | w |\n"
                 "\nhead | only\n--- | ---\n\nafter\n"},
      {"Code", "```rust\nfn main() {\n    println!(\"hi\");\n}\n```\n\n    indented code\n\n    more indented\n\n"
               "~~~\ntilde fence\n~~~~\n\n```\nunclosed until here\n```\n\ntext after `inline` code\n"},
      {"Math", "Inline $x^2$ and display:\n\n$$\n\\int_0^1 f(x)\\,dx\n$$\n\nMore $a$ and $$b$$ text.\n"},
      {"Footnotes", "A claim[^1] and another[^note].\n\n[^1]: The first note.\n    Indented continuation.\n\n"
                    "[^note]: Second.\n\nTail paragraph.\n"},
      {"ReferencesLater", "See [the docs][docs] and [docs] and [missing].\n\nMore text.\n\n"
                          "[docs]: https://docs.example \"Title\"\n\nAfter the definition [docs].\n"},
      {"Html", "<div class=\"note\">\n<p>block html</p>\n</div>\n\ntext with <b>inline</b> html\n\n"
               "<!-- a comment\nover lines -->\n\n<img src=\"a.png\" width=\"10\">\n\nend\n"},
      {"Setext", "Heading one\n===\n\nHeading two\n---\n\nparagraph line\nsecond line\n- - -\n\nlate\n=\n"},
      {"Definitions", "Term\n: Definition one\n: Definition two\n\nTerm two\nTerm three\n: Joins the first list\n\n"
                      "Term four\n\n: Not a definition\n\nParagraph.\n"},
      {"Metadata", "---\ntitle: x\nlist: [a, b]\n---\n\n# After front matter\n\ntext\n"},
      {"RuleStart", "---\n\ntext after a rule\n\n***\n\n___\nend\n"},
      {"Images", "![alt *text*](img.png \"title\") and ![](b.png)\n\n![x](c.png)\n"},
      {"CrLfAndTabs", "line one\r\nline two\r\n\r\n-\ttab item\r\n\r\n\tcode by tab\r\n\r\nlast\rlone cr\n"},
      {"Breaks", "hard  \nbreak\\\nand soft\nbreak\n\n[link **strong** `c`](https://x.example) end\n"},
  });
  return all;
}

// Streams `text` in the given piece ends, checking every step against a
// whole conversion. Returns how many steps reused items.
std::size_t stream_and_compare(const std::string& text, const std::vector<std::size_t>& ends) {
  std::string previous;
  markdown::UpdatedMarkup state;
  std::size_t reused_steps = 0;
  for (std::size_t end : ends) {
    const std::string now = text.substr(0, end);
    markdown::UpdatedMarkup next = markdown::update_markup(previous, state.items, state.resume, now);
    const std::string expected = lines_of(markdown::markdown_to_markup(now));
    EXPECT_EQ(lines_of(next.items), expected) << "after " << end << " bytes:\n" << now;
    if (lines_of(next.items) != expected) return reused_steps;
    if (next.reused_items > 0) ++reused_steps;
    previous = now;
    state = std::move(next);
  }
  return reused_steps;
}

std::vector<std::size_t> byte_ends(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= text.size(); ++i) ends.push_back(i);
  return ends;
}

using testing_support::token_ends;

class MarkdownUpdate : public testing::TestWithParam<Fixture> {};

TEST_P(MarkdownUpdate, ByteByByteEqualsAWholeConversion) {
  stream_and_compare(GetParam().text, byte_ends(GetParam().text));
}

TEST_P(MarkdownUpdate, TokenByTokenEqualsAWholeConversion) {
  stream_and_compare(GetParam().text, token_ends(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Replies, MarkdownUpdate, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& info) {
                           return std::string(info.param.name) + (info.index < fixtures().size() / 2 ? "" : "InContext");
                         });

TEST(MarkdownUpdateTest, AStreamedReplyReusesTheBlocksBeforeItsLast) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Paragraph " + std::to_string(i) + " with *some* words in it.\n\n";
  const auto ends = token_ends(text);
  const std::size_t reused = stream_and_compare(text, ends);
  // Only the first two paragraphs' tokens convert everything.
  EXPECT_GT(reused, ends.size() * 8 / 10);
}

TEST(MarkdownUpdateTest, WhereEarlierBlocksMayChangeTheWholeTextIsConverted) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    bool reused;
  };
  const std::vector<Case> cases {
      {"a later paragraph", "one\n\ntwo\n\nthr", "one\n\ntwo\n\nthree", true},
      {"a reference definition makes earlier text a link", "[a]\n\nx\n\n", "[a]\n\nx\n\n[a]: /u", false},
      {"and keeps the text converted whole", "[a]\n\nx\n\n[a]: /u\n\ny", "[a]\n\nx\n\n[a]: /u\n\nyz", false},
      {"a metadata block that may still close", "---\na: b\n\ntext\n\nmo", "---\na: b\n\ntext\n\nmore", false},
      {"a closed metadata block", "---\na: b\n---\n\ntext\n\nmo", "---\na: b\n---\n\ntext\n\nmore", true},
      {"a paragraph after a definition list", "t\n: d\n\nu\nv", "t\n: d\n\nu\nv\n: e", false},
      // Resumed at the rule, which opens no metadata block there.
      {"a rule before an edit", "x\n\n---\na: b\n---\n\nz", "x\n\n---\na: c\n---\n\nz", true},
      // The head line of a table belongs to the paragraph before until the
      // delimiter row below it is whole.
      {"a table cut back into its delimiter row", "Intro\n\ntext\n| x | y |\n| - | - |\n| z |\n",
       "Intro\n\ntext\n| x | y |\n| -", true},
      // Read alone, the head line would be indented code.
      {"a table whose head line went on from a paragraph", "Intro\n\ntext\n    a | b\n| - | - |\n| z |",
       "Intro\n\ntext\n    a | b\n| - | - |\n| z |x", true},
      {"the text changed before the last block", "one\n\ntwo\n\nthree", "ONE\n\ntwo\n\nthree!", false},
      {"the text changed in the middle", "one\n\ntwo\n\nthree\n\nfour", "one\n\ntwo\n\nthr3e\n\nfour", true},
      {"the text grew shorter", "one\n\ntwo\n\nthree", "one\n\ntwo\n\nth", true},
      {"to within the first block's line", "one\n\ntwo\n\nthree", "one\n\ntw", false},
  };
  for (const Case& c : cases) {
    auto first = markdown::update_markup("", {}, {}, c.before);
    auto next = markdown::update_markup(c.before, first.items, first.resume, c.after);
    EXPECT_EQ(lines_of(next.items), lines_of(markdown::markdown_to_markup(c.after))) << c.what;
    EXPECT_EQ(next.reused_items > 0, c.reused) << c.what;
  }
}

// The parser makes up empty cells for short table rows only up to an
// allowance that grows with the whole text; past it, a table before the
// last block still changes as the text grows.
TEST(MarkdownUpdateTest, ATableShortOfMadeUpCellsIsConvertedAgain) {
  std::string head, rule;
  for (int i = 0; i < 100; ++i) {
    head += "|a";
    rule += "|-";
  }
  std::string text = head + "|\n" + rule + "|\n";
  for (int i = 0; i < 30; ++i) text += "x\n";
  const std::size_t table_end = text.size();
  text += "\npara one\n\npara two\n\npara three";
  std::vector<std::size_t> ends;
  for (std::size_t end = table_end; end <= text.size(); ++end) ends.push_back(end);
  EXPECT_EQ(stream_and_compare(text, ends), 0u);
  // Without the short rows the same text reuses its blocks.
  std::string full_rows = head + "|\n" + rule + "|\n" + head + "|\n" + text.substr(table_end);
  std::vector<std::size_t> row_ends;
  for (std::size_t end = full_rows.size() - 20; end <= full_rows.size(); ++end) row_ends.push_back(end);
  EXPECT_GT(stream_and_compare(full_rows, row_ends), 0u);
}

TEST(MarkdownUpdateTest, ThePreviousItemsMayBeTakenOver) {
  const std::string before = "# A\n\nsome text\n\nmore te";
  const std::string after = before + "xt and more";
  auto first = markdown::update_markup("", {}, {}, before);
  auto next = markdown::update_markup(before, std::move(first.items), std::move(first.resume), after);
  EXPECT_GT(next.reused_items, 0u);
  EXPECT_EQ(lines_of(next.items), lines_of(markdown::markdown_to_markup(after)));
}

TEST(MarkdownUpdateTest, AResumePointStartsAWholeLineThatBothTextsShare) {
  const std::string before = "one\n\n   two\n\nthree";
  auto first = markdown::update_markup("", {}, {}, before);
  ASSERT_EQ(first.resume.blocks.size(), 3u);
  EXPECT_EQ(first.resume.blocks[1].utf8_ix, 8u);
  // "three" has no line break yet: the block before it, from its line start.
  auto point = xmarkdown::resume_point(before, first.resume, before + "!");
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->block, 1u);
  EXPECT_EQ(point->from, 5u);
  // Only the first block's line is shared.
  EXPECT_FALSE(xmarkdown::resume_point(before, first.resume, "one\n\n   tw").has_value());
  EXPECT_EQ(xmarkdown::common_prefix("abcdef", "abcxyz"), 3u);
  EXPECT_EQ(xmarkdown::common_prefix(std::string(10000, 'a'), std::string(9000, 'a') + "b"), 9000u);
}

// As the rich text element uses it: the last markup stays shared (the
// renderer holds it) while the next is made.
TEST(MarkupHistoryTest, AStreamedReplyIsRebuiltInTheBufferBeforeTheLastWithoutCopies) {
  markdown::MarkupHistory history;
  RichTextMarkups shown;
  std::string text = "# Reply\n\nIntro.\n\n";
  for (int token = 0; token < 40; ++token) {
    text += token % 9 == 8 ? "\n\n" : " word";
    shown = history.update(xstd::SharedString(text));
    ASSERT_EQ(lines_of(*shown), lines_of(markdown::markdown_to_markup(text))) << text;
    // The first update converts, the second copies from the first.
    if (token >= 2) {
      EXPECT_FALSE(history.copied()) << token;
      EXPECT_GT(history.reused_items(), 0u) << token;
    }
  }
}

TEST(MarkupHistoryTest, AMarkupStillSharedIsCopiedAndAnIdleOneLetGo) {
  markdown::MarkupHistory history;
  std::vector<RichTextMarkups> held;  // a reader that keeps every markup
  std::string text = "one\n\ntwo\n\nthr";
  for (const char* more : {"e", "e", " more"}) {
    text += more;
    held.push_back(history.update(xstd::SharedString(text)));
    EXPECT_EQ(lines_of(*held.back()), lines_of(markdown::markdown_to_markup(text)));
  }
  EXPECT_TRUE(history.copied());
  held.clear();
  RichTextMarkups shown = history.update(xstd::SharedString(text + "!"));
  shown = history.update(xstd::SharedString(text + "!!"));
  EXPECT_FALSE(history.copied());
  // Many frames without a change let the spare buffer go: the next change copies.
  for (int frame = 0; frame < 200; ++frame) history.settle();
  shown = history.update(xstd::SharedString(text + "!!!"));
  EXPECT_TRUE(history.copied());
  EXPECT_EQ(lines_of(*shown), lines_of(markdown::markdown_to_markup(text + "!!!")));
  // Adjusting sees the new items before they are shared.
  shown = history.update(xstd::SharedString(std::string("x")), [](std::vector<RichTextMarkup>& fresh) { fresh.clear(); });
  EXPECT_TRUE(shown->empty());
}

// A long reply at rest keeps one markup, no larger than its items, and a
// change after the rest is converted as before.
TEST(MarkupHistoryTest, AtRestTheMarkupIsMadeToFitItsItems) {
  markdown::MarkupHistory history;
  RichTextMarkups shown;
  std::string text;
  // Until growth leaves the markup a good deal of room.
  for (int paragraph = 0; paragraph < 20000; ++paragraph) {
    text += "A paragraph of the reply.\n\n";
    shown = history.update(xstd::SharedString(text));
    if (shown->size() > 8192 && shown->capacity() - shown->size() > shown->size() / 4) break;
  }
  ASSERT_GT(shown->capacity() - shown->size(), shown->size() / 4);
  const RichTextMarkups before = shown;
  ASSERT_TRUE(history.rest());
  EXPECT_FALSE(history.has_spare());
  const RichTextMarkups now = history.current();
  EXPECT_NE(now, before);
  EXPECT_EQ(now->capacity(), now->size());
  EXPECT_EQ(lines_of(*now), lines_of(*before));
  // Already fitting: it stays where it is.
  EXPECT_FALSE(history.rest());
  EXPECT_EQ(history.current(), now);
  text += "And one more.";
  shown = history.update(xstd::SharedString(text));
  EXPECT_GT(history.reused_items(), 0u);
  EXPECT_EQ(lines_of(*shown), lines_of(markdown::markdown_to_markup(text)));
}

}  // namespace markdown_update_test
}  // namespace headless::components::rich_text::rich_text
