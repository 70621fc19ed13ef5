/*
 * Builds the HTTP request of a streamed reply and sends it. request_responses_stream first calls
 * responses_http_request, then gives the result to the sender shared with the OpenAI dialect. It
 * passes two functions along: error_body_message, which makes a message of a failed answer, and
 * hugging_face_responses_stream, which makes an event stream of a good one.
 */
#include "ai/provider/hugging_face/language_model/responses_stream.h"

#include "ai/provider/hugging_face/language_model/responses_api/response/response_stream.h"
#include "ai/provider/hugging_face/language_model/responses_api/xrequest.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_ai/language_model/responses_api/response/stream_request.h"
#include "ai/provider/xresponse/response_error.h"
#include "xlog/xlog.h"

namespace ai::provider::hugging_face::language_model {

namespace {
constexpr const char* kProviderTarget = "ai::provider::hugging_face::provider";
}  // namespace

xstd::Result<http_client::Request> responses_http_request(const Provider& provider, const ThreadSettings& settings,
                                                          std::span<const ContextMessage> context) {
  // Tested before the key, so a provider of another kind gets this error even when it has no key
  // either.
  if (provider.kind() != ProviderKind::HuggingFace)
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  XLOG_DEBUG(kProviderTarget, "api_url={}", provider.api_url());
  XLOG_DEBUG(kProviderTarget, "request.model={}", settings.model_id);
  responses_api::Request request = responses_api::responses_request(settings, context);
  xstd::SharedString key = TRY(provider.require_api_key());
  std::string url = provider.api_url().into_string() + "/v1/responses";
  std::string body = responses_api::serialize_request(request);
  XLOG_DEBUG(responses_api::kRequestTarget, "api_url={}", url);
  XLOG_DEBUG(responses_api::kRequestTarget, "request_body={}", body);

  return http_client::RequestBuilder()
      .method("POST")
      .uri(std::move(url))
      .header("Content-Type", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(key.view()))
      .body(http_client::AsyncBody(std::move(body)));
}

// Hugging Face answers a failure with {"error": text}.
scheduler::Task<xstd::SharedString> error_body_message(http_client::Response response) {
  // The template argument names the error shape to look for in the body. The response is moved in,
  // so nothing else can be read from it afterwards.
  auto error = co_await xresponse::response_error_from_http_response<
      open_ai::language_model::chat_completions_api::response::ResponseStringError>(std::move(response));
  co_return error.message();
}

// The parameters are values and not references because the coroutine is suspended while the
// request is under way, and the caller's objects may be gone by then.
scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_responses_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  auto request = responses_http_request(provider, settings, context);
  // Leaves with the builder's error, so a wrong provider kind or a missing key never reaches the
  // network.
  http_client::Request built = CO_TRY(std::move(request));
  co_return co_await open_ai::language_model::responses_api::response::send_stream_request(
      provider.http_client(), std::move(built), kProviderTarget, error_body_message,
      responses_api::response::hugging_face_responses_stream);
}

}  // namespace ai::provider::hugging_face::language_model
