/*
 * Enters the three actions in the process-wide registry and reports whether that happened.
 */
#include "xapp/actions.h"

namespace xapp {

LOOM_REGISTER_ACTION(Quit);
LOOM_REGISTER_ACTION(About);
LOOM_REGISTER_ACTION(CloseWindow);

bool actions_registered() {
  return loom_action_registered_Quit && loom_action_registered_About && loom_action_registered_CloseWindow;
}

}  // namespace xapp
