#pragma once
// update_thread_reasoning_effort: sets only "reasoning_effort" of the
// thread with the id: "ONE", "TWO", "THREE", or NULL when unset.

#include <cstdint>
#include <optional>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::db::thread {

xstd::Result<void> update_thread_reasoning_effort(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                                  const std::optional<xstd::SharedString>& reasoning_effort);

}  // namespace quorvel_ai_chat::db::thread
