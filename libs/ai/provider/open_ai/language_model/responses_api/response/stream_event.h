#pragma once
// The steps from a Responses API stream event to a reply item that OpenAI's
// and Hugging Face's dialects share: each dialect reads its own event record
// and picks the step for it, so a new dialect adds a reader and a table of
// steps, not a decoder of its own.
//
//   log_stream_event(kTarget, event);                      // "response_stream=..."
//   return created_event(kTarget, created.response.id);    // the reply's provider id
//   return usage_event(completed.response.usage->total_tokens);

#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::responses_api::response {

// "response_stream=" and the event's diagnostic form; the form is built only
// when debug logging is on.
template <class Event>
void log_stream_event(std::string_view target, const Event& event) {
  if (xlog::enabled(xlog::Level::Debug)) XLOG_DEBUG(target, "response_stream={}", xjson::to_debug(event));
}

// The event that names the reply: only its provider message id, the id of
// the provider's response record ("response.id=" logged).
xresponse::Response created_event(std::string_view target, const xstd::SharedString& response_id);

// The event of a response's token total, none without one.
std::optional<xresponse::StreamItem> usage_event(std::optional<std::uint64_t> total_tokens);

// Content holding one generated image (base64 text).
xresponse::Response image_event(xstd::SharedString base64);

}  // namespace ai::provider::open_ai::language_model::responses_api::response
