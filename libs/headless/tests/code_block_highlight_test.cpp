#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "headless/components/code_block/highlight.h"
#include "syntax/query_predicates.h"
#include "rope/rope.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_record.h"

namespace headless::components::code_block {
namespace code_block_highlight_test {

using syntax::SyntaxKind;

const syntax::SyntaxManager& manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// One line per span: "name [start, end) slice".
std::string spans_text(const std::vector<HighlightSpan>& spans, std::string_view text) {
  std::string out;
  for (const auto& s : spans) {
    out += std::string(s.name.value_or("-")) + " " + std::to_string(s.start) + ".." + std::to_string(s.end) + " " +
           std::string(text.substr(s.start, s.end - s.start)) + "\n";
  }
  return out;
}

// The spans of `text` parsed from a rope and queried whole.
std::string spans_of(const syntax::HighlightConfiguration& config, std::string_view text) {
  const rope::Rope code(text);
  const syntax::RopeSlice slice {&code, 0, code.size()};
  auto tree = parse_host(config.grammar, slice, nullptr);
  if (!tree) return "no tree";
  return spans_text(collect_highlight_spans(manager(), config, slice, *tree, {0, text.size()}), text);
}

std::string highlight_text(SyntaxKind kind, std::string_view text) {
  const auto* config = manager().configuration(kind);
  if (!config) return "no configuration";
  return spans_of(*config, text);
}

// A configuration of the kind's grammar with a query of the test's own.
syntax::HighlightConfiguration custom_configuration(SyntaxKind kind, std::string_view source) {
  syntax::HighlightConfiguration c;
  c.kind = kind;
  c.grammar = manager().configuration(kind)->grammar;
  c.query = syntax::compile_query(c.grammar, source).value();
  for (std::uint32_t i = 0; i < ts_query_capture_count(c.query.get()); ++i) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(c.query.get(), i, &length);
    c.capture_names.emplace_back(name, length);
    if (c.capture_names.back() == "injection.content") c.injection_content_capture_index = i;
  }
  return c;
}

std::string custom_highlight_text(const syntax::HighlightConfiguration& config, std::string_view text) {
  return spans_of(config, text);
}

TEST(CodeBlockHighlight, Json) {
  // A key is captured by its pair's pattern and again as a string: the
  // second span takes the first one's name. Same-named captures with a gap
  // between them give a span over both.
  EXPECT_EQ(highlight_text(SyntaxKind::Json, R"({"a": 1, "b": [true, null], "c": "x\n"})"),
            "string.special.key 1..4 \"a\"\n"
            "string.special.key 1..4 \"a\"\n"
            "number 6..7 1\n"
            "string.special.key 9..12 \"b\"\n"
            "string.special.key 9..12 \"b\"\n"
            "constant.builtin 15..19 true\n"
            "constant.builtin 15..25 true, null\n"
            "string.special.key 28..31 \"c\"\n"
            "string.special.key 28..31 \"c\"\n"
            "string 33..38 \"x\\n\"\n"
            "escape 35..37 \\n\n");
}

TEST(CodeBlockHighlight, HtmlWithAnInjectedScript) {
  // The script's text is highlighted as JavaScript at its place in the page.
  EXPECT_EQ(highlight_text(SyntaxKind::Html, "<p class=\"x\">Hi</p>\n<script>let x = 1;</script>\n"),
            "punctuation.bracket 0..1 <\n"
            "tag 1..2 p\n"
            "attribute 3..8 class\n"
            "string 10..11 x\n"
            "punctuation.bracket 12..13 >\n"
            "punctuation.bracket 12..17 >Hi</\n"
            "tag 17..18 p\n"
            "punctuation.bracket 18..19 >\n"
            "punctuation.bracket 18..21 >\n<\n"
            "tag 21..27 script\n"
            "punctuation.bracket 27..28 >\n"
            "keyword 28..31 let\n"
            "variable 32..33 x\n"
            "operator 34..35 =\n"
            "number 36..37 1\n"
            "punctuation.delimiter 37..38 ;\n"
            "punctuation.bracket 38..40 </\n"
            "tag 40..46 script\n"
            "punctuation.bracket 46..47 >\n");
}

TEST(CodeBlockHighlight, RustWithAMacroInjectingItself) {
  // The macro's token tree is Rust again: its captures follow the host's.
  EXPECT_EQ(highlight_text(SyntaxKind::Rust, "fn main() {\n    let x: u32 = 42;\n    println!(\"{}\", x);\n}\n"),
            "keyword 0..2 fn\n"
            "function 3..7 main\n"
            "punctuation.bracket 7..8 (\n"
            "punctuation.bracket 7..9 ()\n"
            "punctuation.bracket 7..11 () {\n"
            "keyword 16..19 let\n"
            "punctuation.delimiter 21..22 :\n"
            "type.builtin 23..26 u32\n"
            "constant.builtin 29..31 42\n"
            "punctuation.delimiter 31..32 ;\n"
            "function.macro 37..44 println\n"
            "function.macro 37..45 println!\n"
            "punctuation.bracket 45..46 (\n"
            "string 46..50 \"{}\"\n"
            "punctuation.delimiter 50..51 ,\n"
            "punctuation.bracket 53..54 )\n"
            "punctuation.bracket 45..46 (\n"
            "string 46..50 \"{}\"\n"
            "punctuation.delimiter 50..51 ,\n"
            "punctuation.bracket 53..54 )\n"
            "punctuation.delimiter 54..55 ;\n"
            "punctuation.bracket 56..57 }\n");
}

TEST(CodeBlockHighlight, AnEmptyTextHasNoSpans) {
  EXPECT_EQ(highlight_text(SyntaxKind::Json, ""), "");
  EXPECT_EQ(highlight_text(SyntaxKind::Rust, ""), "");
}

TEST(CodeBlockHighlight, TextPredicatesFilterMatches) {
  struct Case {
    const char* predicate;
    const char* text;
    const char* spans;
  };
  const char* keys = R"({"a": 1, "bb": 2, "Cc": 3})";
  // Two matches of one name: the second span runs from the first's start.
  const std::vector<Case> cases {
      {R"((#eq? @s "\"bb\""))", keys, "s 9..13 \"bb\"\n"},
      {R"((#not-eq? @s "\"bb\""))", keys, "s 1..4 \"a\"\ns 1..22 \"a\": 1, \"bb\": 2, \"Cc\"\n"},
      {R"((#match? @s "^\"[A-Z]"))", keys, "s 18..22 \"Cc\"\n"},
      {R"((#not-match? @s "^\"[A-Z]"))", keys, "s 1..4 \"a\"\ns 1..13 \"a\": 1, \"bb\"\n"},
      {R"((#any-of? @s "\"a\"" "\"Cc\""))", keys, "s 1..4 \"a\"\ns 1..22 \"a\": 1, \"bb\": 2, \"Cc\"\n"},
      {R"((#not-any-of? @s "\"a\"" "\"Cc\""))", keys, "s 9..13 \"bb\"\n"},
      // A pattern RE2 cannot read matches nothing.
      {R"((#match? @s "(unclosed"))", keys, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.predicate);
    auto config = custom_configuration(SyntaxKind::Json, std::string("((string) @s ") + k.predicate + ")");
    EXPECT_EQ(custom_highlight_text(config, k.text), k.spans);
  }
  auto pairs = custom_configuration(SyntaxKind::Json, "((pair key: (_) @k value: (_) @v) (#eq? @k @v))");
  EXPECT_EQ(custom_highlight_text(pairs, R"({"a": "a", "b": "c"})"), "k 1..4 \"a\"\nv 6..9 \"a\"\n");
}

