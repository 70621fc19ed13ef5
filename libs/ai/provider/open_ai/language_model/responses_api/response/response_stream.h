#pragma once
// The decoder of a streamed OpenAI Responses API reply, over the shared
// server-sent-event frame: "response.created" names the reply (its provider
// message id), text deltas and output-text parts become text, a finished
// image generation call becomes a base64 image part, a finished refusal its
// text, "response.completed" gives the token total; an "error" event, or a
// "response.failed" event, ends the reply with the provider's message (the
// failed response's token total first, when it has usage).
// Partial images (the finished image follows), refusal deltas (they carry no
// text), reasoning, tool calls and the other status events are read and
// dropped. A payload that is no event is tried as {"error":{"message":...}}.
//
//   auto stream = open_ai_responses_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <memory>
#include <optional>

#include "ai/provider/open_ai/language_model/responses_api/response_stream.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::open_ai::language_model::responses_api::response {

inline constexpr const char* kResponseStreamTarget =
    "ai::provider::open_ai::language_model::responses_api::response::response_stream";

// The message of a "response.failed" event whose response carries no error.
inline constexpr const char* kStreamFailed = "OpenAI Responses API stream failed";

// One event to nothing or one item.
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event);

std::unique_ptr<xresponse::ProviderEventStream> open_ai_responses_stream(http_client::AsyncBody body);

}  // namespace ai::provider::open_ai::language_model::responses_api::response
