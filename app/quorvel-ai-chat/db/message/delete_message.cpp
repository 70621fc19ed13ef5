/*
 * Logs the request, then passes a one-element id list for the messages table to the shared
 * row-and-file deletion, whose error TRY returns to the caller.
 */
#include "db/message/delete_message.h"

#include "db/stored_files.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::message {

xstd::Result<void> delete_message(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                  std::int64_t message_id) {
  XLOG_DEBUG(kDeleteMessageTarget, "delete_message, message_id={}", message_id);
  TRY(stored_files::delete_rows_and_files(conn, files_dir, {stored_files::RowTable::Messages, {message_id}}));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::message
