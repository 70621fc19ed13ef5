#pragma once
// The Bedrock converse stream: each "data: " line holds one stream event.
// Text deltas become reply text; the four exception events end the reply.
//
//   auto step = event_step(TRY(deserialize_bedrock_stream_event(payload)));
//   if (!step) continue;                 // nothing for this line
//   if (!*step) fail(step->error());     // "Bedrock throttling: Request throttled"
//   else append(**step);                 // the text of a delta

#include <optional>

#include "ai/provider/amazon_bedrock/language_model/response/stream_event.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::amazon_bedrock::language_model::response {

// What one event gives the reply: none, a piece of text, or an error. The
// exception members are tested first, in the order internal server, model
// stream, throttling, validation.
std::optional<xstd::Result<xstd::SharedString>> event_step(const StreamEvent& event);

}  // namespace ai::provider::amazon_bedrock::language_model::response
