#pragma once
// The Ollama road of a reply: the thread's conversation as one chat
// request, posted to the server URL and "api/chat" with no key; a 2xx
// answer becomes the Ollama ProviderEventStream. Any other status ends the
// request with the server's body text as it is; a request that cannot be
// sent ends with kTransportError. Nothing is logged.
//
//   auto started = co_await request_chat_stream(provider, settings, context);
//   auto stream = CO_TRY(std::move(started));

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/language_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::ollama {

// The fixed text of a request that never reached the server.
inline constexpr std::string_view kTransportError = "Ollama HTTP client error: the server could not be reached";

// The server URL (with the slash the Ollama client gives a bare host) and "api/chat".
std::string chat_url(std::string_view server_url);

xstd::Result<http_client::Request> chat_http_request(const Provider& provider, const ThreadSettings& settings,
                                                     std::span<const ContextMessage> context);

scheduler::Task<xstd::Result<std::unique_ptr<xresponse::ProviderEventStream>>> request_chat_stream(
    Provider provider, ThreadSettings settings, std::vector<ContextMessage> context);

}  // namespace ai::provider::ollama
