// What a code block keeps from frame to frame: a text that grows (or
// changes at its end) is parsed again incrementally and highlights as a
// fresh block of the same text would; only the rows near the window are
// queried; bad input (invalid UTF-8, one 2 MB line) keeps the text's
// offsets and ends in runs over the whole text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/components/code_block/code_block.h"
#include "headless/components/code_block/highlight_cache.h"
#include "loom/tests/element_fixture.h"
#include "syntax/syntax_manager.h"

namespace headless::components::code_block {
namespace {

using loom::app::App;
using loom::window::Window;
using syntax::SyntaxKind;

const syntax::SyntaxManager& manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

std::uint8_t byte(SyntaxKind kind) { return static_cast<std::uint8_t>(kind); }

constexpr ByteRange kAll {0, std::size_t(-1)};

std::vector<FlattenedRun> fresh_runs(std::string_view text, SyntaxKind kind, ByteRange near = kAll) {
  HighlightCache cache;
  update_text(cache, manager(), xstd::SharedString(text), byte(kind));
  update_runs(cache, manager(), near);
  return cache.runs.value_or(std::vector<FlattenedRun> {});
}

// Pieces of `text` as a stream would write them: a word or a run of
// blanks at a time.
std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const bool blank = text[at] == ' ' || text[at] == '\n';
    std::size_t end = at + 1;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\n') == blank) ++end;
    out.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

struct Streamed {
  SyntaxKind kind;
  std::string text;
};

TEST(CodeBlockCache, AStreamedTextHighlightsAsAFreshBlockOfItAtEveryStep) {
  const std::vector<Streamed> cases {
      {SyntaxKind::Rust,
       "/// Doc.\nfn main() {\n    let s = \"h\u00e9llo\"; // note\n    println!(\"{}\", s.len() + 1);\n}\n"},
      {SyntaxKind::Python, "def add(a: int, b=2):\n    \"\"\"Sum.\"\"\"\n    return a + b  # done\n\nprint(add(1))\n"},
      {SyntaxKind::Html, "<p class=\"x\">Hi</p>\n<script>let x = 1; // one\n</script>\n<b>end</b>\n"},
  };
  for (const Streamed& c : cases) {
    SCOPED_TRACE(c.text);
    HighlightCache cache;
    std::string text;
    std::size_t steps = 0;
    for (const std::string& piece : tokens(c.text)) {
      text += piece;
      update_text(cache, manager(), xstd::SharedString(text), byte(c.kind));
      update_runs(cache, manager(), kAll);
      ASSERT_TRUE(cache.runs);
      ASSERT_EQ(*cache.runs, fresh_runs(text, c.kind)) << "after " << text.size() << " bytes";
      ++steps;
    }
    EXPECT_EQ(cache.full_parses, 1u);
    EXPECT_EQ(cache.incremental_parses, steps - 1);
    EXPECT_EQ(cache.rope.to_string(), c.text);
  }
}

TEST(CodeBlockCache, ChangesAtTheEndAndSplitCharactersEditAsWell) {
  const std::vector<std::string> texts {
      "fn a() { 1 }\n", "fn a() { 2 }\n",    // a changed tail
      "fn a() {}\n",                           // a shorter one
      "fn a() {}\n// \xc3",                    // half a character: not valid yet
      "fn a() {}\n// \xc3\xa9!",               // completed in the next piece
      "struct B;\n",                           // nothing shared
  };
  HighlightCache cache;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    update_text(cache, manager(), xstd::SharedString(text), byte(SyntaxKind::Rust));
    update_runs(cache, manager(), kAll);
    EXPECT_EQ(cache.rope.size(), text.size());
    EXPECT_EQ(*cache.runs, fresh_runs(text, SyntaxKind::Rust));
  }
  EXPECT_EQ(cache.full_parses, 1u);
}

TEST(CodeBlockCache, InvalidUtf8KeepsTheTextsOffsets) {
  const std::string text = "fn main() { let s = \"\xff\xfe\x80\"; let t = 7; }\n\xf0\x9f";
  EXPECT_EQ(same_length_valid_utf8(text), "fn main() { let s = \"???\"; let t = 7; }\n??");
  EXPECT_EQ(same_length_valid_utf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
  // Overlong forms and surrogates are not characters.
  EXPECT_EQ(same_length_valid_utf8("\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80"), "?????????");
  const std::vector<FlattenedRun> runs = fresh_runs(text, SyntaxKind::Rust);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().end, text.size());
  // The keyword after the bad bytes is styled where it stands in the text.
  const std::size_t let = text.find("let t");
  const auto at_let = std::find_if(runs.begin(), runs.end(), [&](const FlattenedRun& r) { return r.start == let; });
  ASSERT_NE(at_let, runs.end());
  EXPECT_EQ(at_let->end, let + 3);
  EXPECT_TRUE(at_let->style.color.has_value());
}

TEST(CodeBlockCache, OnlyTheRowsNearTheWindowAreQueried) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "let v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  HighlightCache cache;
  update_text(cache, manager(), xstd::SharedString(text), byte(SyntaxKind::Rust));
  // Before any layout: two screens of rows from the top.
  loom::text::SpanLayoutState cell;
  const ByteRange top = visible_bytes(cell, cache.rope, 1000);
  EXPECT_EQ(top.start, 0u);
  EXPECT_EQ(top.end, cache.rope.line_start(2 * (1000 / 20 + 1)));
  update_runs(cache, manager(), top);
  const std::vector<FlattenedRun> full = fresh_runs(text, SyntaxKind::Rust);
  const auto styled_past = [](const std::vector<FlattenedRun>& runs, std::size_t at) {
    for (const FlattenedRun& r : runs)
      if (r.start >= at && r.style.color) return true;
    return false;
  };
  EXPECT_FALSE(styled_past(*cache.runs, top.end + 40));
  // Within the range the runs are those of the whole text.
  for (const FlattenedRun& r : *cache.runs) {
    if (r.end > top.end - 40) break;
    EXPECT_NE(std::find(full.begin(), full.end(), r), full.end()) << r.start;
  }
  // A range within the last one queries nothing new; one past it does.
  const std::uint64_t generation = cache.runs_generation;
  update_runs(cache, manager(), {10, top.end - 10});
  EXPECT_EQ(cache.runs_generation, generation);
  const ByteRange later {cache.rope.line_start(2000), cache.rope.line_start(2100)};
  update_runs(cache, manager(), later);
  EXPECT_GT(cache.runs_generation, generation);
  EXPECT_TRUE(styled_past(*cache.runs, later.start));
  EXPECT_FALSE(styled_past(*cache.runs, later.end + 40));
  // A theme change styles the kept spans again without a parse.
  syntax::SyntaxManager dark = manager();
  dark.theme = syntax::default_dark_syntax_theme();
  const std::vector<FlattenedRun> light_runs = *cache.runs;
  update_text(cache, dark, cache.text, byte(SyntaxKind::Rust));
  update_runs(cache, dark, later);
  EXPECT_NE(*cache.runs, light_runs);
  EXPECT_EQ(cache.full_parses, 1u);
  EXPECT_EQ(cache.incremental_parses, 0u);
}

