/*
 * Turns a chat thread into a Bedrock Converse call and its answer into a stream of events. Control
 * enters at request_bedrock_stream, which checks the provider kind, lets build_request map
 * messages and settings to the request record, lets converse_http_request turn that record into a
 * POST, and then awaits the HTTP client. The first step that fails ends the call with its error,
 * so a missing key or client is reported before anything is sent. The file keeps no changing
 * state; its globals are constant log targets and the table of output limits.
 */
#include "ai/provider/amazon_bedrock/language_model/xrequest.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "ai/provider/amazon_bedrock/language_model/response/response_stream.h"
#include "ai/provider/xresponse/reply_request.h"
#include "ai/provider/xresponse/response_error.h"
#include "xlog/xlog.h"
#include "xstd/percent_encoding.h"

namespace ai::provider::amazon_bedrock::language_model {

namespace {

// The URL and body are logged under this target; the request record and the response status go
// under the provider target below.
constexpr std::string_view kTarget = "ai::provider::amazon_bedrock::language_model::xrequest";
constexpr std::string_view kProviderTarget = "ai::provider::amazon_bedrock::provider";

// The view points at a string literal in the table, so it stays valid for the whole run.
struct MaxTokens {
  std::string_view model_id;
  std::int64_t max_tokens;
};

// The size is written out and has to change with the rows. Too many rows do not compile; too few
// leave rows with an empty id and a limit of 0 at the end, which an empty model id would match.
constexpr std::array<MaxTokens, 30> kMaxTokens { {
    { "anthropic.claude-opus-4-6-v1", 128000 },
    { "anthropic.claude-sonnet-4-6-v1", 128000 },
    { "anthropic.claude-opus-4-5-20251101-v1:0", 64000 },
    { "anthropic.claude-haiku-4-5-20251001-v1:0", 64000 },
    { "anthropic.claude-sonnet-4-5-20250929-v1:0", 64000 },
    { "anthropic.claude-sonnet-4-20250514-v1:0", 64000 },
    { "anthropic.claude-opus-4-20250514-v1:0", 32000 },
    { "anthropic.claude-opus-4-1-20250805-v1:0", 32000 },
    { "anthropic.claude-3-7-sonnet-20250219-v1:0", 64000 },
    { "anthropic.claude-3-5-sonnet-20241022-v2:0", 4096 },
    { "anthropic.claude-3-5-haiku-20241022-v1:0", 4096 },
    { "anthropic.claude-3-haiku-20240307-v1:0", 4096 },
    { "anthropic.claude-3-opus-20240229-v1:0", 4096 },
    { "us.amazon.nova-premier-v1:0", 5000 },
    { "us.amazon.nova-pro-v1:0", 5000 },
    { "us.amazon.nova-lite-v1:0", 5000 },
    { "us.amazon.nova-micro-v1:0", 5000 },
    { "amazon.titan-tg1-large", 4096 },
    { "amazon.titan-text-express-v1", 4096 },
    { "amazon.titan-text-lite-v1", 4096 },
    { "meta.llama3-1-405b-instruct-v1:0", 4096 },
    { "meta.llama3-1-70b-instruct-v1:0", 4096 },
    { "meta.llama3-1-8b-instruct-v1:0", 4096 },
    { "meta.llama3-70b-instruct-v1:0", 4096 },
    { "meta.llama3-8b-instruct-v1:0", 4096 },
    { "cohere.command-r-plus-v1:0", 4096 },
    { "cohere.command-r-v1:0", 4096 },
    { "mistral.mistral-large-2402-v1:0", 4096 },
    { "mistral.mistral-small-2402-v1:0", 4096 },
    { "us.deepseek.r1-v1:0", 8192 },
} };

std::optional<double> clamp_unit(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return std::clamp(*value, 0.0, 1.0);
}

}  // namespace

// A slash in the id becomes %2F, so the id cannot split into two path segments.
std::string encode_path_segment(std::string_view text) { return xstd::percent_encode_unreserved(text); }

std::int64_t default_max_tokens(std::string_view model_id) {
  // The whole id must be equal, version suffix included: "anthropic.claude-opus-4-6-v1" gives
  // 128000, but with ":0" added it would give 4096.
  for (const MaxTokens& row : kMaxTokens)
    if (row.model_id == model_id) return row.max_tokens;
  return 4096;
}

std::vector<ContentBlock> content_blocks(const ai::Content& content) {
  std::vector<ContentBlock> blocks;
  if (const auto* text = content.text()) {
    // An empty plain text still yields one block, so build_request keeps such a message.
    blocks.push_back(ContentBlock::text(*text));
    return blocks;
  }
  // Content is taken to hold either a text or a list of parts, which is why parts() is
  // dereferenced unchecked once text() has given null.
  for (const ai::Part& part : *content.parts()) {
    if (const auto* text = std::get_if<ai::TextPart>(&part)) blocks.push_back(ContentBlock::text(text->text));
  }
  return blocks;
}

Request build_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  Request request;
  request.model_id = settings.model_id;
  for (const ContextMessage& message : context) {
    auto blocks = content_blocks(message.content);
    // A message made only of images has no blocks left and is dropped whole, not sent with an
    // empty content list.
    if (blocks.empty()) continue;
    // Every role other than User is sent as Assistant.
    const auto role = message.role == ContextRole::User ? ConversationRole::User : ConversationRole::Assistant;
    request.messages.push_back(Message { .role = role, .content = std::move(blocks) });
  }
  if (settings.system_prompt) request.system = std::vector<SystemContent> { SystemContent { *settings.system_prompt } };
  std::int64_t max_tokens = default_max_tokens(settings.model_id.view());
  // The thread may lower the model's limit but not raise it: with a default of 4096, a limit of
  // 1000 gives 1000 and one of 8000 leaves 4096.
  if (auto limit = output_token_limit_of(settings); limit && *limit <= max_tokens) max_tokens = *limit;
  request.inference_config = InferenceConfig {
    .max_tokens = max_tokens,
    .temperature = clamp_unit(settings.temperature),
    .top_p = clamp_unit(settings.top_p),
    .stop_sequences = std::nullopt,
  };
  // This flag selects both the operation name in converse_url and the way request_bedrock_stream
  // sends, so the two agree.
  request.stream = true;
  return request;
}

