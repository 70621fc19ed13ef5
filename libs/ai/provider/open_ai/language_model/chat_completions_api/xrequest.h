#pragma once
// How a thread's context and settings become a chat-completions body: the
// system prompt first, then the messages in order, text parts and base64 images
// kept, every other part left out; the sampling settings rescaled to the
// ranges the format takes.

#include <optional>
#include <span>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"

namespace ai::provider::open_ai::language_model::chat_completions_api {

// A plain text stays a text; a list keeps its text parts and base64 images
// ("data:image/png;base64," and the text), in order.
ChatContent chat_content(const Content& content);
// A system prompt, when given, as the first message; then users as User,
// every other message as Assistant without tool calls.
std::vector<Message> chat_messages(std::span<const ContextMessage> context,
                                   const std::optional<xstd::SharedString>& system_prompt);

// Clamped to 0..1, then doubled.
std::optional<double> temperature_of(const ThreadSettings& settings);
// Clamped to -1..1, then mapped onto -2..2.
std::optional<double> penalty_of(std::optional<double> penalty);
// Levels one to three as low, medium, high.
std::optional<ChatReasoningEffort> reasoning_effort_of(const ThreadSettings& settings);

// The streamed request for `model` with every mapped setting and the system
// prompt; tools and the other never-set members stay absent.
GenericRequest generic_request(ChatModel model, const ThreadSettings& settings,
                               std::span<const ContextMessage> context);

}  // namespace ai::provider::open_ai::language_model::chat_completions_api
