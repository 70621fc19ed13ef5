/*
 * Binds the block structs of a reply to their JSON keys and joins them into one union, where the
 * value of "type" picks the record that takes the other keys. The entries of the tag table stand
 * in the order of the variant's alternatives and name no C++ type, so a new block needs the same
 * place in both lists.
 */
#include "ai/provider/anthropic/language_model/response/content_block.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

// The quoted record name drops the "Block" of the struct, and the tag table repeats it.
XJSON_RECORD(TextBlock, "Text", XJSON_FIELD(text))
XJSON_RECORD(ThinkingBlock, "Thinking", XJSON_FIELD(thinking), XJSON_FIELD(signature).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(RedactedThinkingBlock, "RedactedThinking", XJSON_FIELD(data).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(CompactionBlock, "Compaction", XJSON_FIELD(content))
XJSON_RECORD(ToolUseBlock, "ToolUse", XJSON_FIELD(id), XJSON_FIELD(name), XJSON_FIELD(input))
XJSON_RECORD(ServerToolUseBlock, "ServerToolUse", XJSON_FIELD(id), XJSON_FIELD(name), XJSON_FIELD(input))
XJSON_RECORD(McpToolUseBlock, "McpToolUse", XJSON_FIELD(id), XJSON_FIELD(name), XJSON_FIELD(input),
             XJSON_FIELD(server_name))

XJSON_TAGGED(ContentBlock, "ContentBlock", "type", xjson::fields("text", "Text"), xjson::fields("thinking", "Thinking"),
             xjson::fields("redacted_thinking", "RedactedThinking"), xjson::fields("compaction", "Compaction"),
             xjson::fields("tool_use", "ToolUse"), xjson::fields("server_tool_use", "ServerToolUse"),
             xjson::fields("mcp_tool_use", "McpToolUse"))

}  // namespace ai::provider::anthropic::language_model::response
