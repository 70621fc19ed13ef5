#pragma once
// read_temporary_conversation_ids: the ids of the temporary conversations,
// most recently updated first, at most 1000 in one read.

#include <cstdint>
#include <vector>

#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

inline constexpr std::int64_t kTemporaryIdsLimit = 1000;

xstd::Result<std::vector<std::int64_t>> read_temporary_conversation_ids_on(xdb::sqlite::Connection& conn);
scheduler::Task<xstd::Result<std::vector<std::int64_t>>> read_temporary_conversation_ids(xdb::sqlite::Pool pool);

}  // namespace quorvel_ai_chat::db::conversation
