#pragma once
// The chat-completions request body (xAI, DeepSeek, LM Studio, GitHub
// Copilot; Vercel has its own smaller record). Written compact, members in
// declared order; optional members are left out when absent; floats in their
// shortest round-trip form, null when not finite.
//
//   GenericRequest request;
//   request.model = "grok-4";
//   request.messages.push_back(UserMessage { "Hi" });
//   request.stream = true;
//   to_json_body(request);   // {"model":"grok-4","messages":[{"role":"user","content":"Hi"}],"stream":true}
//
// Tools, tool choice, response format, stop, seed, log probabilities, stream
// options, tool calls and tool and developer messages are never set by the
// language request; they are written exactly as the format has them when set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::chat_completions_api {

enum class ChatReasoningEffort : std::uint8_t { Minimal, Low, Medium, High };
XJSON_DECLARE_ENUM(ChatReasoningEffort);

struct ImageUrl {
  xstd::SharedString url;
  std::optional<xstd::SharedString> detail;
  bool operator==(const ImageUrl&) const = default;
};
XJSON_DECLARE_RECORD(ImageUrl);

struct TextInput {
  xstd::SharedString text;
  bool operator==(const TextInput&) const = default;
};
XJSON_DECLARE_RECORD(TextInput);

struct ImageInput {
  ImageUrl image_url;
  bool operator==(const ImageInput&) const = default;
};
XJSON_DECLARE_RECORD(ImageInput);

// One content part, tagged by "type": "text" or "image_url".
struct Input : std::variant<TextInput, ImageInput> {
  using variant::variant;
};
XJSON_DECLARE(Input);

// A plain text (a JSON string) or a list of parts (a JSON array).
struct ChatContent : std::variant<xstd::SharedString, std::vector<Input>> {
  using variant::variant;
};
XJSON_DECLARE(ChatContent);

struct ToolCallFunction {
  xstd::SharedString name;
  // The JSON text of the arguments.
  xstd::SharedString arguments;
  bool operator==(const ToolCallFunction&) const = default;
};
XJSON_DECLARE_RECORD(ToolCallFunction);

// An earlier tool call of the assistant.
struct ToolCallRequest {
  xstd::SharedString type;
  xstd::SharedString id;
  ToolCallFunction function;
  bool operator==(const ToolCallRequest&) const = default;
};
XJSON_DECLARE_RECORD(ToolCallRequest);

struct AssistantMessage {
  ChatContent content;
  std::optional<std::vector<ToolCallRequest>> tool_calls;
  bool operator==(const AssistantMessage&) const = default;
};
XJSON_DECLARE_RECORD(AssistantMessage);

struct UserMessage {
  ChatContent content;
  bool operator==(const UserMessage&) const = default;
};
XJSON_DECLARE_RECORD(UserMessage);

struct SystemMessage {
  ChatContent content;
  bool operator==(const SystemMessage&) const = default;
};
XJSON_DECLARE_RECORD(SystemMessage);

struct DeveloperMessage {
  ChatContent content;
  bool operator==(const DeveloperMessage&) const = default;
};
XJSON_DECLARE_RECORD(DeveloperMessage);

struct ToolMessage {
  ChatContent content;
  xstd::SharedString tool_call_id;
  bool operator==(const ToolMessage&) const = default;
};
XJSON_DECLARE_RECORD(ToolMessage);

// One message, tagged by "role", written as its first member.
struct Message : std::variant<AssistantMessage, UserMessage, SystemMessage, DeveloperMessage, ToolMessage> {
  using variant::variant;
};
XJSON_DECLARE(Message);

struct FunctionDefinition {
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  // The JSON Schema of the arguments.
  xjson::Value parameters;
  std::optional<bool> strict;
  bool operator==(const FunctionDefinition&) const = default;
};
XJSON_DECLARE_RECORD(FunctionDefinition);

