#pragma once
// The toasts of the chat window as the conversation engine reaches them:
// the window's toaster, and show_toast, which is the only way the engine
// reports a failure to the user. A shown toast stays until the user
// closes it, in the look of the kit in use when it was shown.
//
//   xtoaster::show_toast(app, toaster, "Please select a model");

#include <string_view>

#include "headless/components/toaster/toaster.h"
#include "loom/app/app.h"
#include "xstd/shared_string.h"
#include "xupdate/update_state.h"

namespace quorvel_ai_chat::windows::xtoaster {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::windows::xtoaster";

using Toaster = headless::components::toaster::Toaster;

// The window's toaster: the toasts at the top right.
loom::app::Entity<Toaster> new_toaster(loom::app::App& app);

// Logs "toast, message=..." and pushes a toast of the text that stays.
void show_toast(loom::app::App& app, const loom::app::Entity<Toaster>& toaster, xstd::SharedString message);

// "Please select a model".
void toast_please_select_model(loom::app::App& app, const loom::app::Entity<Toaster>& toaster);

inline constexpr std::string_view kAppUpdateTarget = "quorvel_ui::xtoaster::app";

// On every notification of the update state: once an update is installed,
// a toast "Click to update to v…" that stays until closed and restarts the
// program when clicked (the updater's quit hook then hands over).
void toast_app_update(loom::app::App& app, const loom::app::Entity<Toaster>& toaster,
                      const loom::app::Entity<xupdate::UpdateState>& update_state);

// The texts of the toaster's toasts, oldest first (for tests and logs).
std::vector<std::string> toast_texts(loom::app::App& app, const loom::app::Entity<Toaster>& toaster);

}  // namespace quorvel_ai_chat::windows::xtoaster
