#pragma once
// Deleting a thread of the open conversation: its column leaves at once (the
// conversation's thread list told), its messages leave the bookmark list,
// its generations still running are stopped; then, in the background, its
// row goes (its messages with it) and after it the stored files they named
// (rows before files). A failure of the deletion is logged at the caller's
// place.
//
//   delete_thread(app, window_state, thread_id);

#include <cstdint>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::thread {

// Nothing when no conversation is open or the thread is not among its threads.
void delete_thread(loom::app::App& app, const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                   std::int64_t thread_id, std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::thread
