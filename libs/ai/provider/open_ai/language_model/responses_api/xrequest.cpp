#include "ai/provider/open_ai/language_model/responses_api/xrequest.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/xrequest.h"
#include "ai/provider/util.h"

namespace ai::provider::open_ai::language_model::responses_api {

namespace {

// The newest reply that has a stored id. An empty id is none: a reply
// stored without one reads back with an empty id.
const ContextMessage* newest_stored_reply(std::span<const ContextMessage> context) {
  for (auto it = context.rbegin(); it != context.rend(); ++it)
    if (it->role == ContextRole::Assistant && it->provider_message_id && !it->provider_message_id->empty()) return &*it;
  return nullptr;
}

}  // namespace

std::vector<InputListItem> context_input(std::span<const ContextMessage> context) {
  std::vector<InputListItem> input;
  input.reserve(context.size());
  for (const ContextMessage& message : context) {
    if (message.role == ContextRole::User)
      input.emplace_back(input_message(MessageRole::User, message.content));
    else
      input.emplace_back(AssistantInput { content_plain_text(message.content) });
  }
  return input;
}

std::optional<xstd::SharedString> previous_response_id_of(std::span<const ContextMessage> context) {
  const ContextMessage* reply = newest_stored_reply(context);
  if (!reply) return std::nullopt;
  return reply->provider_message_id;
}

std::span<const ContextMessage> unstored_messages(std::span<const ContextMessage> context) {
  const ContextMessage* reply = newest_stored_reply(context);
  if (!reply) return context;
  return context.subspan(static_cast<std::size_t>(reply - context.data()) + 1);
}

std::optional<settings::Reasoning> reasoning_of(const ThreadSettings& thread) {
  if (!thread.reasoning_effort) return std::nullopt;
  switch (*thread.reasoning_effort) {
    case ReasoningEffortLevel::One: return settings::Reasoning { ReasoningEffort::Low, std::nullopt };
    case ReasoningEffortLevel::Two: return settings::Reasoning { ReasoningEffort::Medium, std::nullopt };
    case ReasoningEffortLevel::Three: return settings::Reasoning { ReasoningEffort::High, std::nullopt };
  }
  return std::nullopt;
}

bool generates_images(OpenAIModel model) {
  switch (model) {
    case OpenAIModel::Gpt5Nano:
    case OpenAIModel::Gpt5Mini:
    case OpenAIModel::Gpt5:
    case OpenAIModel::Gpt4_1Nano:
    case OpenAIModel::Gpt4_1Mini:
    case OpenAIModel::Gpt4_1:
    case OpenAIModel::Gpt4oMini:
    case OpenAIModel::Gpt4o: return true;
    default: return false;
  }
}

Request responses_request(OpenAIModel model, const ThreadSettings& settings, std::span<const ContextMessage> context,
                          const ResponsesOptions& options) {
  Request request;
  request.model = model;
  request.input = context_input(unstored_messages(context));
  request.instructions = settings.system_prompt;
  request.max_output_tokens = output_token_limit_of(settings);
  request.previous_response_id = previous_response_id_of(context);
  request.stream = true;
  request.temperature = chat_completions_api::temperature_of(settings);
  std::vector<Tool> tools;
  if (generates_images(model)) tools.emplace_back(ImageGeneration {});
  if (options.web_search) tools.emplace_back(WebSearch {});
  request.tools = std::move(tools);
  request.top_p = settings.top_p;
  request.reasoning = reasoning_of(settings);
  return request;
}

}  // namespace ai::provider::open_ai::language_model::responses_api
