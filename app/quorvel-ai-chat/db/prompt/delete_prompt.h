#pragma once
// A row removed; an id that no row has is no error.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::prompt {

xstd::Result<void> delete_prompt(xdb::sqlite::Connection& conn, std::int64_t prompt_id);

}  // namespace quorvel_ai_chat::db::prompt
