#pragma once
// create_conversation: inserts one row into "conversations" (provider id,
// temporary and web-search flags; name and pinning keep their NULL) and
// returns its id. An absent flag is stored as NULL, a present one as TRUE
// or FALSE.

#include <cstdint>
#include <optional>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<std::int64_t> create_conversation(xdb::sqlite::Connection& conn,
                                               const std::optional<xstd::SharedString>& provider_id,
                                               std::optional<bool> is_temporary, std::optional<bool> is_web_search_enabled);

}  // namespace quorvel_ai_chat::db::conversation
