#include "app/onboarding/create_onboarding_conversations.h"

#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
#include "db/onboarding/onboarding_mark.h"
#include "db/thread/create_thread.h"

namespace quorvel_ai_chat::app::onboarding {

xstd::Result<void> write_onboarding_conversations(xdb::sqlite::Connection& conn,
                                                  const std::vector<OnboardingConversation>& conversations) {
  for (const auto& conversation : conversations) {
    auto conversation_id = TRY(db::conversation::create_conversation(conn, std::nullopt, false, false));
    TRY(db::conversation::update_conversation_name(conn, conversation_id, conversation.name));
    for (const auto& thread : conversation.threads) {
      auto thread_id = TRY(db::thread::create_thread(conn, conversation_id, {}));
      for (const auto& message : thread.messages) {
        TRY(db::message::create_message(conn, thread_id, ai::Content(xstd::SharedString(message.text)), message.role,
                                        std::nullopt));
      }
    }
  }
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
