/*
 * Builds the OpenRouter chat body from a thread's settings and context. open_router_request passes
 * each context message through message_content, where nullopt means there is nothing to send, and
 * keeps the remaining messages in their order. The sampling and streaming settings are filled in
 * last.
 */
#include "ai/provider/open_router/language_model/xrequest.h"

#include <variant>

#include "ai/provider/util.h"

namespace ai::provider::open_router::language_model {

std::optional<MessageContent> message_content(const Content& content) {
  if (const xstd::SharedString* text = content.text()) {
    if (text->empty()) return std::nullopt;
    return MessageContent(*text);
  }
  // Part is the wire type here and ai::Part the source type. A part that is neither text nor a
  // base64 file matches no branch and is left out.
  std::vector<Part> parts;
  for (const ai::Part& part : *content.parts()) {
    if (const auto* text = std::get_if<ai::TextPart>(&part)) {
      parts.push_back(TextPart { text->text });
    } else if (const auto* image = std::get_if<ai::Base64FilePart>(&part)) {
      // NOTE: sent as a data URL, the form the endpoint takes for inline images.
      parts.push_back(ImagePart { xstd::SharedString(image_data_url(image->base64_file.base64.view())) });
    }
  }
  if (parts.empty()) return std::nullopt;
  return MessageContent(std::move(parts));
}

Request open_router_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  Request request;
  request.model = settings.model_id;
  // NOTE: first, where every chat template takes it, as on the other chat-completions roads.
  if (settings.system_prompt && !settings.system_prompt->empty())
    request.messages.push_back(SystemMessage { MessageContent(*settings.system_prompt) });
  for (const ContextMessage& message : context) {
    auto content = message_content(message.content);
    // Dropping a message can put two of one role side by side: user, empty assistant, user becomes
    // two user messages in a row.
    if (!content) continue;
    if (message.role == ContextRole::User)
      request.messages.push_back(UserMessage { std::move(*content) });
    else
      request.messages.push_back(AssistantMessage { std::move(content), {} });
  }
  request.stream = true;
  if (auto limit = output_token_limit_of(settings)) request.max_tokens = static_cast<std::uint64_t>(*limit);
  // The body's temperature is a plain float with no absent state, so an unset one is sent as 0.0.
  request.temperature = static_cast<float>(settings.temperature.value_or(0.0));
  request.usage.include = false;
  return request;
}

}  // namespace ai::provider::open_router::language_model
