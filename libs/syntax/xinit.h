#pragma once
// The code-highlighting set-up, run once by the init routine before any
// window exists: registers the bundled fonts with the platform's text
// system and installs the SyntaxManager global with `theme`. The highlight
// configurations are built when a code block first asks for its kind:
// compiling every kind's query would take most of a start.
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

// Builds every kind's configuration on pool threads, one low-priority task
// per kind, so the first code block of a kind does not wait for its query
// on the main thread. The tasks hold the table weakly: once the manager is
// gone they build nothing, and a quit drops the queued ones.
void warm_in_background(loom::app::App& app);

}  // namespace syntax
