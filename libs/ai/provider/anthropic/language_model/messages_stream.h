#pragma once
// The Anthropic road of a reply: the thread's context and settings become a
// Messages API request, posted to the API base URL and "/v1/messages"
// through the provider's HTTP client; a 2xx answer becomes the Anthropic
// ProviderEventStream, any other status the error "API Error: " and the
// provider's own message (or the status text).
//
//   auto started = co_await request_messages_stream(provider, settings, context);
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
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::anthropic::language_model {

// POST with "Content-Type: application/json", "anthropic-version:
// 2023-06-01" and "x-api-key" (no Authorization header). Without a key
// ("provide your Anthropic API key in the settings to continue") it fails
// once the request record is built and logged, before the body is written;
// for a provider other than Anthropic at once.
xstd::Result<http_client::Request> messages_http_request(const Provider& provider, const ThreadSettings& settings,
                                                         std::span<const ContextMessage> context);

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_messages_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context);

}  // namespace ai::provider::anthropic::language_model