struct Tool {
  xstd::SharedString type;
  FunctionDefinition function;
  bool operator==(const Tool&) const = default;
};
XJSON_DECLARE_RECORD(Tool);

struct FunctionChoice {
  xstd::SharedString name;
  bool operator==(const FunctionChoice&) const = default;
};
XJSON_DECLARE_RECORD(FunctionChoice);

struct ToolChoiceSpecific {
  xstd::SharedString type;
  FunctionChoice function;
  bool operator==(const ToolChoiceSpecific&) const = default;
};
XJSON_DECLARE_RECORD(ToolChoiceSpecific);

// A mode ("auto", "none", "required"), written unchanged, or one function.
struct ToolChoice : std::variant<xstd::SharedString, ToolChoiceSpecific> {
  using variant::variant;
};
XJSON_DECLARE(ToolChoice);

struct JsonSchemaDefinition {
  xstd::SharedString name;
  xjson::Value schema;
  std::optional<xstd::SharedString> description;
  std::optional<bool> strict;
  bool operator==(const JsonSchemaDefinition&) const = default;
};
XJSON_DECLARE_RECORD(JsonSchemaDefinition);

struct TextFormat {
  bool operator==(const TextFormat&) const = default;
};
struct JsonObjectFormat {
  bool operator==(const JsonObjectFormat&) const = default;
};
struct JsonSchemaFormat {
  JsonSchemaDefinition json_schema;
  bool operator==(const JsonSchemaFormat&) const = default;
};
XJSON_DECLARE_RECORD(JsonSchemaFormat);

// Tagged by "type": "text", "json_object" or "json_schema".
struct ResponseFormat : std::variant<TextFormat, JsonObjectFormat, JsonSchemaFormat> {
  using variant::variant;
};
XJSON_DECLARE(ResponseFormat);

// One stop sequence or several.
struct Stop : std::variant<xstd::SharedString, std::vector<xstd::SharedString>> {
  using variant::variant;
};
XJSON_DECLARE(Stop);

struct StreamOptions {
  std::optional<bool> include_usage;
  bool operator==(const StreamOptions&) const = default;
};
XJSON_DECLARE_RECORD(StreamOptions);

// The "model" member: the id that is written and, for a catalogue model,
// the entry name its diagnostic form shows (DeepSeekChat); a free-text
// model (LM Studio's) shows as its quoted id.
struct ChatModel {
  xstd::SharedString id;
  std::string_view entry_name {};

  ChatModel() = default;
  ChatModel(xstd::SharedString model_id, std::string_view name = {}) : id(std::move(model_id)), entry_name(name) {}
  consteval ChatModel(const char* model_id) : id(model_id) {}  // NOLINT: implicit, as SharedString literals are
  bool operator==(const ChatModel& other) const { return id == other.id; }
};
XJSON_DECLARE(ChatModel);

struct GenericRequest {
  // The provider's model id (a catalogue id, or LM Studio's free text).
  ChatModel model;
  std::vector<Message> messages;
  std::optional<ChatReasoningEffort> reasoning_effort;
  bool stream { false };
  std::optional<std::int64_t> max_completion_tokens;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::vector<Tool>> tools;
  std::optional<ToolChoice> tool_choice;
  std::optional<bool> parallel_tool_calls;
  std::optional<ResponseFormat> response_format;
  std::optional<Stop> stop;
  std::optional<std::uint32_t> seed;
  std::optional<bool> logprobs;
  std::optional<std::uint32_t> top_logprobs;
  std::optional<StreamOptions> stream_options;
  bool operator==(const GenericRequest&) const = default;
};
XJSON_DECLARE_RECORD(GenericRequest);

// The compact JSON body.
std::string to_json_body(const GenericRequest& request);

// Writes `value` compact into a buffer that starts with room for 128 bytes.
template <class T>
std::string json_body(const T& value) {
  std::string out;
  out.reserve(128);
  xjson::Writer writer(out);
  xjson::write(writer, value);
  return out;
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api
