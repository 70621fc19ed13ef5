#pragma once
// Highlight configurations without a wait on the main thread: a kind's
// query is compiled on a pool thread the first time a code block of the
// kind is drawn, and every window draws again once it is ready. Until then
// the block shows its text in the base style. A session touches the parse
// tables and compiles the queries of the languages it shows, and of no
// other.
//
//   auto ready = syntax::ready_configuration(app, kind);
//   if (!ready) return unstyled();           // being built
//   const HighlightConfiguration* config = *ready;  // null: no highlighting

#include <optional>

#include "syntax/highlight_configuration.h"
#include "syntax/syntax_kind.h"

namespace loom::app {
class App;
}

namespace syntax {

// The kind's configuration (null when it has none), or nothing while it
// is being built; the first call for a kind starts the build. None is
// looked up as Plain.
std::optional<const HighlightConfiguration*> ready_configuration(loom::app::App& app, SyntaxKind kind);

}  // namespace syntax
