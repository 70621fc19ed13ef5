#pragma once
// How a thread's context and settings become an Anthropic Messages request:
// the messages in order (text parts and base64 images kept, every other part
// left out, empty messages dropped), the sampling settings clamped, and the
// thinking settings and output limit chosen from the model id and the
// thread's reasoning level.
//
//   Request request = messages_request(settings, context);
//   std::string body = to_json_body(request);

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/anthropic/language_model/request.h"
#include "ai/provider/language_request.h"
#include "ai/provider/util.h"

namespace ai::provider::anthropic::language_model {

inline constexpr const char* kRequestTarget = "ai::provider::anthropic::language_model::xrequest";

// A plain text stays a text; a list keeps its text parts and base64 images,
// in order. None when nothing is left (an empty text, or no part kept).
std::optional<MessageContent> message_content(const ai::Content& content);
std::vector<Message> messages_of(std::span<const ContextMessage> context);

using ai::provider::image_media_type;

// The model's own output limit: 128000, 64000 or 32000 for the Claude 4
// families (exact ids), 4096 for every other id.
std::int64_t default_max_tokens(std::string_view model_id);

// The thinking budget of a reasoning level: 2000, 5000, 8000.
std::uint32_t thinking_budget(ReasoningEffortLevel level);
// Adaptive for the 4.5 and later families, else enabled with the level's
// budget; none without a reasoning level.
std::optional<Thinking> thinking_of(const ThreadSettings& settings);

// The streamed request of one reply.
Request messages_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

}  // namespace ai::provider::anthropic::language_model
