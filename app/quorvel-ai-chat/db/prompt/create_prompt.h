#pragma once
// A new row of the prompt library: the name and content stored as they
// are (empty ones too), the timestamps left to their column defaults; the
// id the table assigned.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::prompt {

xstd::Result<std::int64_t> create_prompt(xdb::sqlite::Connection& conn, std::string_view name, std::string_view content);

}  // namespace quorvel_ai_chat::db::prompt
