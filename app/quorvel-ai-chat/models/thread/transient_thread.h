#pragma once
// TransientThread: the settings the threads of the next new conversation
// are created with; each one the user has not chosen stays absent.

#include <cstdint>
#include <optional>

#include "ai/provider/language_request.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::thread {

struct TransientThread {
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  std::optional<ai::provider::ReasoningEffortLevel> reasoning_effort;
  std::optional<std::int64_t> message_context_limit;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
};

}  // namespace quorvel_ai_chat::models::thread
