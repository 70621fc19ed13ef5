#pragma once
// The Ollama reply stream: every piece of the body the network delivers
// becomes one event, the `response` texts of the records it completes
// joined (empty when it completes none), with the token count of the last
// record (prompt and answer) when it has one. A failed body read ends the
// reply with "Failed to read response: " and the failure; the server's error
// record ends it with the server's text, a line of any other shape with
// "API error: Invalid response format", a line past 64 MiB with
// "Unexpected error: stream line longer than 64 MiB".
//
//   auto stream = ollama_response_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <memory>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::ollama {

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::ollama
