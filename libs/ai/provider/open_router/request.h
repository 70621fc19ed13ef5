#pragma once
// OpenRouter's chat body. Written like the chat-completions body, except that
// `temperature` is a 32-bit float and some absent members of nested records
// are written as null: an assistant's `content`, a tool's `description` and
// `parameters`.
//
//   Request request;
//   request.model = "openai/gpt-4o";
//   request.messages.push_back(UserMessage { "Hi" });
//   request.stream = true;
//   to_json_body(request);
//   // {"model":"openai/gpt-4o","messages":[{"role":"user","content":"Hi"}],"stream":true,
//   //  "temperature":0.0,"usage":{"include":false}}

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_router {

struct TextPart {
  xstd::SharedString text;
  bool operator==(const TextPart&) const = default;
};
XJSON_DECLARE_RECORD(TextPart);

struct ImagePart {
  // A plain string, not an object.
  xstd::SharedString image_url;
  bool operator==(const ImagePart&) const = default;
};
XJSON_DECLARE_RECORD(ImagePart);

// Tagged by "type": "text" or "image_url".
struct Part : std::variant<TextPart, ImagePart> {
  using variant::variant;
};
XJSON_DECLARE(Part);

struct MessageContent : std::variant<xstd::SharedString, std::vector<Part>> {
  using variant::variant;
};
XJSON_DECLARE(MessageContent);

enum class FunctionType : std::uint8_t { Function };
XJSON_DECLARE_ENUM(FunctionType);

struct FunctionContent {
  xstd::SharedString name;
  xstd::SharedString arguments;
  bool operator==(const FunctionContent&) const = default;
};
XJSON_DECLARE_RECORD(FunctionContent);

struct ToolCall {
  xstd::SharedString id;
  FunctionType type { FunctionType::Function };
  FunctionContent function;
  bool operator==(const ToolCall&) const = default;
};
XJSON_DECLARE_RECORD(ToolCall);

struct AssistantMessage {
  // Written as null when absent.
  std::optional<MessageContent> content;
  // Left out when empty.
  std::vector<ToolCall> tool_calls;
  bool operator==(const AssistantMessage&) const = default;
};
XJSON_DECLARE_RECORD(AssistantMessage);

struct UserMessage {
  MessageContent content;
  bool operator==(const UserMessage&) const = default;
};
XJSON_DECLARE_RECORD(UserMessage);

struct SystemMessage {
  MessageContent content;
  bool operator==(const SystemMessage&) const = default;
};
XJSON_DECLARE_RECORD(SystemMessage);

struct ToolMessage {
  MessageContent content;
  xstd::SharedString tool_call_id;
  bool operator==(const ToolMessage&) const = default;
};
XJSON_DECLARE_RECORD(ToolMessage);

// Tagged by "role", written as its first member.
struct Message : std::variant<AssistantMessage, UserMessage, SystemMessage, ToolMessage> {
  using variant::variant;
};
XJSON_DECLARE(Message);

struct Function {
  xstd::SharedString name;
  // Both written as null when absent.
  std::optional<xstd::SharedString> description;
  std::optional<xjson::Value> parameters;
  bool operator==(const Function&) const = default;
};
XJSON_DECLARE_RECORD(Function);

struct Tool {
  FunctionType type { FunctionType::Function };
  Function function;
  bool operator==(const Tool&) const = default;
};
XJSON_DECLARE_RECORD(Tool);

enum class ToolChoiceMode : std::uint8_t { Auto, Required, None };
XJSON_DECLARE_ENUM(ToolChoiceMode);

// A mode, or the whole Tool naming the function to use.
struct ToolChoice : std::variant<ToolChoiceMode, Tool> {
  using variant::variant;
};
XJSON_DECLARE(ToolChoice);

struct Reasoning {
  std::optional<xstd::SharedString> effort;
  std::optional<std::uint32_t> max_tokens;
  std::optional<bool> exclude;
  std::optional<bool> enabled;
  bool operator==(const Reasoning&) const = default;
};
XJSON_DECLARE_RECORD(Reasoning);

struct Usage {
  bool include { false };
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

struct Request {
  xstd::SharedString model;
  std::vector<Message> messages;
  bool stream { false };
  std::optional<std::uint64_t> max_tokens;
  std::optional<std::vector<xstd::SharedString>> stop;
  float temperature { 0 };
  std::optional<ToolChoice> tool_choice;
  std::optional<bool> parallel_tool_calls;
  // Left out when absent or empty.
  std::optional<std::vector<Tool>> tools;
  std::optional<Reasoning> reasoning;
  Usage usage;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

std::string to_json_body(const Request& request);

}  // namespace ai::provider::open_router
