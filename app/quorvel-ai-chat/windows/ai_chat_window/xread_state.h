#pragma once
// The chat window's readers of its lists from the main database: each pair
// is a read on the async I/O runtime and a main-thread task that awaits it
// and rebuilds the window state's list (Cleared, then Inserted for every
// element, then a notification). A failed read leaves the list as it was;
// the error reaches the log only.
//
//   start_state_readers(app, window_state);   // previews first, then bookmarks

#include <vector>

#include "loom/app/app.h"
#include "models/conversation_preview.h"
#include "models/message/message.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

inline constexpr std::string_view kReadStateTarget = "quorvel_ai_chat::windows::ai_chat_window::xread_state";

scheduler::Task<xstd::Result<void>> read_conversation_preview_vec_entity(
    loom::app::AsyncApp app, loom::app::Entity<AIChatWindowState> state,
    scheduler::Task<xstd::Result<std::vector<models::ConversationPreview>>> read);

scheduler::Task<xstd::Result<void>> read_bookmarked_message_vec_entity(
    loom::app::AsyncApp app, loom::app::Entity<AIChatWindowState> state,
    scheduler::Task<xstd::Result<std::vector<models::message::Message>>> read);

// Starts both pairs over the MainDB pool, detached with error logging.
void start_state_readers(loom::app::App& app, const loom::app::Entity<AIChatWindowState>& state);

}  // namespace quorvel_ai_chat::windows::ai_chat_window
