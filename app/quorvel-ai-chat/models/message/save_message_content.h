#pragma once
// An edited message: its new content shows at once (its views redraw), then
// its row gets the content's JSON and a NULL token count. Nothing is
// regenerated. Edits of one message store the last one; a failed write
// shows "Unable to save message" and puts back the content the row holds.
//
//   save_message_content(app, window_state, thread_id, message_id, std::move(content));

#include <cstdint>
#include <source_location>
#include <string_view>

#include "ai/message_content.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::message {

inline constexpr std::string_view kUnableToSaveMessage = "Unable to save message";

// False, and nothing changes, when the thread or the message is no longer
// in the open conversation.
bool save_message_content(loom::app::App& app, const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                          std::int64_t thread_id, std::int64_t message_id, ai::Content content,
                          std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::message
