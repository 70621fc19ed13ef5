#pragma once
// The Anthropic Messages API request body, posted to "/v1/messages". Written
// compact, members in declared order; absent optional members are left out
// (never written as null); floats in their shortest round-trip form, null
// when not finite.
//
//   Request request;
//   request.model = "claude-3-haiku-20240307";
//   request.messages.push_back(Message { Role::User, MessageContent(xstd::SharedString("Hi")) });
//   request.max_tokens = 4096;
//   request.stream = true;
//   to_json_body(request);
//   // {"model":"claude-3-haiku-20240307","messages":[{"role":"user","content":"Hi"}],"max_tokens":4096,"stream":true}
//
// Thinking and redacted-thinking parts, tool use and tool results, documents,
// cache control, speed, output configuration and stop sequences are never set
// by the language request; they are written as the format has them when set.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xjson/value.h"
#include "xstd/shared_string.h"

namespace ai::provider::anthropic::language_model {

enum class Role : std::uint8_t { User, Assistant };
XJSON_DECLARE_ENUM(Role);

enum class CacheTtl : std::uint8_t { FiveMinutes, OneHour };
XJSON_DECLARE_ENUM(CacheTtl);

enum class CacheControlType : std::uint8_t { Ephemeral };
XJSON_DECLARE_ENUM(CacheControlType);

// {"type":"ephemeral"} with an optional "ttl" of "5m" or "1h". A part without
// cache control holds none and leaves its `cache_control` out.
struct CacheControl {
  CacheControlType type { CacheControlType::Ephemeral };
  std::optional<CacheTtl> ttl;
  bool operator==(const CacheControl&) const = default;
};
XJSON_DECLARE_RECORD(CacheControl);

struct Base64Source {
  xstd::SharedString media_type;
  xstd::SharedString data;
  bool operator==(const Base64Source&) const = default;
};
XJSON_DECLARE_RECORD(Base64Source);

struct UrlSource {
  xstd::SharedString url;
  bool operator==(const UrlSource&) const = default;
};
XJSON_DECLARE_RECORD(UrlSource);

struct TextSource {
  xstd::SharedString media_type;
  xstd::SharedString data;
  bool operator==(const TextSource&) const = default;
};
XJSON_DECLARE_RECORD(TextSource);

// Tagged by "type": "base64", "url", "text".
struct ContentSource : std::variant<Base64Source, UrlSource, TextSource> {
  using variant::variant;
};
XJSON_DECLARE(ContentSource);

struct Citations {
  bool enabled { false };
  bool operator==(const Citations&) const = default;
};
XJSON_DECLARE_RECORD(Citations);

struct TextResultPart {
  xstd::SharedString text;
  bool operator==(const TextResultPart&) const = default;
};
XJSON_DECLARE_RECORD(TextResultPart);

struct ImageResultPart {
  ContentSource source;
  bool operator==(const ImageResultPart&) const = default;
};
XJSON_DECLARE_RECORD(ImageResultPart);

struct DocumentResultPart {
  ContentSource source;
  bool operator==(const DocumentResultPart&) const = default;
};
XJSON_DECLARE_RECORD(DocumentResultPart);

struct ToolReferencePart {
  xstd::SharedString tool_name;
  bool operator==(const ToolReferencePart&) const = default;
};
XJSON_DECLARE_RECORD(ToolReferencePart);

// Tagged by "type": "text", "image", "document", "tool_reference".
struct ToolResultPart : std::variant<TextResultPart, ImageResultPart, DocumentResultPart, ToolReferencePart> {
  using variant::variant;
};
XJSON_DECLARE(ToolResultPart);

// A plain text (a JSON string) or a list of parts.
struct ToolResultContent : std::variant<xstd::SharedString, std::vector<ToolResultPart>> {
  using variant::variant;
};
XJSON_DECLARE(ToolResultContent);

struct TextPart {
  xstd::SharedString text;
  std::optional<CacheControl> cache_control;
  bool operator==(const TextPart&) const = default;
};
XJSON_DECLARE_RECORD(TextPart);

struct ThinkingPart {
  xstd::SharedString thinking;
  xstd::SharedString signature;
  bool operator==(const ThinkingPart&) const = default;
};
XJSON_DECLARE_RECORD(ThinkingPart);

struct RedactedThinkingPart {
  xstd::SharedString data;
  bool operator==(const RedactedThinkingPart&) const = default;
};
XJSON_DECLARE_RECORD(RedactedThinkingPart);

struct ImagePart {
  ContentSource source;
  std::optional<CacheControl> cache_control;
  bool operator==(const ImagePart&) const = default;
};
XJSON_DECLARE_RECORD(ImagePart);

struct DocumentPart {
  ContentSource source;
  std::optional<xstd::SharedString> title;
  std::optional<xstd::SharedString> context;
  std::optional<Citations> citations;
  std::optional<CacheControl> cache_control;
  bool operator==(const DocumentPart&) const = default;
};
XJSON_DECLARE_RECORD(DocumentPart);

struct ToolUsePart {
  xstd::SharedString id;
  xstd::SharedString name;
  xjson::Value input;
  std::optional<CacheControl> cache_control;
  bool operator==(const ToolUsePart&) const = default;
};
XJSON_DECLARE_RECORD(ToolUsePart);

struct ToolResultPartBlock {
  xstd::SharedString tool_use_id;
  std::optional<bool> is_error;
  ToolResultContent content;
  std::optional<CacheControl> cache_control;
  bool operator==(const ToolResultPartBlock&) const = default;
};
XJSON_DECLARE_RECORD(ToolResultPartBlock);

// One content block of a request message, tagged by "type": "text",
// "thinking", "redacted_thinking", "image", "document", "tool_use",
// "tool_result".
struct Part : std::variant<TextPart, ThinkingPart, RedactedThinkingPart, ImagePart, DocumentPart, ToolUsePart,
                           ToolResultPartBlock> {
  using variant::variant;
};
XJSON_DECLARE(Part);

// A plain text (a JSON string) or a list of parts.
struct MessageContent : std::variant<xstd::SharedString, std::vector<Part>> {
  using variant::variant;
};
XJSON_DECLARE(MessageContent);

struct Message {
  Role role { Role::User };
  MessageContent content;
  bool operator==(const Message&) const = default;
};
XJSON_DECLARE_RECORD(Message);

// {"type":"enabled"} with an optional "budget_tokens".
struct ThinkingEnabled {
  std::optional<std::uint32_t> budget_tokens;
  bool operator==(const ThinkingEnabled&) const = default;
};
XJSON_DECLARE_RECORD(ThinkingEnabled);
struct ThinkingAdaptive {
  bool operator==(const ThinkingAdaptive&) const = default;
};
struct ThinkingDisabled {
  bool operator==(const ThinkingDisabled&) const = default;
};

// Tagged by "type": "enabled", "adaptive", "disabled".
struct Thinking : std::variant<ThinkingEnabled, ThinkingAdaptive, ThinkingDisabled> {
  using variant::variant;
};
XJSON_DECLARE(Thinking);

enum class Speed : std::uint8_t { Fast, Standard };
XJSON_DECLARE_ENUM(Speed);

enum class Effort : std::uint8_t { Low, Medium, High, Max };
XJSON_DECLARE_ENUM(Effort);

// Written as {} when the effort is absent.
struct OutputConfig {
  std::optional<Effort> effort;
  bool operator==(const OutputConfig&) const = default;
};
XJSON_DECLARE_RECORD(OutputConfig);

struct Request {
  // The thread's model id, unchanged.
  xstd::SharedString model;
  std::vector<Message> messages;
  std::int64_t max_tokens { 0 };
  bool stream { false };
  std::optional<Thinking> thinking;
  std::optional<xstd::SharedString> system;
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
  std::optional<std::vector<xstd::SharedString>> stop_sequences;
  std::optional<Speed> speed;
  std::optional<OutputConfig> output_config;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The compact JSON body (written into a buffer that starts with room for 128 bytes).
std::string to_json_body(const Request& request);

}  // namespace ai::provider::anthropic::language_model
