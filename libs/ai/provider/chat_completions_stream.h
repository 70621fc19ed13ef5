#pragma once
// The chat-completions road of a reply, for the six providers that speak the
// format (xAI, DeepSeek, LM Studio, GitHub Copilot, Vercel, OpenRouter):
// the thread's context and settings become the provider's request, the
// request goes through the provider's HTTP client, and a 2xx answer becomes
// the provider's ProviderEventStream. Any other status ends the request with
// "API error: " and the provider's own message (or the status text).
//
//   auto started = co_await request_chat_completions_stream(provider, settings, context);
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
#include "http-client/async_body.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

// True for the six providers above.
bool speaks_chat_completions(ProviderKind kind);

// The HTTP request of one reply: POST to the API base URL and
// "/v1/chat/completions" ("/api/v1/chat/completions" for OpenRouter), JSON
// body, "Authorization: Bearer" and the key (none for LM Studio). Each
// provider logs its own request lines. xAI, DeepSeek and Vercel look at the
// key first; GitHub Copilot and OpenRouter once the record is built, so an
// unknown model id is what their users see first ("api request should be
// valid" over "model id should be valid"; Vercel over "Matching variant not
// found").
xstd::Result<http_client::Request> chat_completions_request(const Provider& provider, const ThreadSettings& settings,
                                                            std::span<const ContextMessage> context);

// The provider's decoder over a 2xx response body.
std::unique_ptr<xresponse::ProviderEventStream> chat_completions_decoder(ProviderKind kind, http_client::AsyncBody body);

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_chat_completions_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context);

}  // namespace ai::provider
