#pragma once
// create_message: inserts one row into "messages" and returns its id:
//   INSERT INTO "messages" ("thread_id", "role", "content", "token_count") VALUES (?, ?, ?, ?) RETURNING "id"
// Runs on a connection's worker (inside Pool/PooledConnection::run).

#include <cstdint>
#include <optional>
#include <string>

#include "models/message/message.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

// `content_json` is the stored JSON form of the content, or absent for NULL.
xstd::Result<std::int64_t> create_message(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                          const std::optional<std::string>& content_json,
                                          models::message::MessageRole role, std::optional<std::int64_t> token_count);

}  // namespace quorvel_ai_chat::db::message
