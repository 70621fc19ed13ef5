#include "app/onboarding/create_onboarding_conversations.h"

#include <nlohmann/json.hpp>

#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
#include "db/thread/create_thread.h"

namespace quorvel_ai_chat::app::onboarding {

namespace {

// NOTE: the text form of message content is one JSON string; the texts here
// are the program's own valid UTF-8, so the writer cannot fail on them.
std::string text_content_json(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

xstd::Result<void> write_onboarding_conversations(xdb::sqlite::Connection& conn,
                                                  const std::vector<OnboardingConversation>& conversations) {
  for (const auto& conversation : conversations) {
    auto conversation_id = TRY(db::conversation::create_conversation(conn, std::nullopt, false, false));
    TRY(db::conversation::update_conversation_name(conn, conversation_id, conversation.name));
    for (const auto& thread : conversation.threads) {
      auto thread_id = TRY(db::thread::create_thread(conn, conversation_id, {}));
      for (const auto& message : thread.messages) {
        TRY(db::message::create_message(conn, thread_id, text_content_json(message.text), message.role, std::nullopt));
      }
    }
  }
  return xstd::ok();
}

xstd::Result<void> create_onboarding_conversations(xdb::sqlite::Pool& pool, std::string_view asset_host) {
  auto conversations = onboarding_conversations(asset_host);
  return pool.run([&](xdb::sqlite::Connection& conn) -> xstd::Result<void> {
    auto tx = TRY(conn.begin());
    TRY(write_onboarding_conversations(conn, conversations));
    TRY(tx.commit());
    return xstd::ok();
  });
}

}  // namespace quorvel_ai_chat::app::onboarding
