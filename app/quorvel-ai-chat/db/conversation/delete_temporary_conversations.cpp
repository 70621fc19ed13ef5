#include "db/conversation/delete_temporary_conversations.h"

#include <system_error>

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "db/message/message_from_row.h"
#include "db/message/read_messages.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;
namespace row = app::xhelper::row;

namespace {

constexpr std::string_view kTarget = "quorvel_ai_chat::db::conversation::delete_temporary_conversations";

std::vector<xdb::sqlite::Value> ids_of(const std::vector<xdb::sqlite::Row>& rows, std::string_view column) {
  std::vector<xdb::sqlite::Value> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.emplace_back(row::get_i64(r, column));
  return ids;
}

void collect_stored_files(const models::message::Message& message, const std::filesystem::path& files_dir,
                          std::vector<std::filesystem::path>& files) {
  if (!message.content || message.content->is_text()) return;
  for (const auto& part : std::get<std::vector<ai::Part>>(*message.content)) {
    const auto* file = std::get_if<ai::FilePart>(&part);
    if (!file) continue;
    const std::filesystem::path path = std::filesystem::path(file->file.path.view()).lexically_normal();
    // "files/../x" names a file outside the folder: kept.
    auto rest = message::path_inside(path, files_dir.lexically_normal());
    if (rest && !rest->empty() && *rest->begin() != "..") files.push_back(path);
  }
}

}  // namespace

xstd::Result<std::int64_t> last_conversation_id(xdb::sqlite::Connection& conn) {
  auto rows = TRY(conn.fetch_all(Query::select()
                                     .columns({ ConversationIden::Id })
                                     .from(ConversationIden::Table)
                                     .order_by(ConversationIden::Id, Order::Desc)
                                     .limit(1)
                                     .build()));
  if (rows.empty()) return std::int64_t { 0 };
  return row::get_i64(rows.front(), to_string(ConversationIden::Id));
}

xstd::Result<DeletedConversations> delete_temporary_conversations_on(xdb::sqlite::Connection& conn,
                                                                     const std::filesystem::path& files_dir,
                                                                     std::int64_t last_id) {
  auto tx = TRY(conn.begin());
  auto conversation_rows = TRY(conn.fetch_all(Query::select()
                                                  .columns({ ConversationIden::Id })
                                                  .from(ConversationIden::Table)
                                                  .and_where(Expr::col(ConversationIden::Table, ConversationIden::IsTemporary).eq(true))
                                                  .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).lte(last_id))
                                                  .build()));
  DeletedConversations deleted;
  if (conversation_rows.empty()) return deleted;
  auto conversation_ids = ids_of(conversation_rows, to_string(ConversationIden::Id));
  auto thread_rows = TRY(conn.fetch_all(Query::select()
                                            .columns({ thread::ThreadIden::Id })
                                            .from(thread::ThreadIden::Table)
                                            .and_where(Expr::col(thread::ThreadIden::Table, thread::ThreadIden::ConversationId)
                                                           .is_in(conversation_ids))
                                            .build()));
  std::vector<std::int64_t> thread_ids;
  for (const auto& r : thread_rows) thread_ids.push_back(row::get_i64(r, to_string(thread::ThreadIden::Id)));
  if (!thread_ids.empty()) {
    for (const auto& m : TRY(message::read_messages_by_thread_ids(conn, thread_ids))) {
      collect_stored_files(m, files_dir, deleted.files);
    }
  }
  TRY(conn.execute(Query::delete_()
                       .from_table(ConversationIden::Table)
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).is_in(std::move(conversation_ids)))
                       .build()));
  TRY(tx.commit());
  deleted.conversations = conversation_rows.size();
  return deleted;
}

scheduler::Task<xstd::Result<std::size_t>> delete_temporary_conversations(xdb::sqlite::Pool pool,
                                                                          std::filesystem::path files_dir,
                                                                          std::int64_t last_id) {
  // A named local: g++ 12 destroys a capturing temporary inside co_await twice.
  auto work = [files_dir = std::move(files_dir), last_id](xdb::sqlite::Connection& conn) -> xstd::Result<std::size_t> {
    auto deleted = TRY(delete_temporary_conversations_on(conn, files_dir, last_id));
    for (const auto& file : deleted.files) {
      std::error_code error;
      std::filesystem::remove(file, error);
      if (error) XLOG_ERROR(kTarget, "failed to remove a stored file, path={}, error={}", file.string(), error.message());
    }
    XLOG_DEBUG(kTarget, "delete_temporary_conversations, conversations.len={}, files.len={}", deleted.conversations,
               deleted.files.size());
    return deleted.conversations;
  };
  co_return co_await pool.run(std::move(work));
}

}  // namespace quorvel_ai_chat::db::conversation
