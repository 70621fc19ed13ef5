#pragma once
// read_conversation_threads_messages: one stored conversation's threads,
// each with its message list filled. Four stages: the thread rows on the
// async I/O runtime, the Thread values (with new, empty message lists) on
// the main thread, every message of those threads in one statement on the
// runtime, the message entities into their lists on the main thread.
// Errors pass on unchanged; nothing is logged or shown here.
//
//   auto threads = co_await read_conversation_threads_messages(app, conversation_id);

#include <cstdint>
#include <vector>

#include "db/thread/thread_row.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::thread {

inline constexpr std::string_view kReadThreadsTarget = "quorvel_ai_chat::db::thread::read_conversation_threads_messages";
// At most this many threads of one conversation are read.
inline constexpr std::int64_t kThreadsReadLimit = 10;

// Stage 1's statement: the conversation's thread rows, in id order.
xstd::Result<std::vector<ThreadRow>> read_thread_rows_on(xdb::sqlite::Connection& conn, std::int64_t conversation_id);

// Started on the main thread; the task runs there too.
scheduler::Task<xstd::Result<std::vector<models::thread::Thread>>> read_conversation_threads_messages(
    loom::app::App& app, std::int64_t conversation_id);

}  // namespace quorvel_ai_chat::db::thread
