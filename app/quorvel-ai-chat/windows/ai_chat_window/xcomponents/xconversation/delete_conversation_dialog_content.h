#pragma once
// The delete confirmation of a conversation: "Delete conversation", the
// question, Cancel and a Danger "Delete". Confirming closes the dialog,
// shows the new-conversation screen and deletes the conversation
// (models/conversation/delete_conversation.h).
//
//   root.content_builder = make_content_builder<DialogContent>([=](Window& w, App& app) {
//     return delete_conversation_dialog_content(window_state, conversation_id, app);
//   });

#include <cstdint>

#include "loom/app/app.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation {

inline constexpr std::string_view kDeleteDialogTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation::delete_conversation_dialog_content";

loom::app::Entity<quorvel_ui::components::dialog::DialogContent> delete_conversation_dialog_content(
    const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t conversation_id, loom::app::App& app);

// The confirm handler's work, after the dialog closed.
void confirm_delete_conversation(const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t conversation_id,
                                 loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation
