#pragma once
// update_conversation_is_web_search_enabled: switches web search of the
// conversation with the id on (TRUE) or off (NULL, never FALSE);
// "updated_at" keeps its value.

#include <cstdint>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_is_web_search_enabled(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                             bool is_web_search_enabled);

}  // namespace quorvel_ai_chat::db::conversation
