#pragma once
// Sending the built request of a streamed Responses API reply, for both
// dialects: a 2xx answer becomes the dialect's decoder over the body, any
// other status the error "API error: " and the provider's own message (read
// by the dialect's error-body reader, the status text when the body is not
// that record). The status is logged under the provider's target.
//
//   co_return co_await send_stream_request(provider.http_client(), std::move(request),
//                                          "ai::provider::open_ai::provider", response_error_message,
//                                          open_ai_responses_stream);

#include <memory>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"
#include "http-client/http_client.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::responses_api::response {

using ErrorMessageReader = scheduler::Task<xstd::SharedString> (*)(http_client::Response response);
using DecoderOf = std::unique_ptr<xresponse::ProviderEventStream> (*)(http_client::AsyncBody body);

// The message of a {"error":{"message":...}} body, or the status text.
scheduler::Task<xstd::SharedString> response_error_message(http_client::Response response);

// `status_target` must outlive the task (a literal).
scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> send_stream_request(
    std::shared_ptr<http_client::HttpClient> client, http_client::Request request, const char* status_target,
    ErrorMessageReader error_message, DecoderOf decoder);

}  // namespace ai::provider::open_ai::language_model::responses_api::response
