/*
 * Pairs the strings that the provider sends with the enumerators that the response records hold,
 * so "max_tokens" becomes MaxTokens in a StopReason field. A string missing from its table has no
 * enumerator to stand for it.
 */
#include "ai/provider/anthropic/language_model/response/wire_enums.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

// The tables are separate even where words recur: "compaction" is both a stop reason and a usage
// iteration kind, and "message" both a message type and an iteration kind.
XJSON_ENUM(StopReason, { "end_turn", "EndTurn" }, { "stop_sequence", "StopSequence" }, { "tool_use", "ToolUse" },
           { "max_tokens", "MaxTokens" }, { "pause_turn", "PauseTurn" }, { "refusal", "Refusal" },
           { "compaction", "Compaction" }, { "model_context_window_exceeded", "ModelContextWindowExceeded" })
XJSON_ENUM(MessageRole, { "assistant", "Assistant" }, { "user", "User" })
XJSON_ENUM(MessageType, { "message", "Message" })
XJSON_ENUM(UsageIterationKind, { "compaction", "Compaction" }, { "message", "Message" })
XJSON_ENUM(ContainerSkillKind, { "anthropic", "Anthropic" }, { "custom", "Custom" })
XJSON_ENUM(ServerToolName, { "web_fetch", "WebFetch" }, { "web_search", "WebSearch" },
           { "code_execution", "CodeExecution" }, { "bash_code_execution", "BashCodeExecution" },
           { "text_editor_code_execution", "TextEditorCodeExecution" },
           { "tool_search_tool_regex", "ToolSearchToolRegex" }, { "tool_search_tool_bm25", "ToolSearchToolBm25" })

}  // namespace ai::provider::anthropic::language_model::response
