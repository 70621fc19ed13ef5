/*
 * Maps the output items of a Hugging Face response to and from their JSON form. An OutputItem is
 * chosen by its "type" text; a message or reasoning item then holds content entries that are
 * chosen by a "type" of their own.
 */
#include "ai/provider/hugging_face/language_model/responses_api/output_item.h"

#include "xjson/record.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// Members keep their C++ names as JSON keys, so renaming one here changes what is read. In the
// tagged types each entry gives only texts and no C++ type, so the entries must stay in the order
// of the variant's alternatives: "mcp_call" is fourth in OutputItem's list, and McpCallOutput is
// the fourth alternative.
XJSON_RECORD(Annotation, "Annotation",
             XJSON_FIELD(url),
             XJSON_FIELD(title))

XJSON_RECORD(OutputTextContent, "OutputTextContent",
             XJSON_FIELD(text),
             XJSON_FIELD(annotations))

XJSON_TAGGED(MessageContent, "MessageContent", "type",
             xjson::wraps("output_text", "OutputText"))

XJSON_RECORD(ReasoningTextContent, "ReasoningTextContent",
             XJSON_FIELD(text))

XJSON_TAGGED(ReasoningContent, "ReasoningContent", "type",
             xjson::wraps("reasoning_text", "ReasoningText"))

XJSON_RECORD(OutputMessage, "OutputMessage",
             XJSON_FIELD(id),
             XJSON_FIELD(role),
             XJSON_FIELD(status),
             XJSON_FIELD(content))

XJSON_RECORD(ReasoningOutput, "ReasoningOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(status),
             XJSON_FIELD(content))

XJSON_RECORD(FunctionCallOutput, "FunctionCallOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(call_id),
             XJSON_FIELD(name),
             XJSON_FIELD(arguments),
             XJSON_FIELD(output),
             XJSON_FIELD(status))

XJSON_RECORD(McpCallOutput, "McpCallOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(name),
             XJSON_FIELD(arguments),
             XJSON_FIELD(output),
             XJSON_FIELD(status))

XJSON_RECORD(McpListToolsOutput, "McpListToolsOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(server_label),
             XJSON_FIELD(tools),
             XJSON_FIELD(status))

XJSON_TAGGED(OutputItem, "OutputItem", "type",
             xjson::wraps("message", "Message"),
             xjson::wraps("reasoning", "Reasoning"),
             xjson::wraps("function_call", "FunctionCall"),
             xjson::wraps("mcp_call", "McpCall"),
             xjson::wraps("mcp_list_tools", "McpListTools"))

}  // namespace ai::provider::hugging_face::language_model::responses_api
