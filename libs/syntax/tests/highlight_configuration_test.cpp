/*
 * Builds highlight configurations from the packaged syntax records and checks both their structure
 * and what their queries find in real code. One group of tests alters the records to see which
 * failures remove a kind and which merely drop an injection. Another parses short samples with a
 * configuration's grammar, runs its query over the tree and compares the result as "capture=text"
 * strings. The last test goes through syntax::init and reads the manager back from the
 * application's globals. Failures inside a build are observed through a log capture, which has to
 * be open before the build starts.
 */
#include "syntax/highlight_configuration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_record.h"
#include "syntax/xinit.h"
#include "xlog/xlog.h"

namespace {

using syntax::SyntaxKind;

// The lists of embedded kinds a build reads are constant data: a build
// still running on a pool thread while the program exits
// reads no list that the static destructors have freed.
static_assert(syntax::embeddable_kinds(SyntaxKind::TypeScript).size() == 10);
static_assert(syntax::embeddable_kinds(SyntaxKind::Markdown)[0] == SyntaxKind::MarkdownInline);
static_assert(syntax::embeddable_kinds(SyntaxKind::Python).empty());

// The capture names over the spans of `code` that the kind's query finds.
std::set<std::string> captured(const syntax::HighlightConfiguration& config, const std::string& code) {
  auto parser = syntax::parser_for(config.grammar);
  EXPECT_TRUE(parser);
  // The null argument means there is no earlier tree to reuse, so the whole text is parsed. The
  // length is in bytes, as are the node offsets used below.
  syntax::TsTree tree(ts_parser_parse_string(parser->get(), nullptr, code.data(), static_cast<std::uint32_t>(code.size())));
  syntax::TsQueryCursor cursor(ts_query_cursor_new());
  ts_query_cursor_exec(cursor.get(), config.query.get(), ts_tree_root_node(tree.get()));
  std::set<std::string> names;
  TSQueryMatch match;
  // One node can be captured by several patterns. The set keeps each name and text pair once and
  // loses the order, so tests can ask only whether a pair was found.
  while (ts_query_cursor_next_match(cursor.get(), &match))
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      const TSNode node = match.captures[i].node;
      // For "fn main()" the node of `fn` spans bytes 0 to 2, so the entry becomes "keyword=fn". A
      // capture's index refers to the query's list of names, which capture_names mirrors.
      names.insert(config.capture_names[match.captures[i].index] + "=" +
                   code.substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node)));
    }
  return names;
}

TEST(HighlightConfiguration, EveryPackagedGrammarBuildsAndTheOthersFailAsMissing) {
  // Opened before the build, as the missing kinds are reported while build_configurations runs.
  xlog::ScopedCapture capture;
  auto configurations = syntax::build_configurations(syntax::syntax_records());
  for (SyntaxKind missing : {SyntaxKind::CMake, SyntaxKind::Diff, SyntaxKind::Proto}) {
    const std::string name(syntax::variant_name(missing));
    EXPECT_FALSE(configurations.contains(missing));
    EXPECT_TRUE(capture.contains("syntax::syntax_manager", "syntax_name=" + name));
    EXPECT_TRUE(capture.contains("syntax::syntax_manager",
                                 "error=Syntax is not found in `SyntaxManager`, syntax_name=" + name + " "));
  }
  EXPECT_EQ(configurations.size(), 30u);
  std::size_t failures = 0;
  // Each comparison adds 0 or 1. The exact total of 3 shows that no kind beyond the three listed
  // failed, which the checks inside the loop could not show.
  for (const auto& record : capture.records()) failures += record.message == "syntax should be initialized";
  EXPECT_EQ(failures, 3u);
  EXPECT_FALSE(capture.contains("syntax::syntax", "failed to build injection query"));
}

TEST(HighlightConfiguration, AKindWithoutAGrammarFailsAsMissing) {
  // Here the record exists but its grammar is null. The build reports the same message as for a
  // kind with no record at all, including the blank at its end.
  syntax::SyntaxRecords records {{SyntaxKind::Json, {SyntaxKind::Json, nullptr, {}, {}, {}}}};
  auto config = syntax::build_highlight_configuration(SyntaxKind::Json, records);
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().message(), "Syntax is not found in `SyntaxManager`, syntax_name=Json ");
}

