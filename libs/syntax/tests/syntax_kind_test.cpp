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
      {" py ", SyntaxKind::Python},     {"c++", SyntaxKind::Cpp},           {"cs", SyntaxKind::Csharp},
      {"scss", SyntaxKind::Css},        {"js", SyntaxKind::Javascript},     {"jsonc", SyntaxKind::Json},
      {"Makefile", SyntaxKind::Make},   {"md", SyntaxKind::Markdown},       {"mdx", SyntaxKind::Markdown},
      {"protobuf", SyntaxKind::Proto},  {"rb", SyntaxKind::Ruby},           {"ts", SyntaxKind::Typescript},
      {"yml", SyntaxKind::Yaml},        {"sh", SyntaxKind::Bash},           {"markdown_inline", SyntaxKind::MarkdownInline},
      {"zig", SyntaxKind::Zig},         {"", SyntaxKind::None},             {"klingon", SyntaxKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(syntax::syntax_kind_from_name(c.name), c.kind) << c.name;
}

TEST(SyntaxKind, NumbersLabelsAndVariantNamesFollowTheTable) {
  EXPECT_EQ(static_cast<int>(SyntaxKind::Json), 0);
  EXPECT_EQ(static_cast<int>(SyntaxKind::Plain), 1);
  EXPECT_EQ(static_cast<int>(SyntaxKind::Typescript), 30);
  EXPECT_EQ(static_cast<int>(SyntaxKind::Zig), 32);
  EXPECT_EQ(static_cast<int>(SyntaxKind::None), 33);
  EXPECT_EQ(syntax::syntax_kind_from_byte(200), SyntaxKind::None);
  EXPECT_EQ(syntax::display_label(SyntaxKind::None), "Plain");
  EXPECT_EQ(syntax::display_label(SyntaxKind::Cpp), "C++");
  EXPECT_EQ(syntax::variant_name(SyntaxKind::MarkdownInline), "MarkdownInline");
  // Every kind's primary name finds the kind again.
  for (std::uint8_t i = 0; i < syntax::kSyntaxKindCount; ++i) {
    auto kind = static_cast<SyntaxKind>(i);
    EXPECT_EQ(syntax::syntax_kind_from_name(syntax::primary_name(kind)), kind) << syntax::primary_name(kind);
  }
}

}  // namespace
