#pragma once
// create_message: inserts one row into "messages" and returns its id:
//   INSERT INTO "messages" ("thread_id", "role", "content", "token_count") VALUES (?, ?, ?, ?) RETURNING "id"
// The content is stored as its JSON form, or NULL when absent or when it
// holds a part that cannot be stored. Runs on a connection's worker (inside
// Pool/PooledConnection::run).

#include <cstdint>
#include <optional>
#include <string>

#include "ai/message_content.h"
#include "models/message/message.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

xstd::Result<std::int64_t> create_message(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                          const std::optional<ai::Content>& content,
                                          models::message::MessageRole role, std::optional<std::int64_t> token_count);

}  // namespace quorvel_ai_chat::db::message
