#pragma once
// The output items of a Responses API answer: messages, function and custom
// tool calls, the hosted tool calls, reasoning and the MCP items. Requests
// replay them as input items, so their written form is the request's: which
// absent members are left out and which are written as null is fixed per
// member in the descriptions.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "xjson/value.h"
#include "ai/provider/open_ai/language_model/responses_api/content.h"
#include "ai/provider/open_ai/language_model/responses_api/calls.h"
#include "ai/provider/open_ai/language_model/responses_api/tool_calls.h"
#include "ai/provider/open_ai/language_model/responses_api/shell_items.h"

namespace ai::provider::open_ai::language_model::responses_api {

struct OutputMessage {
  std::vector<Content> content;
  xstd::SharedString id;
  OutputMessageRole role {};
  ItemStatus status {};
  std::optional<MessagePhase> phase;
  bool operator==(const OutputMessage&) const = default;
};
XJSON_DECLARE_RECORD(OutputMessage);

struct CustomToolCall {
  std::optional<xstd::SharedString> id;
  xstd::SharedString call_id;
  xstd::SharedString input;
  xstd::SharedString name;
  bool operator==(const CustomToolCall&) const = default;
};
XJSON_DECLARE_RECORD(CustomToolCall);

struct McpApprovalRequest {
  xstd::SharedString id;
  xstd::SharedString arguments;
  xstd::SharedString name;
  xstd::SharedString server_label;
  std::optional<xstd::SharedString> approval_request_id;
  bool operator==(const McpApprovalRequest&) const = default;
};
XJSON_DECLARE_RECORD(McpApprovalRequest);

struct McpToolDef {
  xjson::Value input_schema;
  xstd::SharedString name;
  std::optional<xjson::Value> annotations;
  std::optional<xstd::SharedString> description;
  bool operator==(const McpToolDef&) const = default;
};
XJSON_DECLARE_RECORD(McpToolDef);

struct McpListTools {
  xstd::SharedString id;
  xstd::SharedString server_label;
  std::vector<McpToolDef> tools;
  std::optional<xjson::Value> error;
  bool operator==(const McpListTools&) const = default;
};
XJSON_DECLARE_RECORD(McpListTools);

// A call of an MCP server's tool; its status is free text.
struct McpCall {
  xstd::SharedString id;
  xstd::SharedString arguments;
  xstd::SharedString name;
  xstd::SharedString server_label;
  std::optional<xstd::SharedString> status;
  std::optional<xstd::SharedString> approval_request_id;
  std::optional<xjson::Value> error;
  std::optional<xstd::SharedString> output;
  bool operator==(const McpCall&) const = default;
};
XJSON_DECLARE_RECORD(McpCall);

struct ApplyPatchCallOutput {
  std::optional<xstd::SharedString> id;
  xstd::SharedString call_id;
  DoneStatus status {};
  std::optional<xstd::SharedString> output;
  bool operator==(const ApplyPatchCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(ApplyPatchCallOutput);

// One output item, tagged by "type", in this variant order.
struct OutputItem
    : std::variant<OutputMessage, FileSearchCall, FunctionCall, WebSearchCall, ComputerCall, ImageGenerationCall,
                   Reasoning, CodeInterpreterCall, LocalShellCall, ShellCall, ShellCallOutput, ApplyPatchCall,
                   McpCall, McpListTools, CustomToolCall, ApplyPatchCallOutput, McpApprovalRequest> {
  using variant::variant;
  OutputItem();
  OutputItem(const OutputItem&);
  OutputItem(OutputItem&&) noexcept;
  OutputItem& operator=(const OutputItem&);
  OutputItem& operator=(OutputItem&&) noexcept;
  ~OutputItem();
  friend bool operator==(const OutputItem& a, const OutputItem& b);
};
XJSON_DECLARE(OutputItem);

}  // namespace ai::provider::open_ai::language_model::responses_api
