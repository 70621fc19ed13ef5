#include "models/thread/thread.h"

#include "models/message/apply_response.h"

namespace quorvel_ai_chat::models::thread {

void apply_response_to_message(loom::app::App& app, const loom::app::Entity<MessageList>& messages,
                               std::int64_t message_id, const ai::provider::xresponse::Response& event) {
  // A copy of the handles: the list is read, not leased, while one message is.
  MessageList items = messages.read(app);
  for (const auto& item : items) {
    if (item.read(app).id != message_id) continue;
    item.update(app, [&](message::Message& m, loom::app::Context<message::Message>& cx) {
      message::apply_response(m, event);
      cx.notify();
    });
    return;
  }
}

}  // namespace quorvel_ai_chat::models::thread
