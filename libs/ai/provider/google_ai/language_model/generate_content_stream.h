#pragma once
// The Google AI road of a reply: the thread's context and settings become a
// streamed generateContent request, posted to the API base URL, "/models/",
// the model id and ":streamGenerateContent?alt=sse" with the key in
// "x-goog-api-key"; a 2xx answer becomes the Google AI ProviderEventStream,
// any other status the error body's message (or "response error, status="
// and the status text), without a prefix.
//
//   auto started = co_await request_generate_content_stream(provider, settings, context, web_search);
//   auto stream = CO_TRY(std::move(started));
//
// Runs on the asynchronous runtime, on a copy of the provider.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/google_ai/language_model/request.h"
#include "ai/provider/language_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::google_ai::language_model {

inline constexpr const char* kProviderTarget = "ai::provider::google_ai::provider";

// True for the Gemma models, which take no system instruction: their system
// prompt goes in front of the first user content instead.
bool merges_system_prompt(GoogleAIModel model);

// The body of one reply: every message as a content (users "user",
// assistants "model"; none left out), the system prompt as the system
// instruction (Gemma: merged), the sampling settings unchanged, the
// thinking budget of the reasoning level, and Google Search when
// `web_search` is on (an empty tool list otherwise).
Request generate_content_request(GoogleAIModel model, const ThreadSettings& settings,
                                 std::span<const ContextMessage> context, bool web_search);

// api_url, "/models/", the id and ":streamGenerateContent?alt=sse".
std::string generate_content_url(std::string_view api_url, GoogleAIModel model);

// The HTTP request. Fails without a key (checked first), then for a model id
// outside the catalogue ("Matching variant not found").
xstd::Result<http_client::Request> generate_content_http_request(const Provider& provider,
                                                                 const ThreadSettings& settings,
                                                                 std::span<const ContextMessage> context,
                                                                 bool web_search);

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_generate_content_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context, bool web_search);

}  // namespace ai::provider::google_ai::language_model
