#pragma once
// The decoder of a streamed OpenRouter reply: a chunk gives an event with
// the last choice's content (or refusal) and the usage's total when it is
// not negative, none when it adds nothing (a reasoning delta); an `error`
// beside the choices ends the reply with its message, after an event with
// the chunk's token count when it has usage; a payload that is no chunk goes
// to the {"error":{"message"}} fallback of the stream frame.

#include <memory>
#include <optional>

#include "ai/provider/open_router/language_model/response/stream_chunk.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::open_router::language_model::response {

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream chunk);

std::unique_ptr<xresponse::ProviderEventStream> open_router_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::open_router::language_model::response
