/*
 * Describes the opening message of a reply to the JSON reader. The items of its content list reuse
 * the records of ContentBlock, except for compaction, whose text cannot be none here.
 */
#include "ai/provider/anthropic/language_model/response/message.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

// Bears the same record name as CompactionBlock, so the two unions' tag tables read alike.
XJSON_RECORD(CompactionContent, "Compaction", XJSON_FIELD(content))

XJSON_TAGGED(Content, "Content", "type", xjson::fields("text", "Text"), xjson::fields("thinking", "Thinking"),
             xjson::fields("redacted_thinking", "RedactedThinking"), xjson::fields("compaction", "Compaction"),
             xjson::fields("tool_use", "ToolUse"), xjson::fields("server_tool_use", "ServerToolUse"),
             xjson::fields("mcp_tool_use", "McpToolUse"))

XJSON_RECORD(Message, "Message", XJSON_FIELD(id), XJSON_FIELD(type), XJSON_FIELD(role), XJSON_FIELD(model),
             XJSON_FIELD(content), XJSON_FIELD(usage), XJSON_FIELD(stop_reason), XJSON_FIELD(stop_sequence))

}  // namespace ai::provider::anthropic::language_model::response
