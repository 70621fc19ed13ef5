#include "app/onboarding/create_onboarding_conversations.h"

#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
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

scheduler::Task<xstd::Result<void>> create_onboarding_conversations(xdb::sqlite::Pool pool,
                                                                    std::string_view asset_host) {
  // The job owns the set: it runs to its end even when the task is dropped.
  return pool.run([conversations = onboarding_conversations(asset_host)](xdb::sqlite::Connection& conn) -> xstd::Result<void> {
    auto tx = TRY(conn.begin());
    TRY(write_onboarding_conversations(conn, conversations));
    TRY(tx.commit());
    return xstd::ok();
  });
}

}  // namespace quorvel_ai_chat::app::onboarding
