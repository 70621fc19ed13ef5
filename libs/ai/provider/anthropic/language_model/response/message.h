#pragma once
// The message object of "message_start": the reply as it begins, with its
// content items and token counts so far. Read only.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/anthropic/language_model/response/content_block.h"
#include "ai/provider/anthropic/language_model/response/usage.h"
#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "xjson/codec.h"

namespace ai::provider::anthropic::language_model::response {

// A compaction item of a whole message: unlike the streamed block, its
// content is required.
struct CompactionContent {
  std::string content;
  bool operator==(const CompactionContent&) const = default;
};
XJSON_DECLARE_RECORD(CompactionContent);

// One content item of a message: the tags and fields of ContentBlock.
struct Content : std::variant<TextBlock, ThinkingBlock, RedactedThinkingBlock, CompactionContent, ToolUseBlock,
                              ServerToolUseBlock, McpToolUseBlock> {
  using variant::variant;
};
XJSON_DECLARE(Content);

struct Message {
  std::optional<std::string> id;
  // Always "message"; any other value fails the read.
  MessageType type { MessageType::Message };
  std::optional<MessageRole> role;
  std::optional<std::string> model;
  std::vector<Content> content;
  std::optional<Usage> usage;
  std::optional<StopReason> stop_reason;
  std::optional<std::string> stop_sequence;
  bool operator==(const Message&) const = default;
};
XJSON_DECLARE_RECORD(Message);

}  // namespace ai::provider::anthropic::language_model::response
