#pragma once
// Removes the temporary conversations left from earlier runs as every
// deletion does (delete_conversation.h): their rows, then their stored
// files. It first finishes the file removals an earlier run left undone.
//
// "Earlier runs" is a cut-off taken when the database opens: the highest
// conversation id then. Ids only grow (AUTOINCREMENT), so a conversation
// made during this run is never removed, even one made before the clean-up
// got its turn on the pool.
//
//   auto cutoff = last_conversation_id(conn);  // at start-up
//   auto removed = co_await delete_temporary_conversations(pool, files_dir, cutoff);

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "db/conversation/delete_conversation.h"
#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

// The highest conversation id, 0 in an empty table.
xstd::Result<std::int64_t> last_conversation_id(xdb::sqlite::Connection& conn);

// The temporary conversations whose id is at most `last_id`: their rows in
// one transaction, then their files.
xstd::Result<DeletedConversations> delete_temporary_conversations_on(xdb::sqlite::Connection& conn,
                                                                     const std::filesystem::path& files_dir,
                                                                     std::int64_t last_id);

// The removals an earlier run left undone, then the above. Gives the
// number of conversations removed.
scheduler::Task<xstd::Result<std::size_t>> delete_temporary_conversations(xdb::sqlite::Pool pool,
                                                                          std::filesystem::path files_dir,
                                                                          std::int64_t last_id);

}  // namespace quorvel_ai_chat::db::conversation
