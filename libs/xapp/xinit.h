#pragma once
// Start-up of the app actions: stores the AppRelease global of this build
// (replacing an earlier one), registers the global handlers of
// "action::Quit", "action::About" and "action::CloseWindow" in that order,
// and logs "app release is initialized".

#include <string_view>

#include "xapp/app_release.h"
#include "xapp/xaction.h"

namespace xapp {

class InitHost {
 public:
  using Handler = void (*)(ActionHost& host, DispatchPhase phase);
  virtual ~InitHost() = default;
  virtual void set_release(AppRelease release) = 0;
  // Appends the handler to that action's handler list.
  virtual void register_global_handler(std::string_view action_name, Handler handler) = 0;
};

void init(InitHost& host);

}  // namespace xapp
