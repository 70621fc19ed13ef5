/*
 * Hands a one-id selection to the shared row and file removal, passing its errors on and dropping
 * the DeletedRows, so callers learn only success or failure.
 */
#include "db/thread/delete_thread.h"

#include "db/stored_files.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::thread {

xstd::Result<void> delete_thread(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                 std::int64_t thread_id) {
  XLOG_DEBUG(kDeleteThreadTarget, "delete_thread, thread_id={}", thread_id);
  TRY(stored_files::delete_rows_and_files(conn, files_dir, {stored_files::RowTable::Threads, {thread_id}}));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::thread
