/*
 * Sends a chat thread to the Anthropic Messages API and returns the reply as an event stream.
 * messages_http_request does the synchronous half: provider check, request record, key check, JSON
 * body, headers. request_messages_stream calls it first, so those errors end the coroutine before
 * any network work, then awaits the response and either reads out an error or passes the body to
 * the decoder.
 */
#include "ai/provider/anthropic/language_model/messages_stream.h"

#include "ai/provider/anthropic/language_model/response/response_stream.h"
#include "ai/provider/anthropic/language_model/xrequest.h"
#include "ai/provider/xresponse/response_error.h"
#include "ai/provider/xresponse/reply_request.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace ai::provider::anthropic::language_model {

namespace {
constexpr const char* kProviderTarget = "ai::provider::anthropic::provider";
}  // namespace

xstd::Result<http_client::Request> messages_http_request(const Provider& provider, const ThreadSettings& settings,
                                                         std::span<const ContextMessage> context) {
  // Tested first so that another provider's key and address are never used for an Anthropic
  // request.
  if (provider.kind() != ProviderKind::Anthropic)
    return xstd::error(provider.name().into_string() + " does not support stream language request");
  Request request = messages_request(settings, context);
  XLOG_DEBUG(kProviderTarget, "request={}", xjson::to_debug_whole(request));
  // The key is looked at once the request is built and logged.
  if (!provider.api_key()) return xstd::error("provide your Anthropic API key in the settings to continue");
  // Refers into the caller's provider, so no copy is made until the header value is built.
  const xstd::SharedString& key = *provider.api_key();
  std::string body = to_json_body(request);
  XLOG_DEBUG(kRequestTarget, "request_body={}", body);

  return http_client::RequestBuilder()
      .method("POST")
      .uri(provider.api_url().into_string() + "/v1/messages")
      .header("Content-Type", "application/json")
      .header("anthropic-version", "2023-06-01")
      .header("x-api-key", http_client::HeaderValue(key.into_string(), true))
      .body(http_client::AsyncBody(std::move(body)));
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_messages_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context) {
  // Settings and context are used up here, before the first suspension; the coroutine still owns
  // its copies.
  auto request = messages_http_request(provider, settings, context);
  http_client::Request built = CO_TRY(std::move(request));
  auto sent = co_await xresponse::send_reply_request(provider.http_client(), std::move(built));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(kProviderTarget, "http_response.status={}", response.status);
  if (!response.is_success()) {
    // The response is moved away here, so nothing below this branch may rely on it; the branch
    // always returns.
    xresponse::ResponseError error = co_await xresponse::response_error_from_http_response(std::move(response));
    co_return xstd::error("API Error: " + error.message().into_string());
  }
  co_return response::anthropic_response_stream(std::move(response.body));
}

}  // namespace ai::provider::anthropic::language_model