TEST(CodeBlockHighlight, RegularExpressionsAreCompiledOncePerQuery) {
  // A configuration of its own, so no other test has read its patterns.
  auto config = syntax::build_highlight_configuration(SyntaxKind::Html, syntax::syntax_records()).value();
  const syntax::QueryPredicates& script = config.injection_queries.at(SyntaxKind::JavaScript).predicates();
  const syntax::QueryPredicates& host = config.query.predicates();
  EXPECT_EQ(script.regexes_compiled(), 0u);
  const std::string text = "<p>x</p><script>const Big = new Foo(A_B); console.log(Big);</script>";
  const std::string first = custom_highlight_text(config, text);
  EXPECT_NE(first.find("keyword 28..31 new"), std::string::npos) << first;
  EXPECT_EQ(first, highlight_text(SyntaxKind::Html, text));
  const std::string longer = text + "<script>let Zz = 1;</script>";
  EXPECT_EQ(custom_highlight_text(config, longer), highlight_text(SyntaxKind::Html, longer));
  const std::size_t compiled = script.regexes_compiled();
  const std::size_t host_compiled = host.regexes_compiled();
  EXPECT_GT(compiled, 0u);
  // Every later highlight, again or from other threads, reuses them and
  // gives the same spans.
  EXPECT_EQ(custom_highlight_text(config, text), first);
  EXPECT_EQ(custom_highlight_text(config, longer), highlight_text(SyntaxKind::Html, longer));
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&] { result = custom_highlight_text(config, text); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, first);
  EXPECT_EQ(script.regexes_compiled(), compiled);
  EXPECT_EQ(host.regexes_compiled(), host_compiled);
}

