#pragma once
// SyntaxManager: the application global of code highlighting. It holds the
// code theme in use, which the application state replaces whenever the
// light or dark theme (or the mode between them) changes.
//
// NOTE: the grammars, queries and highlight configurations join it with the
// code-highlighting set-up; until then it holds the theme alone.

#include "syntax/syntax_theme.h"

namespace syntax {

struct SyntaxManager {
  SyntaxTheme theme = default_light_syntax_theme();
};

}  // namespace syntax
