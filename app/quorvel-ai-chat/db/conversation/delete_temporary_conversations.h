#pragma once
// Removes the temporary conversations left from earlier runs: their rows
// (threads and messages go with them through the foreign keys' cascade),
// then the stored files their messages name. Only files inside the files
// folder are removed: a path elsewhere is a file of the user's own.
//
//   auto removed = co_await delete_temporary_conversations(pool, files_dir);

#include <cstddef>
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

// In one transaction.
xstd::Result<DeletedConversations> delete_temporary_conversations_on(xdb::sqlite::Connection& conn,
                                                                     const std::filesystem::path& files_dir);

// Rows first, then files; a file that cannot be removed is logged and the
// rest go on. Gives the number of conversations removed.
scheduler::Task<xstd::Result<std::size_t>> delete_temporary_conversations(xdb::sqlite::Pool pool,
                                                                          std::filesystem::path files_dir);

}  // namespace quorvel_ai_chat::db::conversation
