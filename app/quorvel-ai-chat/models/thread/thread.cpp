#include "models/thread/thread.h"

#include "models/message/apply_response.h"

namespace quorvel_ai_chat::models::thread {

void apply_responses_to_message(loom::app::App& app, const loom::app::Entity<message::Message>& message,
                                std::span<const ai::provider::xresponse::Response> events, xstd::GrowingText& growth) {
  if (events.empty()) return;
  message.update(app, [&](message::Message& m, loom::app::Context<message::Message>& cx) {
    for (const auto& event : events) message::apply_response(m, event, growth);
    cx.notify();
  });
}

}  // namespace quorvel_ai_chat::models::thread
