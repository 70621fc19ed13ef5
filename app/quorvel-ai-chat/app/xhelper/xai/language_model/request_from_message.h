#pragma once
// LanguageModelRequest: what one language-model call needs of a thread, with
// no credentials (the key stays in the provider record). Built on the UI
// thread from the messages that precede the assistant message being made:
//
//   auto request = request_from_message(earlier_messages, model_entry, thread, is_web_search_enabled);
//   auto settings = thread_settings_of(request);
//   auto context = std::move(request.messages);   // oldest first
//
// The message window keeps the newest limit + 1 messages (all of them
// without a limit); messages without content drop out but keep their place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/model_entry.h"
#include "db/thread/thread_row.h"
#include "models/message/message.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::app::xhelper::xai::language_model {

// A user message never carries a provider message id.
using RequestMessage = ai::provider::ContextMessage;

struct LanguageModelRequest {
  xstd::SharedString model_id;
  std::vector<RequestMessage> messages;
  bool is_web_search_enabled { false };
  std::optional<ai::provider::ReasoningEffortLevel> reasoning_effort;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<double> temperature;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
};

// "ONE", "TWO", "THREE" as stored in "threads"."reasoning_effort"; anything else is none.
std::optional<ai::provider::ReasoningEffortLevel> reasoning_effort_from_text(std::string_view text);

// The window of `messages` (oldest first) for a limit (none: all), each
// content prepared for model input.
std::vector<RequestMessage> request_messages(std::span<const models::message::Message* const> messages,
                                             std::optional<std::int64_t> message_context_limit);

// Reasoning effort and top-k are kept only for a language model that
// supports reasoning: top-k rides with reasoning support because the models
// that take it are the reasoning ones, and a thread moved to a model without
// it should not send a value the provider refuses.
LanguageModelRequest request_from_message(std::span<const models::message::Message* const> messages,
                                          const ai::provider::ModelEntry& model, const db::thread::ThreadRow& thread,
                                          bool is_web_search_enabled);

// The one conversion into the provider layer's settings.
ai::provider::ThreadSettings thread_settings_of(const LanguageModelRequest& request);

// "Request { model_id: ..., messages: [...], ... }" without any key.
std::string request_debug(const LanguageModelRequest& request);

}  // namespace quorvel_ai_chat::app::xhelper::xai::language_model
