#pragma once
// The bookmark flag of one message row, with a bound value:
//   UPDATE "messages" SET "is_pinned" = ? WHERE "messages"."id" = ?
// true when bookmarked, NULL when not (the readers take NULL as not
// bookmarked). An id that no row has is not an error. Run on a
// connection's worker.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::message {

inline constexpr std::string_view kUpdateMessageIsPinnedTarget = "quorvel_ai_chat::db::message::update_message_is_pinned";

xstd::Result<void> update_message_is_pinned(xdb::sqlite::Connection& conn, std::int64_t message_id, bool is_pinned);

}  // namespace quorvel_ai_chat::db::message
