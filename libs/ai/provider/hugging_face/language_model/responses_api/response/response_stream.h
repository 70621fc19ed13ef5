#pragma once
// The decoder of a streamed Hugging Face Responses API reply, over the
// shared server-sent-event frame and the steps the OpenAI dialect uses:
// "response.created" names the reply, text deltas become text,
// "response.completed" gives the token total or, when its response carries
// an error, ends the reply with that error (after the token total, when it
// has usage); "response.failed" ends it too.
// Reasoning, output items and event kinds the dialect does not name are read
// and dropped. A payload that is no event is tried as {"error":"..."}.
//
//   auto stream = hugging_face_responses_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <memory>
#include <optional>

#include "ai/provider/hugging_face/language_model/responses_api/response_stream.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::hugging_face::language_model::responses_api::response {

inline constexpr const char* kResponseStreamTarget =
    "ai::provider::hugging_face::language_model::responses_api::response::response_stream";

inline constexpr const char* kStreamFailed = "HuggingFace Responses API stream failed";
// A completed response whose error has no text message.
inline constexpr const char* kUnknownError = "unknown error from HuggingFace Responses API";

// One event to nothing or one item.
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event);

std::unique_ptr<xresponse::ProviderEventStream> hugging_face_responses_stream(http_client::AsyncBody body);

}  // namespace ai::provider::hugging_face::language_model::responses_api::response
