#pragma once
// The "Thread settings" buttons (the message-cog icon, the input bars' icon
// look) that open a thread's settings drawer: a saved thread's, found by
// id in the open conversation when pressed (the drawer stays shut when it
// is gone), or the new-conversation screen's thread's. A thread header
// dresses its own button and takes the root.
//
//   row.child(thread_settings_button(window_state, app_state, thread_id));

#include <cstdint>
#include <source_location>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/thread/transient_thread.h"
#include "quorvel-ui/components/button/button.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

inline constexpr const char* kThreadSettingsButtonBounds = "thread_settings_button";

// The input bars' button, ready for a drawer root.
quorvel_ui::components::button::Button thread_settings_icon_button(
    std::source_location where = std::source_location::current());

loom::element::AnyElement thread_settings_button(const loom::app::Entity<AIChatWindowState>& window_state,
                                                 const loom::app::Entity<app::app_state::AppState>& app_state,
                                                 std::int64_t thread_id, quorvel_ui::components::button::Button button,
                                                 std::source_location where = std::source_location::current());
loom::element::AnyElement transient_thread_settings_button(
    const loom::app::Entity<models::thread::TransientThread>& transient_thread,
    const loom::app::Entity<app::app_state::AppState>& app_state, quorvel_ui::components::button::Button button,
    std::source_location where = std::source_location::current());

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
