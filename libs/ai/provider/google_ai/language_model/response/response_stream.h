#pragma once
// The Google AI reply stream: each "data: " line holds one reply chunk, and
// every chunk that reads becomes one event of the reply.
//
//   auto chunk = TRY(deserialize_response(payload));
//   event_content(chunk);       // the candidates' text and inline images
//   event_token_count(chunk);   // usageMetadata.totalTokenCount when not negative

#include <cstdint>
#include <optional>

#include "ai/message_content.h"
#include "ai/provider/google_ai/language_model/response/response.h"

namespace ai::provider::google_ai::language_model::response {

// The content of one chunk's event, from its candidates in order: a
// candidate whose content is one text part gives that text; any other
// gives its text parts and inline images (as base64 files), other parts
// dropped. Later candidates are appended to the first one's; none when no
// candidate has content.
std::optional<ai::Content> event_content(const Response& chunk);

// The chunk's total token count, when present and not negative.
std::optional<std::uint64_t> event_token_count(const Response& chunk);

}  // namespace ai::provider::google_ai::language_model::response
