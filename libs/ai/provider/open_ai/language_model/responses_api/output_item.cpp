/*
 * Gives the output items of a Responses API reply their JSON form and defines the members of the
 * variant that holds them. Each record description sets the member names, their order and, per
 * optional member, whether an empty one is dropped (skip_if_none) or kept as null. The tagged
 * codec at the end uses the "type" member to choose the record, which is why the records described
 * here have no type member of their own.
 */
#include "ai/provider/open_ai/language_model/responses_api/output_item.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

XJSON_RECORD(OutputMessage, "OutputMessage",
             XJSON_FIELD(content),
             XJSON_FIELD(id),
             XJSON_FIELD(role),
             XJSON_FIELD(status),
             XJSON_FIELD(phase).skip_if_none())

XJSON_RECORD(CustomToolCall, "CustomToolCall",
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(call_id),
             XJSON_FIELD(input),
             XJSON_FIELD(name))

XJSON_RECORD(McpApprovalRequest, "McpApprovalRequest",
             XJSON_FIELD(id),
             XJSON_FIELD(arguments),
             XJSON_FIELD(name),
             XJSON_FIELD(server_label),
             XJSON_FIELD(approval_request_id))

XJSON_RECORD(McpToolDef, "McpToolDef",
             XJSON_FIELD(input_schema),
             XJSON_FIELD(name),
             XJSON_FIELD(annotations),
             XJSON_FIELD(description))

XJSON_RECORD(McpListTools, "McpListTools",
             XJSON_FIELD(id),
             XJSON_FIELD(server_label),
             XJSON_FIELD(tools),
             XJSON_FIELD(error))

XJSON_RECORD(McpCall, "McpCall",
             XJSON_FIELD(id),
             XJSON_FIELD(arguments),
             XJSON_FIELD(name),
             XJSON_FIELD(server_label),
             XJSON_FIELD(status).skip_if_none(),
             XJSON_FIELD(approval_request_id).skip_if_none(),
             XJSON_FIELD(error).skip_if_none(),
             XJSON_FIELD(output).skip_if_none())

XJSON_RECORD(ApplyPatchCallOutput, "ApplyPatchCallOutput",
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(call_id),
             XJSON_FIELD(status),
             XJSON_FIELD(output).skip_if_none())

OutputItem::OutputItem() = default;
// Defaulted here, while the header just declares them, so the copy, move and destroy code of the
// seventeen-way variant is generated in this one source file.
OutputItem::OutputItem(const OutputItem&) = default;
// With noexcept, a growing std::vector<OutputItem>, such as Response::output, moves its elements
// instead of copying them.
OutputItem::OutputItem(OutputItem&&) noexcept = default;
OutputItem& OutputItem::operator=(const OutputItem&) = default;
OutputItem& OutputItem::operator=(OutputItem&&) noexcept = default;
OutputItem::~OutputItem() = default;
bool operator==(const OutputItem& a, const OutputItem& b) {
  // The casts select std::variant's own comparison, which asks for the same alternative and equal
  // contents. A plain a == b would choose this operator again and recurse without end.
  return static_cast<const OutputItem::variant&>(a) == static_cast<const OutputItem::variant&>(b);
}

// Tags and variant alternatives go together by position: "mcp_call" is thirteenth here and McpCall
// is thirteenth in the header. A new item has to be inserted at the same place in both lists.
XJSON_TAGGED(OutputItem, "OutputItem", "type",
             xjson::wraps("message", "Message"),
             xjson::wraps("file_search_call", "FileSearchCall"),
             xjson::wraps("function_call", "FunctionCall"),
             xjson::wraps("web_search_call", "WebSearchCall"),
             xjson::wraps("computer_call", "ComputerCall"),
             xjson::wraps("image_generation_call", "ImageGenerationCall"),
             xjson::wraps("reasoning", "Reasoning"),
             xjson::wraps("code_interpreter_call", "CodeInterpreterCall"),
             xjson::wraps("local_shell_call", "LocalShellCall"),
             xjson::wraps("shell_call", "ShellCall"),
             xjson::wraps("shell_call_output", "ShellCallOutput"),
             xjson::wraps("apply_patch_call", "ApplyPatchCall"),
             xjson::wraps("mcp_call", "McpCall"),
             xjson::wraps("mcp_list_tools", "McpListTools"),
             xjson::wraps("custom_tool_call", "CustomToolCall"),
             xjson::wraps("apply_patch_call_output", "ApplyPatchCallOutput"),
             xjson::wraps("mcp_approval_request", "McpApprovalRequest"))

}  // namespace ai::provider::open_ai::language_model::responses_api
