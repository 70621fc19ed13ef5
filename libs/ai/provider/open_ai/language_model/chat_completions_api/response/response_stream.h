#pragma once
// The decoder of a streamed chat-completions reply (xAI, Vercel, GitHub
// Copilot, DeepSeek, LM Studio): one event per chunk, from the last choice's
// content (or refusal) delta and the chunk's token usage, also for a usage
// chunk without choices; a chunk that adds nothing (a role or reasoning
// delta) gives none. An in-band error body, or an `error` beside the
// choices, becomes an error item with the provider's message, after an
// event with the chunk's token count when it has usage. The two forms
// differ only in the fallback error body tried on a payload that is no chunk:
//
//   auto stream = chat_completions_response_stream(std::move(response.body), ErrorBodyForm::Object);

#include <memory>
#include <optional>

#include "ai/provider/open_ai/language_model/chat_completions_api/response/stream_chunk.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

enum class ErrorBodyForm : std::uint8_t {
  Object,  // {"error":{"message":...}}: xAI, Vercel, GitHub Copilot
  String,  // {"error":"..."}: DeepSeek, LM Studio
};

// One payload to nothing or one item.
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream payload);

std::unique_ptr<xresponse::ProviderEventStream> chat_completions_response_stream(http_client::AsyncBody body,
                                                                                 ErrorBodyForm form);

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
