/*
 * Maps the end-of-message facts to JSON, nested from MessageDelta down to the single skill or
 * context edit. An edit is a union chosen by "type", while the "type" of a skill is plain data.
 */
#include "ai/provider/anthropic/language_model/response/message_delta.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

// Compact has no fields, hence no record here and a `unit` entry in the tag table.
XJSON_RECORD(ContainerSkill, "ContainerSkill", XJSON_FIELD(type), XJSON_FIELD(skill_id), XJSON_FIELD(version))
XJSON_RECORD(Container, "Container", XJSON_FIELD(expires_at), XJSON_FIELD(id), XJSON_FIELD(skills))
XJSON_RECORD(ClearToolUses, "ClearToolUses", XJSON_FIELD(cleared_tool_uses), XJSON_FIELD(cleared_input_tokens))
XJSON_RECORD(ClearThinking, "ClearThinking", XJSON_FIELD(cleared_thinking_turns), XJSON_FIELD(cleared_input_tokens))
XJSON_TAGGED(ResponseContextManagementEdit, "ResponseContextManagementEdit", "type",
             xjson::fields("clear_tool_uses_20250919", "ClearToolUses"),
             xjson::fields("clear_thinking_20251015", "ClearThinking"), xjson::unit("compact_20260112", "Compact"))
XJSON_RECORD(ResponseContextManagement, "ResponseContextManagement", XJSON_FIELD(applied_edits))
XJSON_RECORD(MessageDelta, "MessageDelta", XJSON_FIELD(stop_reason), XJSON_FIELD(stop_sequence),
             XJSON_FIELD(container), XJSON_FIELD(context_management))

}  // namespace ai::provider::anthropic::language_model::response
