#pragma once
// Deleting conversations: their rows in one transaction (threads and
// messages go with them through the foreign keys' cascade), then the stored
// files their messages named. Only files inside the files folder are
// removed, and a link inside it is never followed out of it: a path
// elsewhere is a file of the user's own.
//
// Between the commit and the removals the files to remove stand in a note
// under the files folder, written before the commit; a run that stopped in
// between leaves the note behind, and the next start-up finishes it
// (finish_pending_file_removals), so no stored file outlives its rows.
//
//   auto deleted = co_await delete_conversation(pool, files_dir, conversation_id);
//   deleted->thread_ids;   // the threads that went with it

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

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

// The folder of the notes of removals still to do, inside the files folder.
std::filesystem::path pending_removals_dir(const std::filesystem::path& files_dir);

// The rows of `conversation_ids` in one transaction, with their threads'
// ids and their stored files; the note of the files is written before the
// commit and its path returned in `note` (empty when there are no files).
xstd::Result<DeletedConversations> delete_conversations_on(xdb::sqlite::Connection& conn,
                                                           const std::filesystem::path& files_dir,
                                                           std::vector<std::int64_t> conversation_ids,
                                                           std::filesystem::path* note = nullptr);

// Removes each file that lies inside the files folder after its links are
// resolved; a file that cannot be removed is logged and the rest go on.
void remove_stored_files(const std::filesystem::path& files_dir, const std::vector<std::filesystem::path>& files);

// Rows first, then files, then the note.
xstd::Result<DeletedConversations> delete_conversations_and_files(xdb::sqlite::Connection& conn,
                                                                  const std::filesystem::path& files_dir,
                                                                  std::vector<std::int64_t> conversation_ids);

// One conversation, on the pool.
scheduler::Task<xstd::Result<DeletedConversations>> delete_conversation(xdb::sqlite::Pool pool,
                                                                        std::filesystem::path files_dir,
                                                                        std::int64_t conversation_id);

// The notes an earlier run left: the files of each note whose
// conversations are gone are removed (the commit happened); a note whose
// conversations are still stored is dropped (it did not). Gives the number
// of notes finished.
xstd::Result<std::size_t> finish_pending_file_removals(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir);

}  // namespace quorvel_ai_chat::db::conversation
