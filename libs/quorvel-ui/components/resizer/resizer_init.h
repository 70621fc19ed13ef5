#pragma once
// The resizer's look at start-up: the panes' handle line is drawn as the
// component library leaves it.

#include "loom/app/app.h"

namespace quorvel_ui::components::resizer {

// Stops with "no state of type ... exists" when the component library's
// ResizerComponents global is missing.
void resizer_init(loom::app::App& app);

}  // namespace quorvel_ui::components::resizer
