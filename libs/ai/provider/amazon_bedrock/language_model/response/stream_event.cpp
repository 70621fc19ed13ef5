/*
 * Describes to the JSON codec how the event structs look on the wire, and offers the one call that
 * decodes a line. Each record description names its struct's members, with rename giving the
 * camel-case key wherever it differs from the C++ name. The descriptions nest as the data does:
 * StreamEvent leads to ContentBlockDelta, then to ContentDelta, ToolUseDelta or ReasoningDelta, so
 * a single parse of the outermost type fills the whole tree. Since unknown members are skipped, a
 * misspelt key on an optional member would read as none instead of failing the line.
 */
#include "ai/provider/amazon_bedrock/language_model/response/stream_event.h"

#include "xjson/record.h"

namespace ai::provider::amazon_bedrock::language_model::response {

// In each pair the first text is the wire spelling and the second the enumerator, so "tool_use"
// reads as StopReason::ToolUse. A new value needs both an enumerator in the header and a pair
// here.
XJSON_ENUM(Role, { "user", "User" }, { "assistant", "Assistant" })
XJSON_ENUM(StopReason, { "end_turn", "EndTurn" }, { "stop_sequence", "StopSequence" }, { "max_tokens", "MaxTokens" },
           { "tool_use", "ToolUse" }, { "content_filtered", "ContentFiltered" },
           { "guardrail_intervened", "GuardrailIntervened" })

// Optional members are defaulted so that the array form may leave them off
// its end; absent and null both still read as none.
XJSON_RECORD(ToolUseStart, "ToolUseStart", XJSON_FIELD(tool_use_id).rename("toolUseId"), XJSON_FIELD(name))
XJSON_RECORD(ContentBlockStartPayload, "ContentBlockStartPayload", XJSON_FIELD(tool_use).rename("toolUse").defaulted())
XJSON_RECORD(ContentBlockStart, "ContentBlockStart", XJSON_FIELD(content_block_index).rename("contentBlockIndex"),
             XJSON_FIELD(start).defaulted())
XJSON_RECORD(ToolUseDelta, "ToolUseDelta", XJSON_FIELD(input).defaulted())
XJSON_RECORD(ReasoningDelta, "ReasoningDelta", XJSON_FIELD(text).defaulted(), XJSON_FIELD(signature).defaulted(),
             XJSON_FIELD(data).defaulted())
XJSON_RECORD(ContentDelta, "ContentDelta", XJSON_FIELD(text).defaulted(), XJSON_FIELD(tool_use).rename("toolUse").defaulted(),
             XJSON_FIELD(reasoning_content).rename("reasoningContent").defaulted())
XJSON_RECORD(ContentBlockDelta, "ContentBlockDelta", XJSON_FIELD(content_block_index).rename("contentBlockIndex"),
             XJSON_FIELD(delta).defaulted())
XJSON_RECORD(ContentBlockStop, "ContentBlockStop", XJSON_FIELD(content_block_index).rename("contentBlockIndex"))
XJSON_RECORD(MessageStart, "MessageStart", XJSON_FIELD(role).defaulted())
XJSON_RECORD(MessageStop, "MessageStop", XJSON_FIELD(stop_reason).rename("stopReason").defaulted())
XJSON_RECORD(StreamUsage, "StreamUsage", XJSON_FIELD(input_tokens).rename("inputTokens").defaulted(),
             XJSON_FIELD(output_tokens).rename("outputTokens").defaulted())
XJSON_RECORD(StreamMetadata, "StreamMetadata", XJSON_FIELD(usage).defaulted())
XJSON_RECORD(StreamError, "StreamError", XJSON_FIELD(message).defaulted())
XJSON_RECORD(StreamEvent, "StreamEvent", XJSON_FIELD(content_block_start).rename("contentBlockStart"),
             XJSON_FIELD(content_block_delta).rename("contentBlockDelta"),
             XJSON_FIELD(content_block_stop).rename("contentBlockStop"),
             XJSON_FIELD(message_start).rename("messageStart"), XJSON_FIELD(message_stop).rename("messageStop"),
             XJSON_FIELD(metadata), XJSON_FIELD(internal_server_exception).rename("internalServerException"),
             XJSON_FIELD(model_stream_error_exception).rename("modelStreamErrorException"),
             XJSON_FIELD(throttling_exception).rename("throttlingException"),
             XJSON_FIELD(validation_exception).rename("validationException"))

xstd::Result<StreamEvent> deserialize_bedrock_stream_event(std::string_view text) {
  // The text only has to live until this returns, because the structs own their strings. For
  // {"messageStop":{"stopReason":"end_turn"}} the result has message_stop set to EndTurn and the
  // other nine members none.
  return xjson::from_str<StreamEvent>(text);
}

}  // namespace ai::provider::amazon_bedrock::language_model::response
