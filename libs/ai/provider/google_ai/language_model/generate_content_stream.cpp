/*
 * Carries one Google AI reply from settings and context to an event stream.
 * generate_content_request builds the body record, generate_content_http_request checks the
 * provider, key and model id before joining that body to the URL, and
 * request_generate_content_stream sends it and sorts the answer by status. A failed check returns
 * early as an error result, so nothing is sent after it. The system prompt takes one of two roads,
 * depending on the model.
 */
#include "ai/provider/google_ai/language_model/generate_content_stream.h"

#include <utility>

#include "ai/provider/google_ai/content_conversion.h"
#include "ai/provider/google_ai/language_model/response/response_stream.h"
#include "ai/provider/google_ai/response_error.h"
#include "ai/provider/xresponse/reply_request.h"
#include "xlog/xlog.h"

namespace ai::provider::google_ai::language_model {

namespace {

// Levels One, Two and Three give budgets of 5000, 10000 and 20000. Without a level the result is
// none, and the final return covers a value outside the three enumerators.
std::optional<ThinkingConfig> thinking_of(const ThreadSettings& settings) {
  if (!settings.reasoning_effort) return std::nullopt;
  switch (*settings.reasoning_effort) {
    case ReasoningEffortLevel::One: return ThinkingConfig { .thinking_budget = 5000 };
    case ReasoningEffortLevel::Two: return ThinkingConfig { .thinking_budget = 10000 };
    case ReasoningEffortLevel::Three: return ThinkingConfig { .thinking_budget = 20000 };
  }
  return std::nullopt;
}

// The Gemma form of a system prompt: a text part in front of the first user
// content, or a user content of its own before all others.
void merge_system_prompt(std::vector<Content>& contents, const xstd::SharedString& prompt) {
  // The blank line keeps the prompt apart from the user's text in the next part: "Be brief"
  // becomes "Be brief\n\n".
  TextPart part { .text = xstd::SharedString(prompt.into_string() + "\n\n") };
  for (Content& content : contents) {
    if (content.role != Role::User) continue;
    content.parts.insert(content.parts.begin(), Part(std::move(part)));
    return;
  }
  // Reached only when no content has the role User, as with an empty context, so part has not been
  // moved from yet.
  contents.insert(contents.begin(), Content { { Part(std::move(part)) }, Role::User });
}

}  // namespace

// Relies on the order of the enumerators: every value from Gemma3_1bIt on counts as Gemma, so a
// model of another family must be added before it.
bool merges_system_prompt(GoogleAIModel model) { return model >= GoogleAIModel::Gemma3_1bIt; }

Request generate_content_request(GoogleAIModel model, const ThreadSettings& settings,
                                 std::span<const ContextMessage> context, bool web_search) {
  Request request;
  request.model = model;
  // The extra place is for the content that merge_system_prompt may insert at the front: 4
  // messages reserve 5.
  request.contents.reserve(context.size() + 1);
  for (const ContextMessage& message : context) {
    Content content = google_content_from_message(message.content);
    // The conversion sets User for every message, so the real role is put in afterwards.
    content.role = message.role == ContextRole::User ? Role::User : Role::Model;
    request.contents.push_back(std::move(content));
  }
  if (settings.system_prompt) {
    if (merges_system_prompt(model))
      merge_system_prompt(request.contents, *settings.system_prompt);
    else
      request.system_instruction = SystemInstruction { { Part(TextPart { .text = *settings.system_prompt }) } };
  }
  GenerationConfig config;
  // Text is requested for every model, and Image joins it only when the catalogue lists it among
  // the model's outputs.
  std::vector<ResponseModality> modalities { ResponseModality::Text };
  for (Modality output : google_ai_model_output_modalities(model))
    if (output == Modality::Image) modalities.push_back(ResponseModality::Image);
  config.response_modalities = std::move(modalities);
  config.max_output_tokens = output_token_limit_of(settings);
  config.temperature = settings.temperature;
  config.top_p = settings.top_p;
  config.top_k = settings.top_k;
  config.frequency_penalty = settings.frequency_penalty;
  config.presence_penalty = settings.presence_penalty;
  config.thinking_config = thinking_of(settings);
  request.generation_config = std::move(config);
  std::vector<Tool> tools;
  if (web_search) tools.emplace_back(GoogleSearchTool {});
  request.tools = std::move(tools);
  return request;
}

std::string generate_content_url(std::string_view api_url, GoogleAIModel model) {
  // NOTE: a model path with a slash is used as it is; no catalogue id has one.
  std::string_view id = google_ai_model_id(model);
  // An id "m" gives "models/m", while "tuned/m" would stay unchanged.
  std::string path = id.find('/') == std::string_view::npos ? "models/" + std::string(id) : std::string(id);
  return std::string(api_url) + "/" + path + ":streamGenerateContent?alt=sse";
}

xstd::Result<http_client::Request> generate_content_http_request(const Provider& provider,
                                                                 const ThreadSettings& settings,
                                                                 std::span<const ContextMessage> context,
                                                                 bool web_search) {
  if (provider.kind() != ProviderKind::GoogleAI)
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  xstd::SharedString key = TRY(provider.require_api_key());
  auto model = google_ai_model_from_str(settings.model_id.view());
  if (!model) return xstd::error("Matching variant not found");
  Request request = generate_content_request(model.value(), settings, context, web_search);
  std::string url = generate_content_url(provider.api_url().view(), model.value());
  XLOG_DEBUG(kProviderTarget, "request={}, api_url={}", xjson::to_debug_whole(request), url);
  std::string body = to_json_body(request);
  return http_client::RequestBuilder()
      .method("POST")
      .uri(url)
      .header("Content-Type", "application/json")
      .header("x-goog-api-key", http_client::HeaderValue(key.into_string(), true))
      .body(http_client::AsyncBody(std::move(body)));
}

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could dangle once the caller moves on.
scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_generate_content_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context, bool web_search) {
  auto request = generate_content_http_request(provider, settings, context, web_search);
  http_client::Request built = CO_TRY(std::move(request));
  auto sent = co_await xresponse::send_reply_request(provider.http_client(), std::move(built));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(kProviderTarget, "http_response.status={}", response.status);
  // The error path consumes the whole response to find its message, while success passes on just
  // the body, which the returned stream decodes.
  if (!response.is_success()) {
    std::string message = co_await response_error::google_error_message(std::move(response));
    co_return xstd::error(std::move(message));
  }
  co_return response::google_ai_response_stream(std::move(response.body));
}

}  // namespace ai::provider::google_ai::language_model
