/*
 * Caps the threads of a conversation: the count and the insert share one connection, so both run
 * inside the transaction opened on it.
 */
#include "db/thread/count_threads.h"

#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;

// The ids are fetched and the size of the result is the count, so a conversation without threads
// gives 0, not an error.
xstd::Result<std::int64_t> count_threads(xdb::sqlite::Connection& conn, std::int64_t conversation_id) {
  auto rows = TRY(conn.fetch_all(Query::select()
                                     .columns({ThreadIden::Id})
                                     .from(ThreadIden::Table)
                                     .and_where(Expr::col(ThreadIden::Table, ThreadIden::ConversationId).eq(conversation_id))
                                     .build()));
  return static_cast<std::int64_t>(rows.size());
}

xstd::Result<std::optional<std::int64_t>> create_thread_within_limit(xdb::sqlite::Connection& conn,
                                                                     std::int64_t conversation_id,
                                                                     const ThreadSettings& settings, std::int64_t limit) {
  auto tx = TRY(conn.begin());
  // With a limit of 3, a count of 2 goes on to the insert and a count of 3 returns an empty
  // optional, a success with no commit.
  if (TRY(count_threads(conn, conversation_id)) >= limit) return std::optional<std::int64_t> {};
  std::int64_t id = TRY(create_thread(conn, conversation_id, settings));
  TRY(tx.commit());
  return std::optional<std::int64_t> {id};
}

}  // namespace quorvel_ai_chat::db::thread
