#pragma once
// Toast: the application's notification, in the look of the kit the Theme
// names when it is made; a later switch restyles only new toasts. It
// holds one shared toast state with a headless toast for each kit over it;
// the toaster shows the chosen kit's.
//
//   auto toast = Toast::new_entity(app);
//   toast.update(app, [](Toast& t, auto&) { t.set_text(xstd::SharedString("Please select a model")); });
//   toast_set_no_duration(toast, app);               // stays until closed
//   push_toast(toaster, toast, app);

#include <optional>

#include "headless/components/toaster/toaster.h"
#include "radicle/components/toaster/toast.h"
#include "shadow-ui/components/toaster/toast.h"
#include "xstd/shared_string.h"

namespace xupdate {
struct SemanticVersion;
}

namespace quorvel_ui::components::toaster::toast {

namespace ht = headless::components::toaster;

class Toast {
 public:
  ht::ToastStateRc state;
  loom::entity::Entity<radicle::components::toaster::Toast> radicle;
  loom::entity::Entity<shadow_ui::components::toaster::Toast> shadow_ui;
  // Fixed when made.
  bool shows_shadow_ui { false };
  // The plain text of the content, when it was set from one.
  std::optional<xstd::SharedString> text;

  static loom::entity::Entity<Toast> new_entity(loom::app::App& app);
  // The content: the text as a span.
  void set_text(xstd::SharedString text);
  // What the toast's row goes through last (restart_on_click).
  void set_element_hook(std::function<loom::components::Div(loom::components::Div)> hook);
  // The headless toast the chosen kit shows, which the toaster keeps.
  loom::entity::Entity<ht::Toast> shown_toast(loom::app::App& app) const;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// No automatic dismissal: the toast stays until it is closed.
void toast_set_no_duration(const loom::entity::Entity<Toast>& toast, loom::app::App& app);
// Onto the window's toaster, shown through the toast's kit.
void push_toast(const loom::entity::Entity<ht::Toaster>& toaster, const loom::entity::Entity<Toast>& toast,
                loom::app::App& app);

// "Click to update to v" and the version.
xstd::SharedString update_toast_text(const xupdate::SemanticVersion& version);
// The update toast's element hook: the id "Toast" and a click that restarts
// the application, so that the updater's quit hook installs the update.
loom::components::Div restart_on_click(loom::components::Div div);

}  // namespace quorvel_ui::components::toaster::toast