TEST(CodeBlockCache, ARowRangeFollowsTheLastLayoutsRows) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "x" + std::to_string(i) + "\n";
  const rope::Rope rope(text);
  // The cell's rows, 20 pixels each, its top 2,000 pixels above the window.
  loom::text::SpanLayoutState cell;
  cell.prepainted = true;
  cell.bounds.origin.y = loom::geometry::Pixels(-2000);
  for (std::size_t line = 0; line + 1 < rope.line_count(); ++line) {
    auto state = std::make_shared<loom::text::LineBoxState>();
    state->line.len = rope.line_start(line + 1) - rope.line_start(line) - 1;
    state->size.height = loom::geometry::Pixels(20);
    cell.line_boxes.push_back({state, rope.line_start(line), {}});
  }
  // A 400-pixel window: the rows reaching from 200 above its top to 600
  // below it, rows 89 (-220 to -200) to 130 (600 to 620).
  const ByteRange near = visible_bytes(cell, rope, 400);
  EXPECT_EQ(near.start, rope.line_start(89));
  EXPECT_EQ(near.end, rope.line_start(131));
  // When the last row is in view, what follows it counts as near too.
  cell.bounds.origin.y = loom::geometry::Pixels(-7800);
  EXPECT_EQ(visible_bytes(cell, rope, 400).end, rope.size());
  // Scrolled past: nothing.
  cell.bounds.origin.y = loom::geometry::Pixels(5000);
  EXPECT_EQ(visible_bytes(cell, rope, 400), (ByteRange {0, 0}));
}

TEST(CodeBlockCache, ATwoMegabyteLineIsQueriedOnlyNearItsStart) {
  std::string text = "const BIG: &str = \"";
  text += std::string(2u << 20, 'a');
  text += "\"; fn after() {}";
  loom::tests::ElementWindow w;
  w.frame([&](Window& win, App& app) {
    app.set_global(manager());
    auto layout = loom::text::new_span_layout();
    CodeBlock b = CodeBlock::make(loom::element::ElementId::name("code"));
    b.text = xstd::SharedString(text);
    b.language = byte(SyntaxKind::Rust);
    b.span_layout = layout;
    (void)b.render(win, app);
    const std::vector<FlattenedRun>* runs = highlighted_runs(*layout);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->front().start, 0u);
    EXPECT_EQ(runs->back().end, text.size());
    const HighlightCache* cache = find_highlight_cache(*layout);
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->queried);
    EXPECT_LT(cache->queried->end, std::size_t {1} << 20);
  });
}

TEST(CodeBlockCache, ABlockWithoutAGrammarKeepsNoTree) {
  HighlightCache cache;
  syntax::SyntaxManager empty;  // no configurations
  update_text(cache, empty, xstd::SharedString(std::string("fn main() {}")), byte(SyntaxKind::Rust));
  update_runs(cache, empty, kAll);
  EXPECT_FALSE(cache.runs.has_value());
  EXPECT_FALSE(cache.tree);
  // The language changed: parsed from scratch.
  update_text(cache, manager(), cache.text, byte(SyntaxKind::Rust));
  update_runs(cache, manager(), kAll);
  EXPECT_TRUE(cache.runs.has_value());
  update_text(cache, manager(), cache.text, byte(SyntaxKind::Json));
  update_runs(cache, manager(), kAll);
  EXPECT_EQ(cache.full_parses, 2u);
}

}  // namespace
}  // namespace headless::components::code_block
