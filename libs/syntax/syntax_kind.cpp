#include "syntax/syntax_kind.h"
#include "xstd/string_utf.h"

#include <array>
#include <cstddef>

namespace syntax {

namespace {

struct KindNames {
  std::string_view variant;
  std::string_view primary;
  std::string_view label;
};

constexpr std::array<KindNames, kSyntaxKindCount + 1> kNames {{
    {"Json", "json", "JSON"},
    {"Plain", "plain", "Plain"},
    {"Bash", "bash", "Bash"},
    {"C", "c", "C"},
    {"Cmake", "cmake", "CMake"},
    {"Csharp", "csharp", "C#"},
    {"Cpp", "cpp", "C++"},
    {"Css", "css", "CSS"},
    {"Diff", "diff", "Diff"},
    {"Ejs", "ejs", "EJS"},
    {"Elixir", "elixir", "Elixir"},
    {"Erb", "erb", "ERB"},
    {"Go", "go", "Go"},
    {"Graphql", "graphql", "GraphQL"},
    {"Html", "html", "HTML"},
    {"Java", "java", "Java"},
    {"Javascript", "javascript", "JavaScript"},
    {"Jsdoc", "jsdoc", "JSDoc"},
    {"Make", "make", "Make"},
    {"Markdown", "markdown", "Markdown"},
    {"MarkdownInline", "markdown_inline", "Markdown"},
    {"Proto", "proto", "Protocol Buffers"},
    {"Python", "python", "Python"},
    {"Ruby", "ruby", "Ruby"},
    {"Rust", "rust", "Rust"},
    {"Scala", "scala", "Scala"},
    {"Sql", "sql", "SQL"},
    {"Swift", "swift", "Swift"},
    {"Toml", "toml", "TOML"},
    {"Tsx", "tsx", "TSX"},
    {"Typescript", "typescript", "TypeScript"},
    {"Yaml", "yaml", "YAML"},
    {"Zig", "zig", "Zig"},
    {"None", "", "Plain"},
}};

struct Alias {
  std::string_view name;
  SyntaxKind kind;
};

// Besides each kind's primary name.
constexpr Alias kAliases[] {
    {"jsonc", SyntaxKind::Json},        {"json5", SyntaxKind::Json},
    {"text", SyntaxKind::Plain},        {"txt", SyntaxKind::Plain},         {"plaintext", SyntaxKind::Plain},
    {"sh", SyntaxKind::Bash},           {"shell", SyntaxKind::Bash},        {"zsh", SyntaxKind::Bash},
    {"console", SyntaxKind::Bash},      {"h", SyntaxKind::C},               {"c++", SyntaxKind::Cpp},
    {"cc", SyntaxKind::Cpp},            {"cxx", SyntaxKind::Cpp},           {"hpp", SyntaxKind::Cpp},
    {"cs", SyntaxKind::Csharp},         {"c#", SyntaxKind::Csharp},         {"scss", SyntaxKind::Css},
    {"patch", SyntaxKind::Diff},        {"ex", SyntaxKind::Elixir},         {"exs", SyntaxKind::Elixir},
    {"golang", SyntaxKind::Go},         {"gql", SyntaxKind::Graphql},       {"htm", SyntaxKind::Html},
    {"xhtml", SyntaxKind::Html},        {"js", SyntaxKind::Javascript},     {"jsx", SyntaxKind::Javascript},
    {"mjs", SyntaxKind::Javascript},    {"cjs", SyntaxKind::Javascript},    {"makefile", SyntaxKind::Make},
    {"mk", SyntaxKind::Make},           {"md", SyntaxKind::Markdown},       {"mdx", SyntaxKind::Markdown},
    {"protobuf", SyntaxKind::Proto},    {"py", SyntaxKind::Python},         {"python3", SyntaxKind::Python},
    {"rb", SyntaxKind::Ruby},           {"rs", SyntaxKind::Rust},           {"ts", SyntaxKind::Typescript},
    {"yml", SyntaxKind::Yaml},
};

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
  return kNames[index < kNames.size() ? index : kSyntaxKindCount];
}

}  // namespace

std::string_view variant_name(SyntaxKind kind) { return names_of(kind).variant; }
std::string_view primary_name(SyntaxKind kind) { return names_of(kind).primary; }
std::string_view display_label(SyntaxKind kind) { return names_of(kind).label; }

SyntaxKind syntax_kind_from_name(std::string_view name) {
  name = xstd::string_utf::trim_ascii_white_space(name);
  if (name.empty()) return SyntaxKind::None;
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i)
    if (equal_ascii_case(name, kNames[i].primary)) return static_cast<SyntaxKind>(i);
  for (const Alias& alias : kAliases)
    if (equal_ascii_case(name, alias.name)) return alias.kind;
  return SyntaxKind::None;
}

}  // namespace syntax
