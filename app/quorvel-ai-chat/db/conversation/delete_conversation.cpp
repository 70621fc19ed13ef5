/*
 * Applies the shared deletion of rows and stored files to the conversations table and renames its
 * result for callers. All the real work, including the order of rows, files and notes, lies in
 * stored_files; these functions choose the table and pass the ids on. The task version runs the
 * same synchronous function on a pool connection.
 */
#include "db/conversation/delete_conversation.h"

#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

namespace fs = std::filesystem;
using stored_files::RowTable;

namespace {

DeletedConversations from_rows(stored_files::DeletedRows rows) {
  return DeletedConversations {rows.rows, std::move(rows.thread_ids), std::move(rows.files)};
}

}  // namespace

xstd::Result<DeletedConversations> delete_conversations_on(xdb::sqlite::Connection& conn, const fs::path& files_dir,
                                                           std::vector<std::int64_t> conversation_ids, fs::path* note) {
  return from_rows(TRY(stored_files::delete_rows_on(conn, files_dir, {RowTable::Conversations, std::move(conversation_ids)}, note)));
}

xstd::Result<DeletedConversations> delete_conversations_and_files(xdb::sqlite::Connection& conn, const fs::path& files_dir,
                                                                  std::vector<std::int64_t> conversation_ids) {
  return from_rows(TRY(stored_files::delete_rows_and_files(conn, files_dir, {RowTable::Conversations, std::move(conversation_ids)})));
}

// The pool and the folder are taken by value so that they live in the coroutine's frame;
// references could dangle if the caller's objects ended while the task was suspended.
scheduler::Task<xstd::Result<DeletedConversations>> delete_conversation(xdb::sqlite::Pool pool, fs::path files_dir,
                                                                        std::int64_t conversation_id) {
  // A named local: g++ 12 destroys a capturing temporary inside co_await twice.
  auto work = [files_dir = std::move(files_dir), conversation_id](xdb::sqlite::Connection& conn) {
    XLOG_DEBUG(kDeleteConversationTarget, "delete_conversation, conversation_id={}", conversation_id);
    return delete_conversations_and_files(conn, files_dir, {conversation_id});
  };
  co_return co_await pool.run(std::move(work));
}

}  // namespace quorvel_ai_chat::db::conversation
