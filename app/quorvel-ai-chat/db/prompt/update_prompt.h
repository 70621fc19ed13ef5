#pragma once
// A row's name and content replaced; its timestamps are not written. An id
// that no row has changes nothing and is no error.

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::prompt {

xstd::Result<void> update_prompt(xdb::sqlite::Connection& conn, std::int64_t prompt_id, std::string_view name,
                                 std::string_view content);

}  // namespace quorvel_ai_chat::db::prompt