std::string converse_url(std::string_view api_url, const Request& request) {
  return fmt::format("{}/model/{}/{}", api_url, encode_path_segment(request.model_id.view()),
                     request.stream ? "converse-stream" : "converse");
}

xstd::Result<http_client::Request> converse_http_request(const Request& request, std::string_view api_url,
                                                         const std::optional<xstd::SharedString>& api_key) {
  if (!api_key) return xstd::error("provide your Amazon Bedrock API key in the settings to continue");
  std::string url = converse_url(api_url, request);
  XLOG_DEBUG(kTarget, "api_url={}", url);
  std::string body = serialize_request(request);
  // Logged here because the body is moved into the request below. The key goes into a header and
  // is not part of this text.
  XLOG_DEBUG(kTarget, "request_body={}", body);
  return http_client::RequestBuilder()
      .method("POST")
      .uri(url)
      .header("Content-Type", "application/json")
      .header("Accept", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(api_key->view()))
      .body(http_client::AsyncBody(std::move(body)));
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_bedrock_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  // Another provider's key and address must never carry a Bedrock request.
  if (provider.kind() != ProviderKind::AmazonBedrock)
    co_return xstd::error(provider.name().into_string() + " does not support stream language request");
  // The context is passed as a span over the vector that this coroutine owns. The parameters are
  // taken by value so that they outlive each suspension.
  Request request = build_request(settings, context);
  XLOG_DEBUG(kProviderTarget, "request={}", xjson::to_debug_whole(request));
  auto built = converse_http_request(request, provider.api_url().view(), provider.api_key());
  http_client::Request http = CO_TRY(std::move(built));
  const std::shared_ptr<http_client::HttpClient> client = provider.http_client();
  // Checked after the request is built, so when both key and client are missing the error is about
  // the key.
  if (!client) co_return xstd::error("http client is not provided");
  auto sending = request.stream ? xresponse::send_reply_request(client, std::move(http)) : client->send(std::move(http));
  auto sent = co_await sending;
  http_client::Response reply = CO_TRY(std::move(sent));
  XLOG_DEBUG(kProviderTarget, "http_response.status={}", reply.status);
  if (!reply.is_success()) {
    // The reply is moved into the error reader, which is awaited, so its status has to be logged
    // and tested before this.
    xresponse::ResponseError error = co_await xresponse::response_error_from_http_response(std::move(reply));
    co_return xstd::error("API Error: " + error.message().into_string());
  }
  co_return response::bedrock_response_stream(std::move(reply.body));
}

}  // namespace ai::provider::amazon_bedrock::language_model
