#pragma once
// create_conversation_and_threads: the new-conversation screen stored as a
// conversation with `thread_count` threads of the screen's model and
// settings. The rows are written in one transaction (a failure anywhere,
// the second thread's insert included, leaves no row behind); then the
// window's open conversation becomes the new one, with fresh thread
// entities, and its preview heads the sidebar's list. The screen's
// temporary toggle is switched off at once, also when the start fails.
//
//   auto created = create_conversation_and_threads(app, window_state, 1);   // the rows are under way
//   auto done = co_await std::move(created);                                // entities updated, or the error
//
// The new-conversation Send passes 1, the title bar's "New thread" 2.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/thread/create_thread.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

inline constexpr std::string_view kCreateConversationAndThreadsTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state::create_conversation_and_threads";

struct CreatedConversation {
  std::int64_t conversation_id { 0 };
  std::vector<std::int64_t> thread_ids;
};

// The rows, on a connection of the pool: the conversation (its flags TRUE
// when set, else NULL) and the threads in creation order, committed
// together or not at all.
xstd::Result<CreatedConversation> create_conversation_and_thread_rows(xdb::sqlite::Connection& conn,
                                                                      const db::thread::ThreadSettings& settings,
                                                                      bool is_temporary, bool is_web_search_enabled,
                                                                      std::size_t thread_count);

// Starts the rows' transaction on the runtime at once; the task completes
// after the entities were updated (with the database's error, or without
// touching anything when the application has gone).
scheduler::Task<xstd::Result<void>> create_conversation_and_threads(loom::app::App& app,
                                                                    const loom::app::Entity<AIChatWindowState>& window_state,
                                                                    std::size_t thread_count);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
