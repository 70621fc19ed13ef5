#pragma once
// delete_temporary_conversations: when the user leaves a conversation or
// begins a new one, every temporary conversation goes: its preview leaves
// the sidebar's list and it is deleted as any conversation is
// (delete_conversation.h). Nothing waits for it; failures are logged.
//
//   delete_temporary_conversations(app, window_state);

#include <source_location>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::conversation {

inline constexpr std::string_view kDeleteTemporaryTarget = "quorvel_ai_chat::models::conversation::delete_temporary_conversations";

void delete_temporary_conversations(loom::app::App& app,
                                    const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                                    std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::conversation
