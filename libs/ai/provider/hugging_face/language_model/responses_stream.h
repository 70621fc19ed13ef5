#pragma once
// The Hugging Face road of a reply: the thread's context and settings
// become a Hugging Face Responses request, posted to the API base URL and
// "/v1/responses" through the provider's HTTP client; a 2xx answer becomes
// the Hugging Face Responses ProviderEventStream, any other status the error
// "API error: " and the provider's own message (or the status text).
//
//   auto started = co_await request_responses_stream(provider, settings, context);
//   auto stream = CO_TRY(std::move(started));
//   while (auto item = co_await stream->next()) { ... }
//
// Runs on the asynchronous runtime, on a copy of the provider.

#include <memory>
#include <span>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::hugging_face::language_model {

// POST with "Content-Type: application/json" and "Authorization: Bearer"
// and the key. Any model id is sent as it is. Fails without a key
// ("Provide your <name> API key in settings to continue", once the record
// is built, before the body is written) or for a provider other than
// Hugging Face. A failed answer's body is read as {"error": text}.
xstd::Result<http_client::Request> responses_http_request(const Provider& provider, const ThreadSettings& settings,
                                                          std::span<const ContextMessage> context);

// The message of a failed response's body: {"error":"..."}, or the
// {"error":{"message":...}} form the router passes on from some providers;
// the status text when the body is neither.
scheduler::Task<xstd::SharedString> error_body_message(http_client::Response response);

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_responses_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context);

}  // namespace ai::provider::hugging_face::language_model
