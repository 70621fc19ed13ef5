#pragma once
// Deleting a message from its thread: it leaves the thread's list at once
// (the list's Removed event drops its row) and the bookmark list; then, in
// the background, its row goes and after it the stored files it named (rows
// before files). A message still being generated is stopped first, so that
// no reply goes on streaming into a message that is gone. A failure of the
// deletion is logged at the caller's place; the message shows again when
// the conversation is read next.
//
//   delete_message(app, window_state, thread_id, message_id);

#include <cstdint>
#include <functional>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::message {

inline constexpr std::string_view kDeleteMessageTarget = "quorvel_ai_chat::models::message::delete_message";

// Nothing when the thread or the message is no longer in the open conversation.
void delete_message(loom::app::App& app, const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                    std::int64_t thread_id, std::int64_t message_id,
                    std::source_location location = std::source_location::current());

// Every entry of the bookmark list that `gone` says is gone leaves it.
void remove_bookmarks(loom::app::App& app, const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                      const std::function<bool(const Message&)>& gone);

}  // namespace quorvel_ai_chat::models::message
