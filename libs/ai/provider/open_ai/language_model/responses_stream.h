#pragma once
// The OpenAI road of a reply: the thread's context and settings become a
// Responses API request, posted to the API base URL and "/v1/responses"
// through the provider's HTTP client; a 2xx answer becomes the OpenAI
// Responses ProviderEventStream, any other status the error "API error: "
// and the provider's own message (or the status text).
//
//   responses_api::ResponsesOptions options { .web_search = true };
//   auto started = co_await request_responses_stream(provider, settings, context, options);
//   auto stream = CO_TRY(std::move(started));
//   while (auto item = co_await stream->next()) { ... }
//
// Runs on the asynchronous runtime, on a copy of the provider.

#include <memory>
#include <span>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/open_ai/language_model/responses_api/xrequest.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::open_ai::language_model {

// POST with "Content-Type: application/json" and "Authorization: Bearer"
// and the key. Fails before anything is built for a model id outside the
// catalogue ("api request should be valid" over "model id should be
// valid"; checked before the key), without a
// key ("Provide your <name> API key in settings to continue"), or for a
// provider other than OpenAI.
xstd::Result<http_client::Request> responses_http_request(const Provider& provider, const ThreadSettings& settings,
                                                          std::span<const ContextMessage> context,
                                                          const responses_api::ResponsesOptions& options = {});

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_responses_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context,
    responses_api::ResponsesOptions options = {});

}  // namespace ai::provider::open_ai::language_model
