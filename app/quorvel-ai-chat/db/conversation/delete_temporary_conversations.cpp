/*
 * Clears out temporary conversations up to a given id. The cut-off has to be read before this run
 * creates conversations of its own, and is then handed to the clean-up, which may run much later.
 * The clean-up collects the matching ids and gives them to the same deletion that single
 * conversations use.
 */
#include "db/conversation/delete_temporary_conversations.h"

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

using namespace xdb::query;
namespace row = app::xhelper::row;

namespace {

constexpr std::string_view kTarget = "quorvel_ai_chat::db::conversation::delete_temporary_conversations";

}  // namespace

xstd::Result<std::int64_t> last_conversation_id(xdb::sqlite::Connection& conn) {
  auto rows = TRY(conn.fetch_all(Query::select()
                                     .columns({ ConversationIden::Id })
                                     .from(ConversationIden::Table)
                                     .order_by(ConversationIden::Id, Order::Desc)
                                     .limit(1)
                                     .build()));
  // With 0 as the cut-off, the later "id <= 0" matches no automatically assigned id, so an empty
  // table needs no special case in the clean-up.
  if (rows.empty()) return std::int64_t { 0 };
  return row::get_i64(rows.front(), to_string(ConversationIden::Id));
}

xstd::Result<DeletedConversations> delete_temporary_conversations_on(xdb::sqlite::Connection& conn,
                                                                     const std::filesystem::path& files_dir,
                                                                     std::int64_t last_id) {
  // A NULL flag does not match "= TRUE" in SQL, so conversations without the flag are kept. With a
  // cut-off of 12, a temporary conversation 12 is removed and 13 stays.
  auto rows = TRY(conn.fetch_all(Query::select()
                                     .columns({ ConversationIden::Id })
                                     .from(ConversationIden::Table)
                                     .and_where(Expr::col(ConversationIden::Table, ConversationIden::IsTemporary).eq(true))
                                     .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).lte(last_id))
                                     .build()));
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.push_back(row::get_i64(r, to_string(ConversationIden::Id)));
  return delete_conversations_and_files(conn, files_dir, std::move(ids));
}

scheduler::Task<xstd::Result<std::size_t>> delete_temporary_conversations(xdb::sqlite::Pool pool,
                                                                          std::filesystem::path files_dir,
                                                                          std::int64_t last_id) {
  // A named local: g++ 12 destroys a capturing temporary inside co_await twice.
  auto work = [files_dir = std::move(files_dir), last_id](xdb::sqlite::Connection& conn) -> xstd::Result<std::size_t> {
    // Left-over removals come first, and an error in them returns at once, before any further rows
    // are deleted.
    TRY(finish_pending_file_removals(conn, files_dir));
    auto deleted = TRY(delete_temporary_conversations_on(conn, files_dir, last_id));
    XLOG_DEBUG(kTarget, "delete_temporary_conversations, conversations.len={}, files.len={}", deleted.conversations,
               deleted.files.size());
    // Counts conversations only; the number of files appears just in the log line above.
    return deleted.conversations;
  };
  co_return co_await pool.run(std::move(work));
}

}  // namespace quorvel_ai_chat::db::conversation
