/*
 * Describes how the JSON of opened and finished output items maps to their structs. Each of the
 * two variants has a tagged table that picks the record by "type". The rows follow the order of
 * the alternatives in their own variant: reasoning is second in the added table and last in the
 * done table. Neither table has a catch-all row, so an item kind is known only where it is listed.
 */
#include "ai/provider/hugging_face/language_model/responses_api/stream_items.h"

#include "xjson/record.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// Record names leave out the Item prefix. Both tool-list records are called McpListTools, which
// does not clash because each table uses only one of them.
XJSON_RECORD(ItemMessage, "Message",
             XJSON_FIELD(id),
             XJSON_FIELD(role),
             XJSON_FIELD(status))

XJSON_RECORD(ItemReasoning, "Reasoning",
             XJSON_FIELD(id),
             XJSON_FIELD(status))

XJSON_RECORD(ItemMcpListTools, "McpListTools",
             XJSON_FIELD(id),
             XJSON_FIELD(server_label))

XJSON_RECORD(ItemMcpListToolsDone, "McpListTools",
             XJSON_FIELD(id),
             XJSON_FIELD(server_label),
             XJSON_FIELD(tools))

XJSON_RECORD(ItemMcpCall, "McpCall",
             XJSON_FIELD(id),
             XJSON_FIELD(server_label),
             XJSON_FIELD(name),
             XJSON_FIELD(arguments),
             XJSON_FIELD(output))

XJSON_RECORD(ItemFunctionCall, "FunctionCall",
             XJSON_FIELD(id),
             XJSON_FIELD(call_id),
             XJSON_FIELD(name),
             XJSON_FIELD(arguments),
             XJSON_FIELD(output))

XJSON_TAGGED(OutputItemAdded, "OutputItemAdded", "type",
             xjson::fields("message", "Message"),
             xjson::fields("reasoning", "Reasoning"),
             xjson::fields("mcp_list_tools", "McpListTools"),
             xjson::fields("mcp_call", "McpCall"),
             xjson::fields("function_call", "FunctionCall"))

XJSON_TAGGED(OutputItemDone, "OutputItemDone", "type",
             xjson::fields("message", "Message"),
             xjson::fields("mcp_list_tools", "McpListTools"),
             xjson::fields("mcp_call", "McpCall"),
             xjson::fields("function_call", "FunctionCall"),
             xjson::fields("reasoning", "Reasoning"))

}  // namespace ai::provider::hugging_face::language_model::responses_api
