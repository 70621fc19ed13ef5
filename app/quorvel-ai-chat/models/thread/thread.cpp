/*
 * Copies settings between a thread's row and a standalone settings record, and merges streamed
 * events into a message entity. The two copying functions mirror each other, so a setting added to
 * one of them alone is lost on the way there or back.
 */
#include "models/thread/thread.h"

#include "models/message/apply_response.h"

namespace quorvel_ai_chat::models::thread {

db::thread::ThreadSettings thread_settings_of(const db::thread::ThreadRow& row) {
  db::thread::ThreadSettings s;
  s.provider_id = row.provider_id;
  s.model_id = row.model_id;
  s.reasoning_effort = row.reasoning_effort;
  s.system_prompt = row.system_prompt;
  s.message_context_limit = row.message_context_limit;
  s.output_token_limit = row.output_token_limit;
  s.temperature = row.temperature;
  s.presence_penalty = row.presence_penalty;
  s.frequency_penalty = row.frequency_penalty;
  s.top_p = row.top_p;
  s.top_k = row.top_k;
  return s;
}

// Absent settings are copied too: an absent temperature in s clears the one in the row.
void apply_thread_settings(db::thread::ThreadRow& row, const db::thread::ThreadSettings& s) {
  row.provider_id = s.provider_id;
  row.model_id = s.model_id;
  row.reasoning_effort = s.reasoning_effort;
  row.system_prompt = s.system_prompt;
  row.message_context_limit = s.message_context_limit;
  row.output_token_limit = s.output_token_limit;
  row.temperature = s.temperature;
  row.presence_penalty = s.presence_penalty;
  row.frequency_penalty = s.frequency_penalty;
  row.top_p = s.top_p;
  row.top_k = s.top_k;
}

void apply_responses_to_message(loom::app::App& app, const loom::app::Entity<message::Message>& message,
                                std::span<const ai::provider::xresponse::Response> events, xstd::GrowingText& growth) {
  // Without events nothing changed, so nobody is notified.
  if (events.empty()) return;
  message.update(app, [&](message::Message& m, loom::app::Context<message::Message>& cx) {
    for (const auto& event : events) message::apply_response(m, event, growth);
    // One notification covers the batch: ten events cause one, not ten.
    cx.notify();
  });
}

}  // namespace quorvel_ai_chat::models::thread
