#pragma once
// SyntaxManager: the application global of code highlighting: the code
// theme in use (replaced whenever the light or dark theme, or the mode
// between them, changes), the code font family, and the highlight
// configuration of every kind that built.

#include <map>
#include <memory>

#include "syntax/highlight_configuration.h"
#include "syntax/syntax_theme.h"
#include "xstd/shared_string.h"

namespace syntax {

inline constexpr std::string_view kCodeFontFamily = "Lilex";

struct SyntaxManager {
  SyntaxTheme theme = default_light_syntax_theme();
  xstd::SharedString code_font_family {std::string(kCodeFontFamily)};
  std::map<SyntaxKind, std::shared_ptr<const HighlightConfiguration>> configurations;

  // The configuration of `kind`; None is looked up as Plain. Null when the
  // kind did not build.
  const HighlightConfiguration* configuration(SyntaxKind kind) const;
};

// Builds the configurations of kinds 0 to 32 in order. A kind that fails
// logs three error lines and is left out; the rest go on.
std::map<SyntaxKind, std::shared_ptr<const HighlightConfiguration>> build_configurations(const SyntaxRecords& records);

// The records of every kind from 0 to 32.
SyntaxRecords syntax_records();

// A manager with `theme` and every configuration that builds.
SyntaxManager build_syntax_manager(SyntaxTheme theme);

}  // namespace syntax
