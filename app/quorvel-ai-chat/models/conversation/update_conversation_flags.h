#pragma once
// The open conversation's temporary and web-search switches as the input
// bar's toggles flip them: the new flag is the negation of the one the
// button showed (two clicks on one drawing set the same value). The open
// Conversation and its sidebar preview change at once (the preview list is
// told, so the sidebar and the notice follow); the row is written on the
// runtime, TRUE or NULL, "updated_at" untouched, and a failure is only
// logged, so screen and row may differ until the conversation is read
// again.
//
//   update_conversation_is_web_search_enabled(app, window_state, conversation.id, !shown);

#include <cstdint>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::conversation {

inline constexpr std::string_view kUpdateConversationFlagsTarget = "quorvel_ai_chat::models::conversation";

void update_conversation_is_temporary(loom::app::App& app,
                                      const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                                      std::int64_t conversation_id, bool is_temporary,
                                      std::source_location location = std::source_location::current());

void update_conversation_is_web_search_enabled(
    loom::app::App& app, const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
    std::int64_t conversation_id, bool is_web_search_enabled, std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::conversation
