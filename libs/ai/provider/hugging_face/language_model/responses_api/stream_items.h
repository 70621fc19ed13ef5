#pragma once
// The items of the Hugging Face stream's "response.output_item.added" and
// "response.output_item.done" events: five kinds tagged by "type", with a
// few fields each and no text (text arrives through the delta events).
// The two records list the kinds in different orders and differ only in
// the tool list, which the done form carries.

#include <optional>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xjson/value.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// Role and status are free text.
struct ItemMessage {
  xstd::SharedString id;
  std::optional<xstd::SharedString> role;
  std::optional<xstd::SharedString> status;
  bool operator==(const ItemMessage&) const = default;
};
XJSON_DECLARE_RECORD(ItemMessage);

struct ItemReasoning {
  xstd::SharedString id;
  std::optional<xstd::SharedString> status;
  bool operator==(const ItemReasoning&) const = default;
};
XJSON_DECLARE_RECORD(ItemReasoning);

struct ItemMcpListTools {
  xstd::SharedString id;
  xstd::SharedString server_label;
  bool operator==(const ItemMcpListTools&) const = default;
};
XJSON_DECLARE_RECORD(ItemMcpListTools);

struct ItemMcpListToolsDone {
  xstd::SharedString id;
  xstd::SharedString server_label;
  std::optional<std::vector<xjson::Value>> tools;
  bool operator==(const ItemMcpListToolsDone&) const = default;
};
XJSON_DECLARE_RECORD(ItemMcpListToolsDone);

// Arguments and output stay text, even when they hold JSON.
struct ItemMcpCall {
  xstd::SharedString id;
  xstd::SharedString server_label;
  xstd::SharedString name;
  xstd::SharedString arguments;
  std::optional<xstd::SharedString> output;
  bool operator==(const ItemMcpCall&) const = default;
};
XJSON_DECLARE_RECORD(ItemMcpCall);

struct ItemFunctionCall {
  xstd::SharedString id;
  xstd::SharedString call_id;
  xstd::SharedString name;
  xstd::SharedString arguments;
  std::optional<xstd::SharedString> output;
  bool operator==(const ItemFunctionCall&) const = default;
};
XJSON_DECLARE_RECORD(ItemFunctionCall);

// An item as it opens: message, reasoning, MCP tool list, MCP call, function call.
struct OutputItemAdded : std::variant<ItemMessage, ItemReasoning, ItemMcpListTools, ItemMcpCall, ItemFunctionCall> {
  using variant::variant;
};
XJSON_DECLARE(OutputItemAdded);

// An item when complete: message, MCP tool list, MCP call, function call, reasoning.
struct OutputItemDone : std::variant<ItemMessage, ItemMcpListToolsDone, ItemMcpCall, ItemFunctionCall, ItemReasoning> {
  using variant::variant;
};
XJSON_DECLARE(OutputItemDone);

}  // namespace ai::provider::hugging_face::language_model::responses_api
