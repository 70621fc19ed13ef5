#pragma once
// The Delete button's dialog of a message's action row: "Delete message",
// the question, Cancel and a Danger "Delete" whose click deletes the message
// (models/message/delete_message.h) and closes the dialog.

#include <cstdint>
#include <string_view>

#include "loom/app/app.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

inline constexpr std::string_view kDeleteMessageDialogTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::"
    "xcomponents::delete_message_dialog";

loom::app::Entity<quorvel_ui::components::dialog::DialogContent> delete_message_dialog_content(
    const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id, std::int64_t message_id,
    loom::app::App& app);

void confirm_delete_message(const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                            std::int64_t message_id, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
