#pragma once
// The Bedrock converse stream: each "data: " line holds one stream event.
// Text deltas become reply text; the four exception events end the reply
// with their own texts ("Bedrock throttling: Request throttled"). An error
// body in the stream ({"error":{"message":..}}), whether or not it reads as
// an event, ends the reply with "API error: " and its message.
//
//   auto stream = bedrock_response_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <memory>
#include <optional>

#include "ai/provider/amazon_bedrock/language_model/response/stream_event.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::amazon_bedrock::language_model::response {

// What one event gives the reply: none, a piece of text, or an error. The
// exception members are tested first, in the order internal server, model
// stream, throttling, validation.
std::optional<xstd::Result<xstd::SharedString>> event_step(const StreamEvent& event);

std::unique_ptr<xresponse::ProviderEventStream> bedrock_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::amazon_bedrock::language_model::response
