#pragma once
// The application-wide actions, data-less UI framework actions. Two actions
// are equal when they are of the same type. They are handled globally
// (xapp/xaction.h), so a menu item or key binding anywhere can dispatch
// them; each is registered with the action registry (builder that ignores
// its JSON input, no schema, no aliases, no documentation).

#include "loom/action/action.h"

namespace xapp {

LOOM_ACTION(Quit, "action::Quit");
LOOM_ACTION(About, "action::About");
LOOM_ACTION(CloseWindow, "action::CloseWindow");

// True once the three are in the process-wide action list. Calling it (as
// init does) also keeps their registration linked into the program.
bool actions_registered();

}  // namespace xapp
