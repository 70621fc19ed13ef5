#pragma once
// The content blocks of an Anthropic reply. A streamed block opens with
// "content_block_start", whose `content_block` is a ContentBlock; the message
// of "message_start" holds its items as the message Content (message.h),
// which shares these records. Read only.
//
//   auto block = TRY(xjson::from_str<ContentBlock>(R"({"type":"text","text":"Hi"})"));
//   if (auto* text = std::get_if<TextBlock>(&block)) show(text->text);

#include <optional>
#include <string>
#include <variant>

#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "xjson/codec.h"
#include "xjson/value.h"

namespace ai::provider::anthropic::language_model::response {

// An answer text. Citations reach the stream only through citation deltas;
// a `citations` key beside the text is skipped.
struct TextBlock {
  std::string text;
  bool operator==(const TextBlock&) const = default;
};
XJSON_DECLARE_RECORD(TextBlock);

// The model's visible reasoning and the signature that vouches for it.
struct ThinkingBlock {
  std::string thinking;
  std::string signature;
  bool operator==(const ThinkingBlock&) const = default;
};
XJSON_DECLARE_RECORD(ThinkingBlock);

// Reasoning the provider withholds: opaque data.
struct RedactedThinkingBlock {
  std::string data;
  bool operator==(const RedactedThinkingBlock&) const = default;
};
XJSON_DECLARE_RECORD(RedactedThinkingBlock);

// The summary that replaces compacted context; optional while streaming.
struct CompactionBlock {
  std::optional<std::string> content;
  bool operator==(const CompactionBlock&) const = default;
};
XJSON_DECLARE_RECORD(CompactionBlock);

// A call of a client tool; `input` is the argument object as sent (a JSON
// null included), never parsed here.
struct ToolUseBlock {
  std::string id;
  std::string name;
  xjson::Value input;
  bool operator==(const ToolUseBlock&) const = default;
};
XJSON_DECLARE_RECORD(ToolUseBlock);

// A call of one of the provider's own tools; absent and null input are none.
struct ServerToolUseBlock {
  std::string id;
  ServerToolName name { ServerToolName::WebSearch };
  std::optional<xjson::Value> input;
  bool operator==(const ServerToolUseBlock&) const = default;
};
XJSON_DECLARE_RECORD(ServerToolUseBlock);

// A call of a tool on a remote tool server.
struct McpToolUseBlock {
  std::string id;
  std::string name;
  xjson::Value input;
  std::string server_name;
  bool operator==(const McpToolUseBlock&) const = default;
};
XJSON_DECLARE_RECORD(McpToolUseBlock);

// Tagged by "type": "text", "thinking", "redacted_thinking", "compaction",
// "tool_use", "server_tool_use", "mcp_tool_use". Any other kind fails.
struct ContentBlock : std::variant<TextBlock, ThinkingBlock, RedactedThinkingBlock, CompactionBlock, ToolUseBlock,
                                   ServerToolUseBlock, McpToolUseBlock> {
  using variant::variant;
};
XJSON_DECLARE(ContentBlock);

}  // namespace ai::provider::anthropic::language_model::response
