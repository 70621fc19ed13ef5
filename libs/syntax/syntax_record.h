#pragma once
// The syntax record of a kind: its grammar and the three query texts the
// highlighter compiles for it (highlights, injections, locals; each may be
// empty). Kinds whose grammar is not packaged have no grammar: building
// their configuration fails and they show as plain text.

#include <string_view>
#include <vector>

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

// The kinds whose injection queries a kind prepares, in order.
const std::vector<SyntaxKind>& embeddable_kinds(SyntaxKind kind);

}  // namespace syntax
