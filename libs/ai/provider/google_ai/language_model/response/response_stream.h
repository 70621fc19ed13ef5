#pragma once
// The Google AI reply stream: each "data: " line holds one reply chunk, and
// every chunk that reads becomes one event of the reply. Lines are cut as
// for every line-based decoder, but read by rules of their own: every line
// is logged at debug level, "[DONE]" is not special, and failures read
// "Unexpected error: Invalid response format" (a data line that is not a
// chunk) and "Unexpected error from server" (a failed body or a line that is
// not UTF-8). A Google error body in the stream ({"error":{"message":..}})
// ends the reply with "API error: " and its message.
//
//   auto stream = google_ai_response_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <cstdint>
#include <memory>
#include <optional>

#include "ai/message_content.h"
#include "ai/provider/google_ai/language_model/response/response.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::google_ai::language_model::response {

// The content of one chunk's event, from its candidates in order: a
// candidate whose content is one text part gives that text; any other
// gives its text parts and inline images (as base64 files), other parts
// dropped. Later candidates are appended to the first one's; none when no
// candidate has content.
std::optional<ai::Content> event_content(const Response& chunk);

// The chunk's total token count, when present and not negative.
std::optional<std::uint64_t> event_token_count(const Response& chunk);

// The event of one chunk: its content and token count, never an id.
xresponse::Response response_event(const Response& chunk);

std::unique_ptr<xresponse::ProviderEventStream> google_ai_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::google_ai::language_model::response
