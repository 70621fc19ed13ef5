#pragma once
// update_conversation_name: sets the "name" of the conversation with the id.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_name(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                            std::string_view name);

}  // namespace quorvel_ai_chat::db::conversation
