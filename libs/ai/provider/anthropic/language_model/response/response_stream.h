#pragma once
// One event of a streamed Anthropic message, read from the payload of one
// "data: " line and tagged by "type": "message_start", "content_block_start",
// "content_block_delta", "content_block_stop", "message_delta",
// "message_stop", "ping" or "error". Any other event name fails the read.
//
//   auto event = TRY(deserialize_anthropic_response_stream(payload));
//   if (auto* delta = std::get_if<ContentBlockDeltaEvent>(&event)) ...;

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "ai/provider/anthropic/language_model/response/content_block.h"
#include "ai/provider/anthropic/language_model/response/content_delta.h"
#include "ai/provider/anthropic/language_model/response/message.h"
#include "ai/provider/anthropic/language_model/response/message_delta.h"
#include "ai/provider/anthropic/language_model/response/response_error.h"
#include "ai/provider/anthropic/language_model/response/usage.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"
#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::anthropic::language_model::response {

struct MessageStartEvent {
  Message message;
  bool operator==(const MessageStartEvent&) const = default;
};
XJSON_DECLARE_RECORD(MessageStartEvent);

struct ContentBlockStartEvent {
  std::uint64_t index { 0 };
  ContentBlock content_block;
  bool operator==(const ContentBlockStartEvent&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockStartEvent);

struct ContentBlockDeltaEvent {
  std::uint64_t index { 0 };
  ContentDelta delta;
  bool operator==(const ContentBlockDeltaEvent&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockDeltaEvent);

struct ContentBlockStopEvent {
  std::uint64_t index { 0 };
  bool operator==(const ContentBlockStopEvent&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockStopEvent);

struct MessageDeltaEvent {
  MessageDelta delta;
  Usage usage;
  bool operator==(const MessageDeltaEvent&) const = default;
};
XJSON_DECLARE_RECORD(MessageDeltaEvent);

// The two events without fields; any other keys are ignored.
struct MessageStopEvent {
  bool operator==(const MessageStopEvent&) const = default;
};
struct PingEvent {
  bool operator==(const PingEvent&) const = default;
};

// The "error" event carries the error record beside its tag:
// {"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}}.
struct ResponseStream : std::variant<MessageStartEvent, ContentBlockStartEvent, ContentBlockDeltaEvent,
                                     ContentBlockStopEvent, MessageDeltaEvent, MessageStopEvent, PingEvent,
                                     ResponseError> {
  using variant::variant;
};
XJSON_DECLARE(ResponseStream);

// Reads one payload whole: nothing but blanks may follow the event.
xstd::Result<ResponseStream> deserialize_anthropic_response_stream(std::string_view payload);

// The token count of a usage record: output plus input tokens (saturating),
// none when that is 0.
std::optional<std::uint64_t> usage_token_sum(const Usage& usage);

// One event to nothing or one item: the text of text blocks and text deltas,
// the token counts of "message_start" and "message_delta", and the
// provider's message of an "error" event as an error item. Thinking,
// signatures, tool input, citations and compaction are read and dropped.
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event);

// What a reply keeps between its events: the input tokens of "message_start".
// A "message_delta" usage may leave them out, and its count is then the
// output tokens plus these (without them the total would lose the prompt).
struct StreamState {
  std::optional<std::uint64_t> input_tokens;
};
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event, StreamState& state);

// The decoder of a 2xx Messages API response body. A payload that is no event
// is tried as {"error":{"message":...}} ("API error: " and the message).
//
//   auto stream = anthropic_response_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }
std::unique_ptr<xresponse::ProviderEventStream> anthropic_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::anthropic::language_model::response
