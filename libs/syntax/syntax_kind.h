#pragma once
// SyntaxKind: the 33 code languages the highlighter knows, numbered as code
// blocks store them, plus 33 for "no language". A fence's language name
// (or a common alias such as "py" or "c++") maps to its kind.
//
//   auto kind = syntax::syntax_kind_from_name("ts");  // TypeScript
//   syntax::display_label(kind);                      // "typescript"

#include <cstdint>
#include <string_view>

namespace syntax {

enum class SyntaxKind : std::uint8_t {
  Json, Plain, Bash, C, CMake, CSharp, Cpp, Css, Diff, Ejs, Elixir, Erb, Go, GraphQL, Html, Java, JavaScript,
  JsDoc, Make, Markdown, MarkdownInline, Proto, Python, Ruby, Rust, Scala, Sql, Swift, Toml, Tsx, TypeScript,
  Yaml, Zig,
  None,
};

inline constexpr std::uint8_t kSyntaxKindCount = 33;

// A stored byte as a kind; anything past the table is None.
constexpr SyntaxKind syntax_kind_from_byte(std::uint8_t value) {
  return value < kSyntaxKindCount ? static_cast<SyntaxKind>(value) : SyntaxKind::None;
}

// The kind's name as log lines print it: "Json", "TypeScript", "None".
std::string_view variant_name(SyntaxKind kind);
// The primary language name: "json", "markdown_inline"; "" for None.
std::string_view primary_name(SyntaxKind kind);
// What a code block's header shows: the kind's name, in lower case for
// "cmake", "csharp", "graphql", "javascript", "jsdoc" and "typescript";
// None shows "Plain".
std::string_view display_label(SyntaxKind kind);
// A language name or alias with its ASCII letters compared in lower case,
// nothing trimmed; an unknown or empty name gives None. Besides the
// kinds' names ("rs", "c++", "mdx", "markdown-inline", ...) the aliases
// that fences commonly carry ("jsx", "shell", "golang", ...) are known.
SyntaxKind syntax_kind_from_name(std::string_view name);

}  // namespace syntax
