/*
 * Checks the registration, then stores the release and installs the handlers.
 */
#include "xapp/xinit.h"

#include "xapp/actions.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace xapp {

void init(InitHost& host) {
  if (!actions_registered()) xstd::panic("app actions are not registered");
  // Stored before the handlers are registered, because handle_about reads it as soon as it runs.
  host.set_release(build_release());
  host.register_global_handler(Quit::kName, &handle_quit);
  host.register_global_handler(About::kName, &handle_about);
  host.register_global_handler(CloseWindow::kName, &handle_close_window);
  XLOG_DEBUG("xapp::init", "app release is initialized");
}

}  // namespace xapp
