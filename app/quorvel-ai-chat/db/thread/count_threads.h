#pragma once
// The thread limit of a conversation: count_threads counts its rows, and
// create_thread_within_limit counts and inserts in one transaction, so two
// quick requests cannot both pass the limit.
//
//   auto id = TRY(create_thread_within_limit(conn, conversation_id, settings, kThreadLimit));
//   if (!id) ...   // the conversation already holds the limit

#include <cstdint>
#include <optional>

#include "db/thread/create_thread.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::thread {

inline constexpr std::int64_t kThreadLimit = 3;

xstd::Result<std::int64_t> count_threads(xdb::sqlite::Connection& conn, std::int64_t conversation_id);

// The new row's id, or none when the conversation holds `limit` threads or more.
xstd::Result<std::optional<std::int64_t>> create_thread_within_limit(xdb::sqlite::Connection& conn,
                                                                     std::int64_t conversation_id,
                                                                     const ThreadSettings& settings, std::int64_t limit);

}  // namespace quorvel_ai_chat::db::thread
