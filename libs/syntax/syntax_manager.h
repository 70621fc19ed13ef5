#pragma once
// SyntaxManager: the application global of code highlighting: the code
// theme in use (replaced whenever the light or dark theme, or the mode
// between them, changes), the code font family, and the highlight
// configurations, each built when first asked for.

#include <memory>

#include "syntax/configuration_table.h"
#include "syntax/syntax_theme.h"
#include "xstd/shared_string.h"

namespace syntax {

inline constexpr std::string_view kCodeFontFamily = "Lilex";

struct SyntaxManager {
  SyntaxTheme theme = default_light_syntax_theme();
  xstd::SharedString code_font_family {std::string(kCodeFontFamily)};
  // Shared by every copy of the manager, so a theme swap (or a test's copy)
  // keeps what was built. Null: no kind has a configuration.
  std::shared_ptr<ConfigurationTable> configurations;

  // The configuration of `kind`, built on the first call from any thread;
  // None is looked up as Plain. Null when the kind does not build.
  const HighlightConfiguration* configuration(SyntaxKind kind) const;
};

// Builds the configurations of kinds 0 to 32 in order. A kind that fails
// logs three error lines and is left out; the rest go on.
Configurations build_configurations(const SyntaxRecords& records);

// The records of every kind from 0 to 32.
SyntaxRecords syntax_records();

// A manager with `theme` over every kind's record; nothing is built yet.
SyntaxManager build_syntax_manager(SyntaxTheme theme);

}  // namespace syntax
