#pragma once
// How a thread's context and settings become OpenRouter's chat body: the
// system prompt first as a system message; users as user messages, every
// other message as an assistant message; text parts and base64 images kept;
// a message left empty by that is dropped; the temperature goes as it is (0
// when unset).

#include <span>

#include "ai/provider/language_request.h"
#include "ai/provider/open_router/request.h"

namespace ai::provider::open_router::language_model {

inline constexpr const char* kRequestTarget = "ai::provider::open_router::language_model::xrequest";

// None when nothing of the content is sent (an empty text, or no part left).
std::optional<MessageContent> message_content(const Content& content);

Request open_router_request(const ThreadSettings& settings, std::span<const ContextMessage> context);

}  // namespace ai::provider::open_router::language_model
