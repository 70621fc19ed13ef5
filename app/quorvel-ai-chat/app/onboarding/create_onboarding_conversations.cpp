#include "app/onboarding/create_onboarding_conversations.h"

#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
#include "db/onboarding/onboarding_mark.h"
#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "db/message/iden.h"
#include "db/thread/create_thread.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::app::onboarding {

namespace {

using namespace xdb::query;

// The ids written into one table, first to last.
struct Written {
  std::int64_t first { 0 };
  std::int64_t last { -1 };
  void add(std::int64_t id) {
    if (last < first) first = id;
    last = id;
  }
};

// Gives the rows `written` of `table` the time `time`.
template <class Iden>
xstd::Result<void> stamp(xdb::sqlite::Connection& conn, const Written& written, const std::string& time) {
  if (written.last < written.first) return xstd::ok();
  auto statement = Query::update()
                       .table(Iden::Table)
                       .value(Iden::CreatedAt, time)
                       .value(Iden::UpdatedAt, time)
                       .and_where(Expr::col(Iden::Table, Iden::Id).gte(written.first))
                       .and_where(Expr::col(Iden::Table, Iden::Id).lte(written.last))
                       .build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace

xstd::Result<void> write_onboarding_conversations(xdb::sqlite::Connection& conn,
                                                  const std::vector<OnboardingConversation>& conversations) {
  Written conversation_ids, thread_ids, message_ids;
  for (const auto& conversation : conversations) {
    auto conversation_id = TRY(db::conversation::create_conversation(conn, std::nullopt, false, false));
    conversation_ids.add(conversation_id);
    TRY(db::conversation::update_conversation_name(conn, conversation_id, conversation.name));
    for (const auto& thread : conversation.threads) {
      auto thread_id = TRY(db::thread::create_thread(conn, conversation_id, {}));
      thread_ids.add(thread_id);
      for (const auto& message : thread.messages) {
        message_ids.add(TRY(db::message::create_message(conn, thread_id, ai::Content(xstd::SharedString(message.text)),
                                                        message.role, std::nullopt)));
      }
    }
  }
  if (conversation_ids.last < conversation_ids.first) return xstd::ok();
  // One time for the whole set, the first row's: each row's default is the
  // second it was written in, and a set written across a second's turn
  // would not list in its order among conversations of one time.
  auto first = TRY(conn.fetch_one(Query::select()
                                      .columns({db::conversation::ConversationIden::CreatedAt})
                                      .from(db::conversation::ConversationIden::Table)
                                      .and_where(Expr::col(db::conversation::ConversationIden::Table,
                                                           db::conversation::ConversationIden::Id)
                                                     .eq(conversation_ids.first))
                                      .build()));
  const std::string time = xhelper::row::get_string(first, "created_at");
  TRY(stamp<db::conversation::ConversationIden>(conn, conversation_ids, time));
  TRY(stamp<db::thread::ThreadIden>(conn, thread_ids, time));
  TRY(stamp<db::message::MessageIden>(conn, message_ids, time));
  return xstd::ok();
}

scheduler::Task<xstd::Result<Onboarded>> create_onboarding_conversations(xdb::sqlite::Pool pool, bool marked_in_settings,
                                                                         std::string_view asset_host) {
  // The job owns the set: it runs to its end even when the task is dropped.
  return pool.run([conversations = onboarding_conversations(asset_host),
                   marked_in_settings](xdb::sqlite::Connection& conn) -> xstd::Result<Onboarded> {
    // NOTE: the write lock is taken first, so two starts at once cannot
    // both find the mark missing.
    auto tx = TRY(conn.begin());
    if (TRY(db::onboarding::has_onboarding_mark(conn))) return Onboarded::AlreadyMarked;
    if (!marked_in_settings) TRY(write_onboarding_conversations(conn, conversations));
    TRY(db::onboarding::record_onboarding_mark(conn));
    TRY(tx.commit());
    return marked_in_settings ? Onboarded::Marked : Onboarded::Written;
  });
}

}  // namespace quorvel_ai_chat::app::onboarding
