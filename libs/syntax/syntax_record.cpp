/*
 * Gives each kind its grammar and query texts. syntax_record chooses them in one switch, and
 * record turns the asset keys written there into text through text_asset, so callers get the texts
 * and not the paths. Nothing is compiled here: a null grammar or an empty query is passed on as it
 * is.
 */
#include "syntax/syntax_record.h"

#include "syntax/syntax_assets.h"

extern "C" {
// These functions are exported with C linkage, so declaring them outside this block would make the
// linker look for mangled names.
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_c_sharp();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_embedded_template();
const TSLanguage* tree_sitter_elixir();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_graphql();
const TSLanguage* tree_sitter_html();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_jsdoc();
const TSLanguage* tree_sitter_make();
const TSLanguage* tree_sitter_markdown();
const TSLanguage* tree_sitter_markdown_inline();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_scala();
const TSLanguage* tree_sitter_sql();
const TSLanguage* tree_sitter_swift();
const TSLanguage* tree_sitter_toml();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_yaml();
const TSLanguage* tree_sitter_zig();
}

namespace syntax {

namespace {
using K = SyntaxKind;

// The keys come in the order highlights, injections, locals. A kind with locals but no injections
// passes {} between them, or its locals would be taken for injections.
SyntaxRecord record(K kind, const TSLanguage* grammar, std::string_view highlights, std::string_view injections = {},
                    std::string_view locals = {}) {
  // An empty key means the kind has no such query. A key that no asset has also gives empty text,
  // so a misspelled path shows as a missing query and not as an error.
  auto text = [](std::string_view key) { return key.empty() ? std::string_view {} : text_asset(key); };
  return {kind, grammar, text(highlights), text(injections), text(locals)};
}
}  // namespace

SyntaxRecord syntax_record(SyntaxKind kind) {
  // NOTE: no npm package publishes the cmake, diff and protobuf grammars,
  // so those kinds carry none and are shown unhighlighted.
  switch (kind) {
    case K::Json: return record(kind, tree_sitter_json(), "grammar/json/highlights.scm");
    // Plain borrows the JSON grammar, so it has a language to build with, but no query that could
    // style anything.
    case K::Plain: return record(kind, tree_sitter_json(), {});
    case K::Bash: return record(kind, tree_sitter_bash(), "queries/bash/highlights.scm");
    case K::C: return record(kind, tree_sitter_c(), "queries/c/highlights.scm");
    case K::CMake: return record(kind, nullptr, {});
    // Unlike a null grammar, a grammar without queries still gives the kind a language to parse
    // with.
    case K::CSharp: return record(kind, tree_sitter_c_sharp(), {});
    case K::Cpp: return record(kind, tree_sitter_cpp(), "queries/cpp/highlights.scm");
    case K::Css: return record(kind, tree_sitter_css(), {});
    case K::Diff: return record(kind, nullptr, {});
    // The two template kinds get the same grammar and texts; only the kind field tells their
    // records apart.
    case K::Ejs:
    case K::Erb:
      return record(kind, tree_sitter_embedded_template(), "grammar/embedded_template/highlights.scm",
                    "grammar/embedded_template/injections-ejs.scm");
    case K::Elixir: return record(kind, tree_sitter_elixir(), {}, "grammar/elixir/injections.scm");
    case K::Go: return record(kind, tree_sitter_go(), {});
    case K::GraphQL: return record(kind, tree_sitter_graphql(), "queries/graphql/highlights.scm");
    case K::Html: return record(kind, tree_sitter_html(), "queries/html/highlights.scm", "queries/html/injections.scm");
    case K::Java: return record(kind, tree_sitter_java(), "grammar/java/highlights.scm");
    case K::JavaScript:
      return record(kind, tree_sitter_javascript(), "grammar/javascript/highlights.scm",
                    "queries/javascript/injections.scm", "grammar/javascript/locals.scm");
    case K::JsDoc: return record(kind, tree_sitter_jsdoc(), "grammar/jsdoc/highlights.scm");
    case K::Make: return record(kind, tree_sitter_make(), "grammar/make/highlights.scm");
    case K::Markdown: return record(kind, tree_sitter_markdown(), "queries/markdown/highlights.scm");
    case K::MarkdownInline: return record(kind, tree_sitter_markdown_inline(), {});
    case K::Proto: return record(kind, nullptr, {});
    case K::Python: return record(kind, tree_sitter_python(), "queries/python/highlights.scm");
    case K::Ruby:
      return record(kind, tree_sitter_ruby(), "grammar/ruby/highlights.scm", {}, "grammar/ruby/locals.scm");
    case K::Rust: return record(kind, tree_sitter_rust(), "queries/rust/highlights.scm", "queries/rust/injections.scm");
    case K::Scala:
      return record(kind, tree_sitter_scala(), "queries/scala/highlights.scm", {}, "grammar/scala/locals.scm");
    case K::Sql: return record(kind, tree_sitter_sql(), "grammar/sql/highlights.scm");
    case K::Swift: return record(kind, tree_sitter_swift(), {});
    case K::Toml: return record(kind, tree_sitter_toml(), "grammar/toml/highlights.scm");
    case K::Tsx:
      // Shares its highlights and locals with TypeScript but has its own grammar and no injections
      // query.
      return record(kind, tree_sitter_tsx(), "grammar/typescript/highlights.scm", {}, "grammar/typescript/locals.scm");
    case K::TypeScript:
      // JavaScript uses this same injections text, so an edit to that asset changes both kinds.
      return record(kind, tree_sitter_typescript(), "grammar/typescript/highlights.scm",
                    "queries/javascript/injections.scm", "grammar/typescript/locals.scm");
    case K::Yaml: return record(kind, tree_sitter_yaml(), "queries/yaml/highlights.scm");
    case K::Zig: return record(kind, tree_sitter_zig(), "queries/zig/highlights.scm", "queries/zig/injections.scm");
    case K::None: break;
  }
  // Reached for None and for a number outside the enum; the result has kind None, no grammar and
  // empty texts. The switch has no default label, so compilers that warn about unhandled
  // enumerators can point out a newly added kind.
  return {};
}

}  // namespace syntax
