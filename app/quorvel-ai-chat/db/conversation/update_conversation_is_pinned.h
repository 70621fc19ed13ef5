#pragma once
// update_conversation_is_pinned: stars (TRUE) or un-stars (NULL, never
// FALSE) the conversation with the id; "updated_at" keeps its value.

#include <cstdint>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_pinned(xdb::sqlite::Connection& conn, std::int64_t conversation_id, bool is_pinned);

}  // namespace quorvel_ai_chat::db::conversation
