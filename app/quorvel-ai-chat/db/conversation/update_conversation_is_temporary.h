#pragma once
// update_conversation_is_temporary: marks the conversation with the id
// temporary (TRUE) or permanent (NULL, never FALSE); "updated_at" keeps
// its value.

#include <cstdint>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_temporary(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                    bool is_temporary);

}  // namespace quorvel_ai_chat::db::conversation