TEST(HighlightConfiguration, PartsAndSpecialCapturesAreFound) {
  auto records = syntax::syntax_records();
  auto js = syntax::build_highlight_configuration(SyntaxKind::JavaScript, records);
  ASSERT_TRUE(js) << js.error().message();
  EXPECT_GT(js->locals_pattern_index, 0u);  // injections come first
  // The combined query holds injections, then locals, then highlights, and each index marks where
  // a part starts. The strict comparisons, together with the one against the pattern count, also
  // prove that none of the three parts is empty for JavaScript.
  EXPECT_GT(js->highlights_pattern_index, js->locals_pattern_index);
  EXPECT_LT(js->highlights_pattern_index, ts_query_pattern_count(js->query.get()));
  EXPECT_TRUE(js->injection_content_capture_index.has_value());
  EXPECT_TRUE(js->local_scope_capture_index.has_value());
  EXPECT_TRUE(js->local_def_capture_index.has_value());
  // There is one entry per pattern of the whole combined query, not just of the locals part, so a
  // match's pattern index can be used on it directly.
  EXPECT_EQ(js->local_patterns.size(), ts_query_pattern_count(js->query.get()));
  std::set<SyntaxKind> injected;
  // Collecting the keys in an ordered set makes the comparison independent of the map's own order.
  // JavaScript is among its own injected kinds.
  for (const auto& [kind, query] : js->injection_queries) injected.insert(kind);
  EXPECT_EQ(injected, (std::set<SyntaxKind> {SyntaxKind::JsDoc, SyntaxKind::Json, SyntaxKind::Css, SyntaxKind::Html,
                                             SyntaxKind::Sql, SyntaxKind::TypeScript, SyntaxKind::JavaScript,
                                             SyntaxKind::Tsx, SyntaxKind::Yaml, SyntaxKind::GraphQL}));

  auto md = syntax::build_highlight_configuration(SyntaxKind::Markdown, records);
  ASSERT_TRUE(md);
  EXPECT_EQ(md->injection_queries.size(), 4u);
}

TEST(HighlightConfiguration, QueriesMatchTheirGrammars) {
  auto records = syntax::syntax_records();
  auto rust = syntax::build_highlight_configuration(SyntaxKind::Rust, records);
  ASSERT_TRUE(rust);
  auto names = captured(*rust, "fn main() { let x = \"hi\"; }");
  EXPECT_TRUE(names.contains("keyword=fn"));
  // The captured node includes the quotation marks, so they belong to the expected text.
  EXPECT_TRUE(names.contains("string=\"hi\""));

  // Plain uses the JSON grammar with no query: parsed, never highlighted.
  auto plain = syntax::build_highlight_configuration(SyntaxKind::Plain, records);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(captured(*plain, "{\"a\": 1}").empty());
  // GraphQL's published tables come from an older generator: a document and
  // a schema parse without errors and take the highlights.
  auto graphql = syntax::build_highlight_configuration(SyntaxKind::GraphQL, records);
  ASSERT_TRUE(graphql) << graphql.error().message();
  // The document covers the executable side of the language: an alias, variables, a directive, an
  // inline fragment and a named one. The schema below covers definitions, so both halves of the
  // grammar are exercised.
  const std::string document =
      "# list them\nquery Heroes($first: Int = 10) @cached {\n  hero: heroes(first: $first, sort: ASC) {\n"
      "    name\n    ... on Droid { primaryFunction }\n    ...Friends\n  }\n}\n"
      "fragment Friends on Character { friends { name } }\n";
  const std::string schema =
      "\"\"\"A hero.\"\"\"\ntype Hero implements Character & Node {\n  id: ID!\n  tags(limit: Int): [String!]\n}\n"
      "enum Order { ASC DESC }\ninput Filter { name: String = \"x\", active: Boolean = true }\n"
      "directive @cached(ttl: Float = 1.5) on QUERY | FIELD\nscalar Time\nunion Result = Hero | Droid\n"
      "extend type Hero { age: Int }\nschema { query: Query mutation: Mutation }\n";
  for (const std::string& code : {document, schema}) {
    auto parser = syntax::parser_for(graphql->grammar);
    ASSERT_TRUE(parser);
    syntax::TsTree tree(ts_parser_parse_string(parser->get(), nullptr, code.data(), static_cast<std::uint32_t>(code.size())));
    // Tree-sitter returns a tree even for text it cannot parse and marks the bad places inside it.
    // Asking the root covers the whole tree, so this check is what detects a parse error.
    EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get()))) << code;
  }
  const auto doc_names = captured(*graphql, document);
  // The same word can take different captures by position. In `hero: heroes(first: $first)` the
  // alias is a label, the field a property, the argument name a variable, and `$first` a special
  // variable.
  for (const char* want : {"comment=# list them", "keyword=query", "function=Heroes", "variable.special=$first",
                           "type=Int", "number=10", "attribute=cached", "label=hero", "property=heroes",
                           "variable=first", "variant=ASC", "keyword=on", "type=Droid", "function=Friends",
                           "keyword=fragment", "punctuation.bracket={"})
    EXPECT_TRUE(doc_names.contains(want)) << want;
  const auto schema_names = captured(*graphql, schema);
  for (const char* want : {"comment.doc=\"\"\"A hero.\"\"\"", "keyword=type", "type=Hero", "keyword=implements",
                           "property=id", "operator=!", "string=\"x\"", "boolean=true", "number=1.5",
                           "constant=QUERY", "keyword=directive", "keyword=extend", "keyword=schema"})
    EXPECT_TRUE(schema_names.contains(want)) << want;
  // Swift has a grammar but no highlight query.
  auto swift = syntax::build_highlight_configuration(SyntaxKind::Swift, records);
  ASSERT_TRUE(swift);
  // An absent query is not a build error: the configuration exists and the code parses, but no
  // captures come out.
  EXPECT_TRUE(captured(*swift, "let x = 1").empty());
}

