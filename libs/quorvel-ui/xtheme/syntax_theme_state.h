#pragma once
// SyntaxThemeState: the code themes of light and dark mode, the names of the
// two defaults (light first), a copy of every built-in theme for the
// settings' selects, and whether dark mode is in effect.

#include <vector>

#include "syntax/syntax_theme.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xtheme {

struct SyntaxThemeState {
  syntax::SyntaxTheme light_theme;
  syntax::SyntaxTheme dark_theme;
  std::vector<xstd::SharedString> default_theme_names;
  std::vector<syntax::SyntaxTheme> themes;
  bool is_dark { false };

  const syntax::SyntaxTheme& theme_in_use() const { return is_dark ? dark_theme : light_theme; }
};

}  // namespace quorvel_ui::xtheme
