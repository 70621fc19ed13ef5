#pragma once
// update_conversation_provider_id: sets only "provider_id" of the
// conversation with the id ("updated_at" untouched); no such row is not
// an error.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

xstd::Result<void> update_conversation_provider_id(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                                   std::string_view provider_id);

}  // namespace quorvel_ai_chat::db::conversation
