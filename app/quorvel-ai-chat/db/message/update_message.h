#pragma once
// The writers of a message row that a reply fills in, with bound values:
//   UPDATE "messages" SET "content" = ?, "token_count" = ? WHERE "messages"."id" = ?
//   UPDATE "messages" SET "provider_message_id" = ? WHERE "messages"."id" = ?
// The content is its JSON form, or NULL when absent or not storable. An id
// that no row has is not an error; updated_at is left alone. Run on a
// connection's worker.

#include <cstdint>
#include <optional>

#include "ai/message_content.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::db::message {

xstd::Result<void> update_message_content(xdb::sqlite::Connection& conn, std::int64_t message_id,
                                          const std::optional<ai::Content>& content,
                                          std::optional<std::int64_t> token_count);

xstd::Result<void> update_message_provider_message_id(xdb::sqlite::Connection& conn, std::int64_t message_id,
                                                      const std::optional<xstd::SharedString>& provider_message_id);

}  // namespace quorvel_ai_chat::db::message
