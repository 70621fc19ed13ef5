#pragma once
// update_conversation_flag: sets one flag column of the conversation with
// the id, TRUE for set and NULL (never FALSE) for clear; "updated_at" and
// every other column keep their values. The star, temporary and web-search
// writes are this one statement on their own column.

#include <cstdint>

#include "db/conversation/iden.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_flag(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                            ConversationIden column, bool flag);

}  // namespace quorvel_ai_chat::db::conversation
