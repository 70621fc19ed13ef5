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

// Builds every kind's configuration on a pool thread, in turn in one
// low-priority task (one core, not the whole pool, while the program is
// starting), so the first code block of a kind rarely waits for its query
// on the main thread. The task holds the table weakly: once the manager is
// gone it builds nothing more, and a quit drops it when still queued.
void warm_in_background(loom::app::App& app);

}  // namespace syntax
