/*
 * Sends a request and turns the answer into a decoder or an error, with the two dialect-specific
 * steps passed in as function pointers.
 */
#include "ai/provider/open_ai/language_model/responses_api/response/stream_request.h"

#include "ai/provider/xresponse/response_error.h"
#include "ai/provider/xresponse/reply_request.h"
#include "xlog/xlog.h"

namespace ai::provider::open_ai::language_model::responses_api::response {

scheduler::Task<xstd::SharedString> response_error_message(http_client::Response response) {
  xresponse::ResponseError error = co_await xresponse::response_error_from_http_response(std::move(response));
  co_return error.message();
}

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> send_stream_request(
    std::shared_ptr<http_client::HttpClient> client, http_client::Request request, const char* status_target,
    ErrorMessageReader error_message, DecoderOf decoder) {
  auto sent = co_await xresponse::send_reply_request(std::move(client), std::move(request));
  // A failed send returns its error here, before any status is logged or a reader is called.
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(status_target, "http_response.status={}", response.status);
  if (!response.is_success()) {
    // The response is moved into the reader, so nothing may use it afterwards; the status was
    // checked and logged before this.
    xstd::SharedString message = co_await error_message(std::move(response));
    co_return xstd::error("API error: " + message.into_string());
  }
  co_return decoder(std::move(response.body));
}

}  // namespace ai::provider::open_ai::language_model::responses_api::response
