/*
 * Describes the chat-completions request to xjson: each record lists its members, and the tagged
 * and untagged unions say how a variant's alternative shows in the JSON. The same descriptions
 * give the diagnostic form, which differs from the body in places, since the debug modifiers
 * shorten, rename or hide members in log lines only. ChatModel is coded by hand because it is a
 * struct in memory but a bare string in the JSON. GenericRequest ties the pieces together, and
 * to_json_body writes it out.
 */
#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::chat_completions_api {

// In each pair the first string is the JSON spelling and the second the diagnostic name; the pairs
// stand in the order of the enumerators.
XJSON_ENUM(ChatReasoningEffort, { "minimal", "Minimal" }, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" })

// An image is sent as a data URL: cut in log lines.
XJSON_RECORD(ImageUrl, "ImageUrl", XJSON_FIELD(url).debug_with(xjson::debug_cut<96>), XJSON_FIELD(detail).skip_if_none())
XJSON_RECORD(TextInput, "Text", XJSON_FIELD(text))
XJSON_RECORD(ImageInput, "Image", XJSON_FIELD(image_url))
XJSON_TAGGED(Input, "Input", "type", xjson::fields("text", "Text"), xjson::fields("image_url", "Image"))
XJSON_UNTAGGED(ChatContent, "ChatContent", xjson::wraps("", "Text"), xjson::wraps("", "Parts"))

XJSON_RECORD(ToolCallFunction, "ToolCallFunction", XJSON_FIELD(name), XJSON_FIELD(arguments))
XJSON_RECORD(ToolCallRequest, "ToolCallRequest", XJSON_FIELD(type), XJSON_FIELD(id), XJSON_FIELD(function))

namespace {

// Request lines show a message's content as an optional text: Some("Hi");
// a part list shows its parts.
void debug_message_content(xjson::DebugWriter& d, const ChatContent& content) {
  // Some(...) is only a diagnostic form: content itself is not optional, and the JSON body has no
  // such wrapper.
  d.wrapped("Some", [&] {
    // ChatContent has just two alternatives, so once the text is ruled out std::get finds the part
    // list; with a third alternative it could throw.
    if (const auto* text = std::get_if<xstd::SharedString>(&content))
      d.text(text->view());
    else
      xjson::debug(d, std::get<std::vector<Input>>(content));
  });
}

}  // namespace

// The hidden tool_calls still go into the body; a logged assistant message therefore looks the
// same with and without them.
XJSON_RECORD(AssistantMessage, "Assistant", XJSON_FIELD(content).debug_with(debug_message_content),
             XJSON_FIELD(tool_calls).skip_if_none().debug_hide())
XJSON_RECORD(UserMessage, "User", XJSON_FIELD(content).debug_with(debug_message_content))
XJSON_RECORD(SystemMessage, "System", XJSON_FIELD(content).debug_with(debug_message_content))
XJSON_RECORD(DeveloperMessage, "Developer", XJSON_FIELD(content).debug_with(debug_message_content))
XJSON_RECORD(ToolMessage, "Tool", XJSON_FIELD(content).debug_with(debug_message_content), XJSON_FIELD(tool_call_id))
XJSON_TAGGED(Message, "Message", "role", xjson::fields("assistant", "Assistant"), xjson::fields("user", "User"),
             xjson::fields("system", "System"), xjson::fields("developer", "Developer"), xjson::fields("tool", "Tool"))

XJSON_RECORD(FunctionDefinition, "FunctionDefinition", XJSON_FIELD(name), XJSON_FIELD(description).skip_if_none(),
             XJSON_FIELD(parameters), XJSON_FIELD(strict).skip_if_none())
XJSON_RECORD(Tool, "Tool", XJSON_FIELD(type).debug_as("type_"), XJSON_FIELD(function))
XJSON_RECORD(FunctionChoice, "FunctionChoice", XJSON_FIELD(name))
XJSON_RECORD(ToolChoiceSpecific, "ToolChoiceSpecific", XJSON_FIELD(type).debug_as("type_"), XJSON_FIELD(function))
XJSON_UNTAGGED(ToolChoice, "ToolChoice", xjson::wraps("", "String"), xjson::wraps("", "Specific"))

XJSON_RECORD(JsonSchemaDefinition, "JsonSchemaDefinition", XJSON_FIELD(name), XJSON_FIELD(schema),
             XJSON_FIELD(description).skip_if_none(), XJSON_FIELD(strict).skip_if_none())
XJSON_RECORD(JsonSchemaFormat, "JsonSchema", XJSON_FIELD(json_schema))
XJSON_TAGGED(ResponseFormat, "ResponseFormat", "type", xjson::unit("text", "Text"),
             xjson::unit("json_object", "JsonObject"), xjson::fields("json_schema", "JsonSchema"))
XJSON_UNTAGGED(Stop, "Stop", xjson::wraps("", "Single"), xjson::wraps("", "Multiple"))
XJSON_RECORD(StreamOptions, "StreamOptions", XJSON_FIELD(include_usage).skip_if_none())

XJSON_SCAN_THROUGH_TREE(ChatModel)

bool xjson_read(const xjson::Value& value, ChatModel& out, xjson::Cx& cx) {
  // Only a JSON string reads as a model; a number, null or object is reported as an invalid type.
  if (!value.is_string()) return cx.invalid_type(value, "a string");
  // The JSON carries the id alone, so entry_name stays empty after reading. The result still
  // equals the model that was written, as operator== compares only the id.
  out = ChatModel(xstd::SharedString(std::string(value.as_string())));
  return true;
}

// The entry name is left out here: it must not reach the provider.
void xjson_write(xjson::Writer& writer, const ChatModel& value) { writer.string(value.id.view()); }

void xjson_debug(xjson::DebugWriter& writer, const ChatModel& value) {
  // A model with id "deepseek-chat" and entry name DeepSeekChat shows as DeepSeekChat, without
  // quotes. The entry name is a view that the model does not own, so its text must outlive the
  // model.
  if (value.entry_name.empty())
    writer.text(value.id.view());
  else
    writer.raw(value.entry_name);
}

// The order of the fields is the order in the body. model, messages and stream have no
// skip_if_none and are written in any case, so a request that does not stream says "stream":false.
XJSON_RECORD(GenericRequest, "GenericRequest", XJSON_FIELD(model), XJSON_FIELD(messages),
             XJSON_FIELD(reasoning_effort).skip_if_none(), XJSON_FIELD(stream),
             XJSON_FIELD(max_completion_tokens).skip_if_none(), XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(presence_penalty).skip_if_none(), XJSON_FIELD(frequency_penalty).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none(), XJSON_FIELD(tools).skip_if_none(),
             XJSON_FIELD(tool_choice).skip_if_none(), XJSON_FIELD(parallel_tool_calls).skip_if_none(),
             XJSON_FIELD(response_format).skip_if_none(), XJSON_FIELD(stop).skip_if_none(),
             XJSON_FIELD(seed).skip_if_none(), XJSON_FIELD(logprobs).skip_if_none(),
             XJSON_FIELD(top_logprobs).skip_if_none(), XJSON_FIELD(stream_options).skip_if_none())

std::string to_json_body(const GenericRequest& request) { return json_body(request); }

}  // namespace ai::provider::open_ai::language_model::chat_completions_api
