/*
 * Holds the plain data that one decoded stream line turns into, with the function that fills it. A
 * reader tests the optionals of StreamEvent to learn which event came, then walks down the nested
 * struct. The start, deltas and stop of a content block are separate events tied together by
 * content_block_index, and nothing here joins them, so that state belongs to the consumer.
 * Failures reported inside the stream take the same path, which means a line that decodes well can
 * still carry an error.
 */
#pragma once
// One event of a Bedrock converse stream: the JSON object of one "data: "
// line, with one optional member per event kind (normally exactly one set):
//
//   {"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":"Hel"}}}
//   {"messageStop":{"stopReason":"end_turn"}}
//   {"metadata":{"usage":{"inputTokens":12,"outputTokens":30}}}
//   {"throttlingException":{"message":"Too many requests"}}
//
// Unknown members are skipped; a member given twice fails the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::amazon_bedrock::language_model::response {

enum class Role { User, Assistant };
XJSON_DECLARE_ENUM(Role);

enum class StopReason { EndTurn, StopSequence, MaxTokens, ToolUse, ContentFiltered, GuardrailIntervened };
XJSON_DECLARE_ENUM(StopReason);

struct ToolUseStart {
  std::string tool_use_id {};
  std::string name {};
  bool operator==(const ToolUseStart&) const = default;
};
XJSON_DECLARE_RECORD(ToolUseStart);

struct ContentBlockStartPayload {
  std::optional<ToolUseStart> tool_use {};
  bool operator==(const ContentBlockStartPayload&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockStartPayload);

struct ContentBlockStart {
  std::uint32_t content_block_index { 0 };
  std::optional<ContentBlockStartPayload> start {};
  bool operator==(const ContentBlockStart&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockStart);

// Pieces of one block have to be joined in arrival order before parsing: {"ci and ty":1} are valid
// JSON only together.
struct ToolUseDelta {
  // A piece of the tool input's JSON text, not parsed.
  std::optional<std::string> input {};
  bool operator==(const ToolUseDelta&) const = default;
};
XJSON_DECLARE_RECORD(ToolUseDelta);

struct ReasoningDelta {
  std::optional<std::string> text {};
  std::optional<std::string> signature {};
  // Redacted reasoning, as sent.
  std::optional<std::string> data {};
  bool operator==(const ReasoningDelta&) const = default;
};
XJSON_DECLARE_RECORD(ReasoningDelta);

// Text, tool input and reasoning each have their own optional, and the type does not stop several
// from being set at once.
struct ContentDelta {
  std::optional<std::string> text {};
  std::optional<ToolUseDelta> tool_use {};
  std::optional<ReasoningDelta> reasoning_content {};
  bool operator==(const ContentDelta&) const = default;
};
XJSON_DECLARE_RECORD(ContentDelta);

struct ContentBlockDelta {
  std::uint32_t content_block_index { 0 };
  std::optional<ContentDelta> delta {};
  bool operator==(const ContentBlockDelta&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockDelta);

// Carries the index alone; what the block held has to be known from its earlier start and deltas.
struct ContentBlockStop {
  std::uint32_t content_block_index { 0 };
  bool operator==(const ContentBlockStop&) const = default;
};
XJSON_DECLARE_RECORD(ContentBlockStop);

struct MessageStart {
  std::optional<Role> role {};
  bool operator==(const MessageStart&) const = default;
};
XJSON_DECLARE_RECORD(MessageStart);

struct MessageStop {
  std::optional<StopReason> stop_reason {};
  bool operator==(const MessageStop&) const = default;
};
XJSON_DECLARE_RECORD(MessageStop);

// Inside StreamMetadata, an absent usage stays none, while "usage":{} gives a StreamUsage with
// both counts 0, so the two cases can be told apart.
struct StreamUsage {
  // Absent counts are 0; null is refused.
  std::uint64_t input_tokens { 0 };
  std::uint64_t output_tokens { 0 };
  bool operator==(const StreamUsage&) const = default;
};
XJSON_DECLARE_RECORD(StreamUsage);

struct StreamMetadata {
  std::optional<StreamUsage> usage {};
  bool operator==(const StreamMetadata&) const = default;
};
XJSON_DECLARE_RECORD(StreamMetadata);

struct StreamError {
  std::optional<std::string> message {};
  bool operator==(const StreamError&) const = default;
};
XJSON_DECLARE_RECORD(StreamError);

// The type does not enforce that one member is set: an empty object, or an event kind not listed
// here, decodes with all ten none, and readers must expect that.
struct StreamEvent {
  std::optional<ContentBlockStart> content_block_start {};
  std::optional<ContentBlockDelta> content_block_delta {};
  std::optional<ContentBlockStop> content_block_stop {};
  std::optional<MessageStart> message_start {};
  std::optional<MessageStop> message_stop {};
  std::optional<StreamMetadata> metadata {};
  // This and the next three members share StreamError, which holds only a message, so the kind of
  // failure is known solely by which member is set.
  std::optional<StreamError> internal_server_exception {};
  std::optional<StreamError> model_stream_error_exception {};
  std::optional<StreamError> throttling_exception {};
  std::optional<StreamError> validation_exception {};
  bool operator==(const StreamEvent&) const = default;
};
XJSON_DECLARE_RECORD(StreamEvent);

// Reads one data line's payload; nothing but blanks may follow the object.
xstd::Result<StreamEvent> deserialize_bedrock_stream_event(std::string_view text);

}  // namespace ai::provider::amazon_bedrock::language_model::response
