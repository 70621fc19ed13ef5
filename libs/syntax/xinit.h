#pragma once
// The code-highlighting set-up, run once by the init routine before any
// window exists: registers the bundled fonts with the platform's text
// system and installs the SyntaxManager global with `theme`. The highlight
// configurations are built when a code block first asks for its kind
// (ready_configuration.h): compiling every kind's query would take most of
// a start.
//
//   if (!syntax::init(app, theme)) panic("Syntax should be initialized");

#include "syntax/syntax_theme.h"
#include "xstd/result.h"

namespace loom::app {
class App;
}

namespace syntax {

// Fails only when the fonts cannot be registered.
xstd::Result<void> init(loom::app::App& app, SyntaxTheme theme);

}  // namespace syntax
