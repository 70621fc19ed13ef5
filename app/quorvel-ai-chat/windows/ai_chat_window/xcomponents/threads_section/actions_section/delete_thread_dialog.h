#pragma once
// The trash button's dialog of a thread's pill: "Delete thread", the
// question, Cancel and a Danger "Delete" whose click deletes the thread
// (models/thread/delete_thread.h) and closes the dialog.

#include <cstdint>
#include <string_view>

#include "loom/app/app.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents {

inline constexpr std::string_view kDeleteThreadDialogTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents::"
    "delete_thread_dialog";

loom::app::Entity<quorvel_ui::components::dialog::DialogContent> delete_thread_dialog_content(
    const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id, loom::app::App& app);

void confirm_delete_thread(const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                           loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents
