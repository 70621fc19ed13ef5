#pragma once
// delete_conversation: the conversation leaves the sidebar at once; in the
// background its rows go in one transaction (threads and messages with
// them), then its stored files, then the bookmarks of its threads leave
// the window's list. Failures are logged at the caller's place.
//
//   delete_conversation(app, conversation_id, window_state);

#include <cstdint>
#include <source_location>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::conversation {

inline constexpr std::string_view kDeleteConversationTarget = "quorvel_ai_chat::models::conversation::delete_conversation";

void delete_conversation(loom::app::App& app, std::int64_t conversation_id,
                         const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                         std::source_location location = std::source_location::current());

// The previews of the list without those whose id is in `ids`, others in
// their order; the list is not notified.
void remove_conversation_previews(loom::app::App& app,
                                  const loom::app::Entity<loom::app::EntityList<ConversationPreview>>& previews,
                                  const std::vector<std::int64_t>& ids);

}  // namespace quorvel_ai_chat::models::conversation
