/*
 * Defines how the OpenRouter chat body is written as JSON and how it prints in debug output. The
 * skip and tag settings shape the JSON, while debug_hide, debug_as and debug_with change the debug
 * text alone. Small records come first and Request gathers them at the end; to_json_body then
 * hands it to the writer shared with the chat-completions API.
 */
#include "ai/provider/open_router/request.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"
#include "xjson/record.h"

namespace ai::provider::open_router {

// An inline image can be a very long data URL, so debug output cuts it while the JSON carries it
// whole. The rows of a tagged or untagged variant follow the order of its alternatives in the
// header, so keep the two in step.
XJSON_RECORD(TextPart, "Text", XJSON_FIELD(text))
XJSON_RECORD(ImagePart, "Image", XJSON_FIELD(image_url).debug_with(xjson::debug_cut<96>))
XJSON_TAGGED(Part, "Part", "type", xjson::fields("text", "Text"), xjson::fields("image_url", "Image"))
XJSON_UNTAGGED(MessageContent, "MessageContent", xjson::wraps("", "Plain"), xjson::wraps("", "Multipart"))

XJSON_ENUM(FunctionType, { "function", "Function" })
XJSON_RECORD(FunctionContent, "FunctionContent", XJSON_FIELD(name), XJSON_FIELD(arguments))
namespace {

// A tool call shows its function as the one content variant it can hold:
// content: Function { function: FunctionContent { .. } }.
void debug_call_content(xjson::DebugWriter& d, const FunctionContent& function) {
  d.begin_record("Function");
  d.field("function");
  xjson::debug(d, function);
  d.end_record();
}

}  // namespace

// In JSON the call keeps its "type" and "function" members; in debug output the type is hidden and
// the function appears under the name "content".
XJSON_RECORD(ToolCall, "ToolCall", XJSON_FIELD(id), XJSON_FIELD(type).debug_hide(),
             XJSON_FIELD(function).debug_as("content").debug_with(debug_call_content))

XJSON_RECORD(AssistantMessage, "Assistant", XJSON_FIELD(content), XJSON_FIELD(tool_calls).skip_if_empty())
XJSON_RECORD(UserMessage, "User", XJSON_FIELD(content))
XJSON_RECORD(SystemMessage, "System", XJSON_FIELD(content))
XJSON_RECORD(ToolMessage, "Tool", XJSON_FIELD(content), XJSON_FIELD(tool_call_id))
XJSON_TAGGED(Message, "Message", "role", xjson::fields("assistant", "Assistant"), xjson::fields("user", "User"),
             xjson::fields("system", "System"), xjson::fields("tool", "Tool"))

XJSON_RECORD(Function, "Function", XJSON_FIELD(name), XJSON_FIELD(description), XJSON_FIELD(parameters))
// A tool shows as its one variant: Function { function: Function { .. } }.
XJSON_RECORD(Tool, "Function", XJSON_FIELD(type).debug_hide(), XJSON_FIELD(function))
XJSON_ENUM(ToolChoiceMode, { "auto", "Auto" }, { "required", "Required" }, { "none", "None" })
XJSON_UNTAGGED(ToolChoice, "ToolChoice", xjson::wraps("", "Mode"), xjson::wraps("", "Function"))

XJSON_RECORD(Reasoning, "Reasoning", XJSON_FIELD(effort).skip_if_none(), XJSON_FIELD(max_tokens).skip_if_none(),
             XJSON_FIELD(exclude).skip_if_none(), XJSON_FIELD(enabled).skip_if_none())
XJSON_RECORD(Usage, "Usage", XJSON_FIELD(include))

namespace {

// The modes show alone (Auto), a named tool as Other(Function { .. }).
void debug_tool_choice(xjson::DebugWriter& d, const std::optional<ToolChoice>& choice) {
  // debug_with hands over the whole optional, so the absent case is printed here. Unset gives
  // None, while the mode None gives Some(None), which keeps the two apart.
  if (!choice) {
    d.raw("None");
    return;
  }
  d.wrapped("Some", [&] {
    // ToolChoice has just two alternatives, so when this is not a mode the std::get<Tool> below
    // cannot throw.
    if (const auto* mode = std::get_if<ToolChoiceMode>(&*choice))
      xjson::debug(d, *mode);
    else
      d.wrapped("Other", [&] { xjson::debug(d, std::get<Tool>(*choice)); });
  });
}

// Stop sequences and tools are lists, left unwritten when empty: an unset
// one shows as the empty list.
template <class T>
void debug_list(xjson::DebugWriter& d, const std::optional<std::vector<T>>& list) {
  // Absent and empty lists both print as [], so debug output does not tell them apart.
  if (list)
    xjson::debug(d, *list);
  else
    d.raw("[]");
}

}  // namespace

// The field order here is the order in the JSON. Members without a skip rule are written even at
// their defaults, so "stream", "temperature" and "usage" are present in each body. With max_tokens
// set to 256, "max_tokens":256 appears between "stream" and "temperature"; unset, it is left out.
XJSON_RECORD(Request, "Request", XJSON_FIELD(model), XJSON_FIELD(messages), XJSON_FIELD(stream),
             XJSON_FIELD(max_tokens).skip_if_none(), XJSON_FIELD(stop).skip_if_none().debug_with(debug_list),
             XJSON_FIELD(temperature), XJSON_FIELD(tool_choice).skip_if_none().debug_with(debug_tool_choice),
             XJSON_FIELD(parallel_tool_calls).skip_if_none(), XJSON_FIELD(tools).skip_if_empty().debug_with(debug_list),
             XJSON_FIELD(reasoning).skip_if_none(), XJSON_FIELD(usage))

std::string to_json_body(const Request& request) { return open_ai::language_model::chat_completions_api::json_body(request); }

}  // namespace ai::provider::open_router
