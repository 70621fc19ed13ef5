#pragma once
// The chunks of a streamed OpenRouter reply: one JSON object per "data: "
// line, with the choices' message deltas and, in some chunks, the token
// usage. These records belong to OpenRouter alone; other providers' records
// of the same names have other members.
//
//   auto chunk = TRY(deserialize_open_router_chunk(data));
//   for (const ChoiceDelta& choice : chunk.choices) use(choice.delta.content);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::open_router::language_model::response {

enum class Role : std::uint8_t { User, Assistant, System, Tool };
XJSON_DECLARE_ENUM(Role);

struct Function {
  std::optional<std::string> name;
  // The next piece of the arguments' JSON text, not parsed.
  std::optional<std::string> arguments;
  bool operator==(const Function&) const = default;
};
XJSON_DECLARE_RECORD(Function);

// One streamed fragment of a tool call.
struct ToolCall {
  // Which tool call of the message the fragment belongs to.
  std::uint64_t index { 0 };
  std::optional<std::string> id;
  std::optional<Function> function;
  bool operator==(const ToolCall&) const = default;
};
XJSON_DECLARE_RECORD(ToolCall);

struct MessageDelta {
  std::optional<Role> role;
  std::optional<std::string> content;
  std::optional<std::string> reasoning;
  // May be left off the end of the array form.
  std::optional<std::vector<ToolCall>> tool_calls;
  // The model's refusal, streamed in pieces as content is.
  std::optional<std::string> refusal;
  bool operator==(const MessageDelta&) const = default;
};
XJSON_DECLARE_RECORD(MessageDelta);

struct ChoiceDelta {
  std::uint32_t index { 0 };
  MessageDelta delta;
  // Kept as sent.
  std::optional<std::string> finish_reason;
  bool operator==(const ChoiceDelta&) const = default;
};
XJSON_DECLARE_RECORD(ChoiceDelta);

// Token counts; signed, so that a provider's negative count reads (and is
// then ignored) instead of failing the chunk and its content.
struct Usage {
  std::int64_t prompt_tokens { 0 };
  std::int64_t completion_tokens { 0 };
  std::int64_t total_tokens { 0 };
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

// A failure reported beside the choices in the middle of a reply
// ({"code":400,"message":"Token limit reached"}).
struct StreamError {
  std::string message;
  bool operator==(const StreamError&) const = default;
};
XJSON_DECLARE_RECORD(StreamError);

// One chunk: "struct ResponseStream with 6 elements".
struct ResponseStream {
  std::optional<std::string> id;
  std::uint64_t created { 0 };
  std::string model;
  std::vector<ChoiceDelta> choices;
  std::optional<Usage> usage;
  std::optional<StreamError> error;
  bool operator==(const ResponseStream&) const = default;
};
XJSON_DECLARE_RECORD(ResponseStream);

// Reads one payload; it must hold exactly one JSON value.
xstd::Result<ResponseStream> deserialize_open_router_chunk(std::string_view data);

}  // namespace ai::provider::open_router::language_model::response