TEST(HighlightConfiguration, ABrokenQueryLeavesOnlyItsKindOut) {
  auto records = syntax::syntax_records();
  // The two altered kinds fail at different stages: Rust has a record whose query does not
  // compile, while Go has no record. Python shows that the loop carries on past both.
  records[SyntaxKind::Rust].highlights = "(no_such_node) @keyword";
  records.erase(SyntaxKind::Go);
  xlog::ScopedCapture capture;
  auto configurations = syntax::build_configurations(records);
  EXPECT_FALSE(configurations.contains(SyntaxKind::Rust));
  EXPECT_FALSE(configurations.contains(SyntaxKind::Go));
  EXPECT_TRUE(configurations.contains(SyntaxKind::Python));
  EXPECT_TRUE(capture.contains("syntax::syntax_manager", "syntax_name=Rust"));
  EXPECT_TRUE(capture.contains("syntax::syntax_manager", "error=Tree sitter query cannot initialize"));
  EXPECT_TRUE(capture.contains("syntax::syntax_manager",
                               "error=Syntax is not found in `SyntaxManager`, syntax_name=Go "));
}

TEST(HighlightConfiguration, ABrokenInjectionQueryIsLoggedAndSkipped) {
  auto records = syntax::syntax_records();
  // The unclosed parentheses cannot be parsed as a query. Css is damaged and Html is built,
  // because Html compiles the queries of the kinds it can embed.
  records[SyntaxKind::Css].highlights = "(((";
  xlog::ScopedCapture capture;
  auto html = syntax::build_highlight_configuration(SyntaxKind::Html, records);
  // A broken query of an embedded kind costs only that injection. A broken query of the kind's
  // own, as with Rust above, makes the whole build fail.
  ASSERT_TRUE(html);
  EXPECT_FALSE(html->injection_queries.contains(SyntaxKind::Css));
  EXPECT_TRUE(html->injection_queries.contains(SyntaxKind::JavaScript));
  EXPECT_TRUE(capture.contains("syntax::syntax", "failed to build injection query for Css: "));
}

TEST(SyntaxInit, InstallsTheManagerWithTheGivenTheme) {
  loom_testing::TestAppContext cx;
  cx.update([](loom::app::App& app) {
    // A fatal assertion returns from the enclosing function, which here is the lambda, so a failed
    // init skips the checks that read the global.
    ASSERT_TRUE(syntax::init(app, syntax::default_dark_syntax_theme()));
    const auto& manager = app.global<syntax::SyntaxManager>();
    EXPECT_EQ(manager.theme.name.view(), "macOS Classic Dark");
    EXPECT_EQ(manager.code_font_family.view(), "Lilex");
    // None and Diff behave differently: None is redirected to a kind that has a grammar, while
    // Diff is looked up as itself and has none.
    EXPECT_NE(manager.configuration(SyntaxKind::None), nullptr);  // looked up as Plain
    EXPECT_EQ(manager.configuration(SyntaxKind::Diff), nullptr);
  });
}

}  // namespace
