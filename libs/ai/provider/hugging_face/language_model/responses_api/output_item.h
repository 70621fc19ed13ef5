#pragma once
// The output items of a final Hugging Face Responses API response: messages
// with their text, reasoning with its text, function calls and remote tool
// (MCP) calls and tool lists, tagged by "type". Read only. The stream's
// per-item events use their own records (stream_items.h).

#include <optional>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xjson/value.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// A cited source.
struct Annotation {
  std::optional<xstd::SharedString> url;
  std::optional<xstd::SharedString> title;
  bool operator==(const Annotation&) const = default;
};
XJSON_DECLARE_RECORD(Annotation);

struct OutputTextContent {
  xstd::SharedString text;
  std::optional<std::vector<Annotation>> annotations;
  bool operator==(const OutputTextContent&) const = default;
};
XJSON_DECLARE_RECORD(OutputTextContent);

// One content entry of a message: only output text is known.
struct MessageContent : std::variant<OutputTextContent> {
  using variant::variant;
};
XJSON_DECLARE(MessageContent);

struct ReasoningTextContent {
  xstd::SharedString text;
  bool operator==(const ReasoningTextContent&) const = default;
};
XJSON_DECLARE_RECORD(ReasoningTextContent);

struct ReasoningContent : std::variant<ReasoningTextContent> {
  using variant::variant;
};
XJSON_DECLARE(ReasoningContent);

// Role and status are free text.
struct OutputMessage {
  xstd::SharedString id;
  std::optional<xstd::SharedString> role;
  std::optional<xstd::SharedString> status;
  std::vector<MessageContent> content;
  bool operator==(const OutputMessage&) const = default;
};
XJSON_DECLARE_RECORD(OutputMessage);

struct ReasoningOutput {
  xstd::SharedString id;
  std::optional<xstd::SharedString> status;
  std::optional<std::vector<ReasoningContent>> content;
  bool operator==(const ReasoningOutput&) const = default;
};
XJSON_DECLARE_RECORD(ReasoningOutput);

// A call the model asks the client to run; the arguments stay JSON text.
struct FunctionCallOutput {
  xstd::SharedString id;
  xstd::SharedString call_id;
  xstd::SharedString name;
  xstd::SharedString arguments;
  std::optional<xstd::SharedString> output;
  std::optional<xstd::SharedString> status;
  bool operator==(const FunctionCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCallOutput);

struct McpCallOutput {
  xstd::SharedString id;
  xstd::SharedString name;
  xstd::SharedString arguments;
  std::optional<xstd::SharedString> output;
  std::optional<xstd::SharedString> status;
  bool operator==(const McpCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(McpCallOutput);

// A remote server's tools, each description kept as it came.
struct McpListToolsOutput {
  xstd::SharedString id;
  xstd::SharedString server_label;
  std::optional<std::vector<xjson::Value>> tools;
  std::optional<xstd::SharedString> status;
  bool operator==(const McpListToolsOutput&) const = default;
};
XJSON_DECLARE_RECORD(McpListToolsOutput);

// One output item, tagged by "type"; an unknown type fails the item.
struct OutputItem : std::variant<OutputMessage, ReasoningOutput, FunctionCallOutput, McpCallOutput, McpListToolsOutput> {
  using variant::variant;
};
XJSON_DECLARE(OutputItem);

}  // namespace ai::provider::hugging_face::language_model::responses_api