TEST(CodeBlockHighlight, InjectionsNeedAKnownLanguageInTheHostsTable) {
  const char* text = R"({"a": 1})";
  // An unknown language: a highlight match, the content capture included.
  auto unknown = custom_configuration(
      SyntaxKind::Json, R"(((string) @injection.content (#set! injection.language "klingon")) (number) @number)");
  EXPECT_EQ(custom_highlight_text(unknown, text), "injection.content 1..4 \"a\"\nnumber 6..7 1\n");
  // A known language the host cannot embed adds nothing.
  auto not_embeddable = custom_configuration(
      SyntaxKind::Json, R"(((string) @injection.content (#set! injection.language "json")) (number) @number)");
  EXPECT_EQ(custom_highlight_text(not_embeddable, text), "number 6..7 1\n");
  // Once the host can embed it, the content is parsed on its own and its
  // captures are shifted to the content's place.
  auto self = custom_configuration(SyntaxKind::Json, R"(((string) @injection.content (#set! injection.self)))");
  self.injection_queries.emplace(
      SyntaxKind::Json,
      syntax::compile_query(self.grammar, syntax::syntax_record(SyntaxKind::Json).highlights).value());
  EXPECT_EQ(custom_highlight_text(self, text), "string 1..4 \"a\"\n");
  // Injected captures starting inside the last one taken are dropped.
  auto whole = custom_configuration(SyntaxKind::Json, R"(((document) @injection.content (#set! injection.self)))");
  whole.injection_queries.emplace(SyntaxKind::Json,
                                  syntax::compile_query(whole.grammar, "(pair) @p (string) @s (number) @n").value());
  EXPECT_EQ(custom_highlight_text(whole, text), "p 1..7 \"a\": 1\n");
  // "injection.parent" names no language: a highlight match again.
  auto parent = custom_configuration(SyntaxKind::Json, R"(((string) @injection.content (#set! injection.parent)))");
  EXPECT_EQ(custom_highlight_text(parent, text), "injection.content 1..4 \"a\"\n");
}

// A theme styling "keyword" red, "number" bold and "comment" italic, and
// nothing else; the tables below name them k, w and i.
syntax::SyntaxTheme test_theme() {
  syntax::SyntaxTheme t;
  t.name = "test";
  t.keyword = syntax::SyntaxItemStyle {color::Hsla {0, 1, 0.5f, 1}, std::nullopt, std::nullopt};
  t.number = syntax::SyntaxItemStyle {std::nullopt, std::nullopt, loom::text::FontWeight {700}};
  t.comment = syntax::SyntaxItemStyle {std::nullopt, syntax::SyntaxFontStyle::Italic, std::nullopt};
  return t;
}

// "start..end k w i" naming the fields each run's style sets.
std::string runs_text(const std::vector<FlattenedRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    out += std::to_string(r.start) + ".." + std::to_string(r.end);
    if (r.style.color) out += " red";
    if (r.style.font_weight) out += " bold";
    if (r.style.font_style) out += " italic";
    out += "\n";
  }
  return out;
}

std::optional<std::string_view> capture(std::optional<std::string_view> short_name) {
  if (!short_name) return std::nullopt;
  if (*short_name == "k") return "keyword";
  if (*short_name == "w") return "number";
  if (*short_name == "i") return "comment";
  return short_name;
}

std::string flattened(std::vector<HighlightSpan> spans, std::size_t len) {
  for (HighlightSpan& span : spans) span.name = capture(span.name);
  return runs_text(flatten_style_records(style_records(spans, test_theme(), len), len));
}

TEST(CodeBlockFlatten, RecordEndsKeepEqualPiecesApart) {
  struct Case {
    const char* name;
    std::vector<HighlightSpan> spans;
    const char* runs;
  };
  const std::vector<Case> cases {
      // Two adjacent captures of one name make spans [0, 3) and [0, 6): the
      // first one's end splits the equal pieces.
      {"adjacent captures of one name", {{"k", 0, 3}, {"k", 0, 6}}, "0..3 red\n3..6 red\n6..10\n"},
      // An unstyled capture inside a styled one: the piece before it and the
      // nested piece are one run, the piece after it a new one.
      {"unstyled nested capture", {{"k", 0, 8}, {"plain", 2, 5}}, "0..5 red\n5..8 red\n8..10\n"},
      // A later span sets only its own fields.
      {"later spans override their fields", {{"w", 0, 6}, {"k", 2, 4}}, "0..2 bold\n2..4 red bold\n4..6 bold\n6..10\n"},
      {"text after the last span is one plain run", {{"i", 1, 2}}, "0..1\n1..2 italic\n2..10\n"},
      // Ranges past the text are clamped to it.
      {"past the end", {{"k", 8, 20}, {"i", 15, 30}}, "0..8\n8..10 red\n"},
      // A span without a name ends the pass.
      {"unnamed span", {{"k", 0, 2}, {std::nullopt, 2, 4}, {"i", 4, 6}}, "0..2 red\n2..10\n"},
      {"no spans", {}, "0..10\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(flattened(k.spans, 10), k.runs);
  }
}

TEST(CodeBlockFlatten, AThemeNameFallsBackToItsShorterForms) {
  auto records = style_records({{"keyword.special", 0, 2}, {"unknown", 2, 4}}, test_theme(), 4);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].style.color.has_value());
  EXPECT_EQ(records[1].style, syntax::HighlightStyle {});
}

}  // namespace code_block_highlight_test
}  // namespace headless::components::code_block
