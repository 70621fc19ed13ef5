#pragma once
// Removes the temporary conversations left from earlier runs: their rows
// (threads and messages go with them through the foreign keys' cascade),
// then the stored files their messages name. Only files inside the files
// folder are removed: a path elsewhere is a file of the user's own.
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

#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

struct DeletedConversations {
  std::size_t conversations { 0 };
  // The stored files of their messages, to remove once the rows are gone.
  std::vector<std::filesystem::path> files;
};

// The highest conversation id, 0 in an empty table.
xstd::Result<std::int64_t> last_conversation_id(xdb::sqlite::Connection& conn);

// The temporary conversations whose id is at most `last_id`, in one
// transaction.
xstd::Result<DeletedConversations> delete_temporary_conversations_on(xdb::sqlite::Connection& conn,
                                                                     const std::filesystem::path& files_dir,
                                                                     std::int64_t last_id);

// Rows first, then files; a file that cannot be removed is logged and the
// rest go on. Gives the number of conversations removed.
scheduler::Task<xstd::Result<std::size_t>> delete_temporary_conversations(xdb::sqlite::Pool pool,
                                                                          std::filesystem::path files_dir,
                                                                          std::int64_t last_id);

}  // namespace quorvel_ai_chat::db::conversation
