/*
 * Translates the provider-neutral thread settings and context into a streaming chat-completions
 * request. generic_request is the entry: it has chat_messages build the message list, with
 * chat_content converting each message, and the small helpers map single settings onto the API's
 * ranges. A setting that is absent stays absent, so its member is left out of the body.
 */
#include "ai/provider/open_ai/language_model/chat_completions_api/xrequest.h"

#include <algorithm>
#include <variant>

#include "ai/provider/util.h"

namespace ai::provider::open_ai::language_model::chat_completions_api {

ChatContent chat_content(const Content& content) {
  // Plain text stays a JSON string; only content made of parts becomes an array. Content that is
  // not text must have parts, as they are dereferenced below without a check.
  if (const xstd::SharedString* text = content.text()) return ChatContent(*text);
  std::vector<Input> inputs;
  for (const Part& part : *content.parts()) {
    if (const auto* text = std::get_if<TextPart>(&part)) {
      inputs.push_back(TextInput { text->text });
    } else if (const auto* image = std::get_if<Base64FilePart>(&part)) {
      // The image travels inside the request as a data URL; detail is left unset and so is not
      // written.
      ImageUrl url { xstd::SharedString(image_data_url(image->base64_file.base64.view())), std::nullopt };
      inputs.push_back(ImageInput { std::move(url) });
    }
  }
  return ChatContent(std::move(inputs));
}

std::vector<Message> chat_messages(std::span<const ContextMessage> context,
                                   const std::optional<xstd::SharedString>& system_prompt) {
  std::vector<Message> messages;
  // One more than the context, for the system prompt.
  messages.reserve(context.size() + 1);
  // NOTE: first, where every chat template takes it; several local servers'
  // templates refuse a system message anywhere else.
  if (system_prompt) messages.push_back(SystemMessage { ChatContent(*system_prompt) });
  for (const ContextMessage& message : context) {
    // Any role other than User is sent as the assistant's.
    if (message.role == ContextRole::User)
      messages.push_back(UserMessage { chat_content(message.content) });
    else
      messages.push_back(AssistantMessage { chat_content(message.content), std::nullopt });
  }
  return messages;
}

std::optional<double> temperature_of(const ThreadSettings& settings) {
  if (!settings.temperature) return std::nullopt;
  // The setting runs from 0 to 1, the API's from 0 to 2: 0.7 becomes 1.4, and 1.5 is first clamped
  // to 1 and becomes 2.
  return std::clamp(*settings.temperature, 0.0, 1.0) * 2.0;
}

std::optional<double> penalty_of(std::optional<double> penalty) {
  if (!penalty) return std::nullopt;
  // Stretches -1..1 to -2..2: 0.5 gives 1.5 * 2 - 2 = 1, and -3 is clamped to -1 and gives -2.
  return (std::clamp(*penalty, -1.0, 1.0) + 1.0) * 2.0 - 2.0;
}

std::optional<ChatReasoningEffort> reasoning_effort_of(const ThreadSettings& settings) {
  if (!settings.reasoning_effort) return std::nullopt;
  // The three levels start at Low, so Minimal is never chosen here.
  switch (*settings.reasoning_effort) {
    case ReasoningEffortLevel::One: return ChatReasoningEffort::Low;
    case ReasoningEffortLevel::Two: return ChatReasoningEffort::Medium;
    case ReasoningEffortLevel::Three: return ChatReasoningEffort::High;
  }
  // Reached only by a value outside the enumerators; the effort is then left out.
  return std::nullopt;
}

GenericRequest generic_request(ChatModel model, const ThreadSettings& settings,
                               std::span<const ContextMessage> context) {
  GenericRequest request;
  request.model = std::move(model);
  request.messages = chat_messages(context, settings.system_prompt);
  request.reasoning_effort = reasoning_effort_of(settings);
  request.stream = true;
  request.max_completion_tokens = output_token_limit_of(settings);
  request.temperature = temperature_of(settings);
  request.presence_penalty = penalty_of(settings.presence_penalty);
  request.frequency_penalty = penalty_of(settings.frequency_penalty);
  // Passed on as it is, neither clamped nor scaled, unlike the temperature and the penalties.
  request.top_p = settings.top_p;
  return request;
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api
