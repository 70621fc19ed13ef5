#include "ai/provider/open_ai/language_model/responses_stream.h"

#include "ai/provider/open_ai/language_model/responses_api/response/response_stream.h"
#include "ai/provider/open_ai/language_model/responses_api/response/stream_request.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace ai::provider::open_ai::language_model {

namespace {
constexpr const char* kProviderTarget = "ai::provider::open_ai::provider";
constexpr const char* kBuildTarget = "ai::provider::open_ai::language_model::responses_api::request::request";
}  // namespace

xstd::Result<http_client::Request> responses_http_request(const Provider& provider, const ThreadSettings& settings,
                                                          std::span<const ContextMessage> context,
                                                          const responses_api::ResponsesOptions& options) {
  if (provider.kind() != ProviderKind::OpenAI)
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  auto model = open_ai_model_from_str(settings.model_id.view());
  if (!model) return xstd::error("model id should be valid").with_context("api request should be valid");

  XLOG_DEBUG(kBuildTarget, "previous_response_id={}", xjson::to_debug(responses_api::previous_response_id_of(context)));
  responses_api::Request request = responses_api::responses_request(model.value(), settings, context, options);
  XLOG_DEBUG(kProviderTarget, "request={}", xjson::to_debug_whole(request));
  xstd::SharedString key = TRY(provider.require_api_key());
  std::string body = responses_api::serialize_request(request);
  XLOG_DEBUG(responses_api::kRequestTarget, "request={}", body);

  return http_client::RequestBuilder()
      .method("POST")
      .uri(provider.api_url().into_string() + "/v1/responses")
      .header("Content-Type", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(key.view()))
      .body(http_client::AsyncBody(std::move(body)));
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_responses_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context,
    responses_api::ResponsesOptions options) {
  auto request = responses_http_request(provider, settings, context, options);
  http_client::Request built = CO_TRY(std::move(request));
  co_return co_await responses_api::response::send_stream_request(
      provider.http_client(), std::move(built), kProviderTarget, responses_api::response::response_error_message,
      responses_api::response::open_ai_responses_stream);
}

}  // namespace ai::provider::open_ai::language_model
