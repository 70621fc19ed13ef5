#include "syntax/syntax_kind.h"

#include <gtest/gtest.h>

namespace {

using syntax::SyntaxKind;

TEST(SyntaxKind, NamesAndAliasesMapToKinds) {
  struct Case {
    const char* name;
    SyntaxKind kind;
  } cases[] = {
      {"rust", SyntaxKind::Rust},       {"rs", SyntaxKind::Rust},           {"Python", SyntaxKind::Python},
      {"RS", SyntaxKind::Rust},         {"Rs", SyntaxKind::Rust},           {"C++", SyntaxKind::Cpp},
      // Nothing is trimmed, and "text" names no language.
      {" py ", SyntaxKind::None},       {"rust ", SyntaxKind::None},        {"text", SyntaxKind::None},
      {"Plain", SyntaxKind::Plain},     {"markdown-inline", SyntaxKind::MarkdownInline},
      {"GraphQL", SyntaxKind::GraphQL}, {"RUST", SyntaxKind::Rust},         {"ＲＳ", SyntaxKind::None},
      {"jsx", SyntaxKind::JavaScript},  {"golang", SyntaxKind::Go},         {"c#", SyntaxKind::CSharp},
      {"c++", SyntaxKind::Cpp},         {"cs", SyntaxKind::CSharp},
      {"scss", SyntaxKind::Css},        {"js", SyntaxKind::JavaScript},     {"jsonc", SyntaxKind::Json},
      {"Makefile", SyntaxKind::Make},   {"md", SyntaxKind::Markdown},       {"mdx", SyntaxKind::Markdown},
      {"protobuf", SyntaxKind::Proto},  {"rb", SyntaxKind::Ruby},           {"ts", SyntaxKind::TypeScript},
      {"yml", SyntaxKind::Yaml},        {"sh", SyntaxKind::Bash},           {"markdown_inline", SyntaxKind::MarkdownInline},
      {"zig", SyntaxKind::Zig},         {"", SyntaxKind::None},             {"klingon", SyntaxKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(syntax::syntax_kind_from_name(c.name), c.kind) << c.name;
}

TEST(SyntaxKind, NumbersLabelsAndVariantNamesFollowTheTable) {
  EXPECT_EQ(static_cast<int>(SyntaxKind::Json), 0);
  EXPECT_EQ(static_cast<int>(SyntaxKind::Plain), 1);
  EXPECT_EQ(static_cast<int>(SyntaxKind::TypeScript), 30);
  EXPECT_EQ(static_cast<int>(SyntaxKind::Zig), 32);
  EXPECT_EQ(static_cast<int>(SyntaxKind::None), 33);
  EXPECT_EQ(syntax::syntax_kind_from_byte(200), SyntaxKind::None);
  EXPECT_EQ(syntax::display_label(SyntaxKind::None), "Plain");
  EXPECT_EQ(syntax::variant_name(SyntaxKind::MarkdownInline), "MarkdownInline");
  // The label is the variant name, in lower case for six kinds.
  const struct {
    SyntaxKind kind;
    const char* variant;
    const char* label;
  } names[] = {
      {SyntaxKind::Json, "Json", "Json"},           {SyntaxKind::Cpp, "Cpp", "Cpp"},
      {SyntaxKind::CMake, "CMake", "cmake"},        {SyntaxKind::CSharp, "CSharp", "csharp"},
      {SyntaxKind::GraphQL, "GraphQL", "graphql"},  {SyntaxKind::JavaScript, "JavaScript", "javascript"},
      {SyntaxKind::JsDoc, "JsDoc", "jsdoc"},        {SyntaxKind::TypeScript, "TypeScript", "typescript"},
      {SyntaxKind::MarkdownInline, "MarkdownInline", "MarkdownInline"},
      {SyntaxKind::Proto, "Proto", "Proto"},        {SyntaxKind::Sql, "Sql", "Sql"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(syntax::variant_name(n.kind), n.variant);
    EXPECT_EQ(syntax::display_label(n.kind), n.label) << n.variant;
  }
  // Every kind's primary name finds the kind again.
  for (std::uint8_t i = 0; i < syntax::kSyntaxKindCount; ++i) {
    auto kind = static_cast<SyntaxKind>(i);
    EXPECT_EQ(syntax::syntax_kind_from_name(syntax::primary_name(kind)), kind) << syntax::primary_name(kind);
  }
}

}  // namespace
