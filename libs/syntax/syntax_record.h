#pragma once
// The syntax record of a kind: its grammar and the three query texts the
// highlighter compiles for it (highlights, injections, locals; each may be
// empty). Kinds whose grammar is not packaged have no grammar: building
// their configuration fails and they show as plain text.

#include <array>
#include <span>
#include <string_view>

#include <tree_sitter/api.h>

#include "syntax/syntax_kind.h"

namespace syntax {

struct SyntaxRecord {
  SyntaxKind kind { SyntaxKind::None };
  const TSLanguage* grammar { nullptr };
  std::string_view highlights;
  std::string_view injections;
  std::string_view locals;
};

// The record of every kind from 0 to 32.
SyntaxRecord syntax_record(SyntaxKind kind);

namespace embeddable {
using K = SyntaxKind;
inline constexpr std::array<SyntaxKind, 10> kScript {K::JsDoc, K::Json, K::Css, K::Html, K::Sql,
                                                     K::TypeScript, K::JavaScript, K::Tsx, K::Yaml, K::GraphQL};
inline constexpr std::array<SyntaxKind, 4> kMarkdown {K::MarkdownInline, K::Html, K::Toml, K::Yaml};
inline constexpr std::array<SyntaxKind, 1> kRust {K::Rust};
inline constexpr std::array<SyntaxKind, 2> kHtml {K::JavaScript, K::Css};
}  // namespace embeddable

// The kinds whose injection queries a kind prepares, in order. Constant
// data, never destroyed: a highlight build may still be running on
// a pool thread while the program exits and runs its static destructors.
constexpr std::span<const SyntaxKind> embeddable_kinds(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::JavaScript:
    case SyntaxKind::TypeScript: return embeddable::kScript;
    case SyntaxKind::Markdown: return embeddable::kMarkdown;
    case SyntaxKind::Rust: return embeddable::kRust;
    case SyntaxKind::Html: return embeddable::kHtml;
    default: return {};
  }
}

}  // namespace syntax
