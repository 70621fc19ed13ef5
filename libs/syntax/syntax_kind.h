#pragma once
// SyntaxKind: the 33 code languages the highlighter knows, numbered as code
// blocks store them, plus 33 for "no language". A fence's language name
// (or a common alias such as "py" or "c++") maps to its kind.
//
//   auto kind = syntax::syntax_kind_from_name("ts");  // Typescript
//   syntax::display_label(kind);                      // "TypeScript"

#include <cstdint>
#include <string_view>

namespace syntax {

enum class SyntaxKind : std::uint8_t {
  Json, Plain, Bash, C, Cmake, Csharp, Cpp, Css, Diff, Ejs, Elixir, Erb, Go, Graphql, Html, Java, Javascript,
  Jsdoc, Make, Markdown, MarkdownInline, Proto, Python, Ruby, Rust, Scala, Sql, Swift, Toml, Tsx, Typescript,
  Yaml, Zig,
  None,
};

inline constexpr std::uint8_t kSyntaxKindCount = 33;

// A stored byte as a kind; anything past the table is None.
constexpr SyntaxKind syntax_kind_from_byte(std::uint8_t value) {
  return value < kSyntaxKindCount ? static_cast<SyntaxKind>(value) : SyntaxKind::None;
}

// The kind's name as log lines print it: "Json", "MarkdownInline", "None".
std::string_view variant_name(SyntaxKind kind);
// The primary language name: "json", "markdown_inline"; "" for None.
std::string_view primary_name(SyntaxKind kind);
// What a code block's header shows: "JSON", "C++"; None shows "Plain".
std::string_view display_label(SyntaxKind kind);
// A language name or alias, compared without regard to ASCII case and
// surrounding blanks; an unknown or empty name gives None.
SyntaxKind syntax_kind_from_name(std::string_view name);

}  // namespace syntax
