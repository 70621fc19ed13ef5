/*
 * Turns language names into kinds and kinds back into names. The three name accessors go through
 * names_of, which indexes kNames by the kind's number, while syntax_kind_from_name searches the
 * same table and then the alias list. Both directions depend on the table's rows standing in the
 * enum's order.
 */
#include "syntax/syntax_kind.h"

#include <array>
#include <cstddef>

namespace syntax {

namespace {

// The views point at string literals, so what the accessors return stays valid for the whole
// program.
struct KindNames {
  std::string_view variant;
  std::string_view primary;
  std::string_view label;
};

// Row i belongs to the kind numbered i: C is 3 and has the fourth row. A kind added or moved in
// the enum needs the same change here, or names shift onto other kinds. The extra row at index 33
// is None's.
constexpr std::array<KindNames, kSyntaxKindCount + 1> kNames {{
    {"Json", "json", "Json"},
    {"Plain", "plain", "Plain"},
    {"Bash", "bash", "Bash"},
    {"C", "c", "C"},
    {"CMake", "cmake", "cmake"},
    {"CSharp", "csharp", "csharp"},
    {"Cpp", "cpp", "Cpp"},
    {"Css", "css", "Css"},
    {"Diff", "diff", "Diff"},
    {"Ejs", "ejs", "Ejs"},
    {"Elixir", "elixir", "Elixir"},
    {"Erb", "erb", "Erb"},
    {"Go", "go", "Go"},
    {"GraphQL", "graphql", "graphql"},
    {"Html", "html", "Html"},
    {"Java", "java", "Java"},
    {"JavaScript", "javascript", "javascript"},
    {"JsDoc", "jsdoc", "jsdoc"},
    {"Make", "make", "Make"},
    {"Markdown", "markdown", "Markdown"},
    {"MarkdownInline", "markdown_inline", "MarkdownInline"},
    {"Proto", "proto", "Proto"},
    {"Python", "python", "Python"},
    {"Ruby", "ruby", "Ruby"},
    {"Rust", "rust", "Rust"},
    {"Scala", "scala", "Scala"},
    {"Sql", "sql", "Sql"},
    {"Swift", "swift", "Swift"},
    {"Toml", "toml", "Toml"},
    {"Tsx", "tsx", "Tsx"},
    {"TypeScript", "typescript", "typescript"},
    {"Yaml", "yaml", "Yaml"},
    {"Zig", "zig", "Zig"},
    {"None", "", "Plain"},
}};

// Several aliases may lead to one kind, as "sh", "shell", "zsh" and "console" do to Bash.
struct Alias {
  std::string_view name;
  SyntaxKind kind;
};

// Besides each kind's primary name: the other names of the language table,
// then the aliases fences commonly carry.
constexpr Alias kAliases[] {
    {"jsonc", SyntaxKind::Json},        {"sh", SyntaxKind::Bash},           {"c++", SyntaxKind::Cpp},
    {"cs", SyntaxKind::CSharp},         {"scss", SyntaxKind::Css},          {"ex", SyntaxKind::Elixir},
    {"js", SyntaxKind::JavaScript},     {"makefile", SyntaxKind::Make},     {"md", SyntaxKind::Markdown},
    {"mdx", SyntaxKind::Markdown},      {"markdown-inline", SyntaxKind::MarkdownInline},
    {"protobuf", SyntaxKind::Proto},    {"py", SyntaxKind::Python},         {"rb", SyntaxKind::Ruby},
    {"rs", SyntaxKind::Rust},           {"ts", SyntaxKind::TypeScript},     {"yml", SyntaxKind::Yaml},

    {"json5", SyntaxKind::Json},        {"shell", SyntaxKind::Bash},        {"zsh", SyntaxKind::Bash},
    {"console", SyntaxKind::Bash},      {"h", SyntaxKind::C},               {"cc", SyntaxKind::Cpp},
    {"cxx", SyntaxKind::Cpp},           {"hpp", SyntaxKind::Cpp},           {"c#", SyntaxKind::CSharp},
    {"patch", SyntaxKind::Diff},        {"exs", SyntaxKind::Elixir},        {"golang", SyntaxKind::Go},
    {"gql", SyntaxKind::GraphQL},       {"htm", SyntaxKind::Html},          {"xhtml", SyntaxKind::Html},
    {"jsx", SyntaxKind::JavaScript},    {"mjs", SyntaxKind::JavaScript},    {"cjs", SyntaxKind::JavaScript},
    {"mk", SyntaxKind::Make},           {"python3", SyntaxKind::Python},
};

// Only the letters A to Z are folded, whatever the locale; other bytes, such as those of non-ASCII
// letters in UTF-8, have to match exactly.
bool equal_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const KindNames& names_of(SyntaxKind kind) {
  auto index = static_cast<std::size_t>(kind);
  // A number past the table, such as 40 from a raw cast, takes None's row instead of reading
  // outside the array.
  return kNames[index < kNames.size() ? index : kSyntaxKindCount];
}

}  // namespace

std::string_view variant_name(SyntaxKind kind) { return names_of(kind).variant; }
std::string_view primary_name(SyntaxKind kind) { return names_of(kind).primary; }
std::string_view display_label(SyntaxKind kind) { return names_of(kind).label; }

SyntaxKind syntax_kind_from_name(std::string_view name) {
  if (name.empty()) return SyntaxKind::None;
  // The bound leaves out None's row. "PY" equals no primary name here, then matches the alias "py"
  // below and gives Python.
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i)
    if (equal_ascii_case(name, kNames[i].primary)) return static_cast<SyntaxKind>(i);
  for (const Alias& alias : kAliases)
    if (equal_ascii_case(name, alias.name)) return alias.kind;
  return SyntaxKind::None;
}

}  // namespace syntax
