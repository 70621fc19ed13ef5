#pragma once
// Deleting conversations: their rows in one transaction (threads and
// messages go with them through the foreign keys' cascade), then the stored
// files their messages named, through the one deletion of rows that name
// stored files (db/stored_files.h), whose notes finish an interrupted
// removal at the next start-up.
//
//   auto deleted = co_await delete_conversation(pool, files_dir, conversation_id);
//   deleted->thread_ids;   // the threads that went with it

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "db/stored_files.h"
#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::conversation {

inline constexpr std::string_view kDeleteConversationTarget = "quorvel_ai_chat::db::conversation::delete_conversation";

struct DeletedConversations {
  std::size_t conversations { 0 };
  std::vector<std::int64_t> thread_ids;
  // The stored files of their messages, to remove once the rows are gone.
  std::vector<std::filesystem::path> files;
};

using stored_files::finish_pending_file_removals;
using stored_files::pending_removals_dir;
using stored_files::remove_stored_files;

// The rows of `conversation_ids` in one transaction, with their threads'
// ids and their stored files; the note of the files is written before the
// commit and its path returned in `note` (empty when there are no files).
xstd::Result<DeletedConversations> delete_conversations_on(xdb::sqlite::Connection& conn,
                                                           const std::filesystem::path& files_dir,
                                                           std::vector<std::int64_t> conversation_ids,
                                                           std::filesystem::path* note = nullptr);

// Rows first, then files, then the note.
xstd::Result<DeletedConversations> delete_conversations_and_files(xdb::sqlite::Connection& conn,
                                                                  const std::filesystem::path& files_dir,
                                                                  std::vector<std::int64_t> conversation_ids);

// One conversation, on the pool.
scheduler::Task<xstd::Result<DeletedConversations>> delete_conversation(xdb::sqlite::Pool pool,
                                                                        std::filesystem::path files_dir,
                                                                        std::int64_t conversation_id);

}  // namespace quorvel_ai_chat::db::conversation
