#pragma once
// Bookmarks of messages: the Bookmark button of a message's action row
// (change_bookmarked_message) and the Delete bookmark button of the
// bookmarks drawer (delete_bookmarked_message). The screen changes at once
// (the message's flag, the window's bookmark list: a new bookmark first,
// a removed one taken out wherever it stands), then the row's "is_pinned"
// is written (true, or NULL when no longer bookmarked). Writes of one
// message store its last change; a failed write shows "Unable to bookmark
// message" and puts back what the row holds.
//
//   change_bookmarked_message(app, window_state, thread_id, message_id);

#include <cstdint>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::message {

inline constexpr std::string_view kChangeBookmarkedMessageTarget = "quorvel_ai_chat::models::message::change_bookmarked_message";
inline constexpr std::string_view kDeleteBookmarkedMessageTarget = "quorvel_ai_chat::models::message::delete_bookmarked_message";
inline constexpr std::string_view kUnableToBookmarkMessage = "Unable to bookmark message";

// The message of the open conversation's thread; nothing when either is gone.
void change_bookmarked_message(loom::app::App& app,
                               const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                               std::int64_t thread_id, std::int64_t message_id,
                               std::source_location location = std::source_location::current());

// Any bookmarked message of the window's list, of the open conversation or
// another one.
void delete_bookmarked_message(loom::app::App& app,
                               const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                               std::int64_t thread_id, std::int64_t message_id,
                               std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::message
