/*
 * Turns a Request into its JSON body and holds the codecs of the parts that need their own
 * handling. serialize_request runs the record description of Request, which leads on to the codecs
 * of the model, the include list and the input. Elements of the input list are read, written and
 * printed by hand, because their alternatives overlap on the wire: an InputMessage and an
 * AssistantInput both go out with type "message". Reading therefore looks at the "type" member
 * first and at the kind of the parsed item second.
 */
#include "ai/provider/open_ai/language_model/responses_api/request.h"

#include "ai/provider/catalog_codec.h"
#include "xjson/record.h"

namespace ai::provider::open_ai {

AI_CATALOG_CODEC(OpenAIModel)

}  // namespace ai::provider::open_ai

namespace ai::provider::open_ai::language_model::responses_api {

// Each row pairs a wire string with its enumerator's name, in the order of the enum:
// Include::ReasoningEncryptedContent goes out as "reasoning.encrypted_content". Keep both lists in
// step when adding one.
XJSON_ENUM(Include,
           { "file_search_call.results", "FileSearchCallResults" },
           { "web_search_call.results", "WebSearchCallResults" },
           { "web_search_call.action.sources", "WebSearchCallActionSources" },
           { "message.input_image.image_url", "MessageInputImageURL" },
           { "computer_call_output.output.image_url", "ComputerCallOutputOutputImageURL" },
           { "code_interpreter_call.outputs", "CodeInterpreterCallOutputs" },
           { "reasoning.encrypted_content", "ReasoningEncryptedContent" },
           { "message.output_text.logprobs", "MessageOutputTextLogprobs" })

XJSON_RECORD(ItemReference, "ItemReference",
             XJSON_FIELD(id))

namespace {

// Null stands for both a value that is no object and an object without "type", so the caller needs
// one check.
const xjson::Value* type_member(const xjson::Value& value) {
  if (!value.is_object()) return nullptr;
  return value.find("type");
}

}  // namespace

XJSON_SCAN_THROUGH_TREE(InputListItem)

bool xjson_read(const xjson::Value& value, InputListItem& out, xjson::Cx& cx) {
  const xjson::Value* type = type_member(value);
  // A missing or non-string type is not refused here; such a value falls through to the InputItem
  // codec, which decides.
  if (type && type->is_string() && type->as_string() == "item_reference") {
    xjson::Cx::Buffered buffered(cx);
    ItemReference reference;
    // Once the tag has matched, a reference that cannot be read fails at once and is not tried as
    // an InputItem. out is assigned after a successful read, so a failure leaves it as it was.
    if (!xjson_read_fields(value, reference, cx, "type")) return false;
    out = std::move(reference);
    return true;
  }
  InputItem item;
  if (!xjson::read(value, item, cx)) return false;
  // InputItem can hold an InputMessage too. Lifting it into the list element's own alternative
  // gives a message that was read one fixed place; left inside the InputItem, it would compare
  // unequal to a directly built one, since variants with different indexes differ.
  if (auto* message = std::get_if<InputMessage>(&item))
    out = std::move(*message);
  else
    out = std::move(item);
  return true;
}

void xjson_write(xjson::Writer& writer, const InputListItem& value) {
  if (const auto* message = std::get_if<InputMessage>(&value)) {
    writer.begin_object();
    writer.key("type");
    writer.string("message");
    // The tag is already written by hand to put it first; its name goes along with the remaining
    // fields.
    xjson_write_fields(writer, *message, "type");
    writer.end_object();
  } else if (const auto* reference = std::get_if<ItemReference>(&value)) {
    writer.begin_object();
    writer.key("type");
    writer.string("item_reference");
    xjson_write_fields(writer, *reference, "type");
    writer.end_object();
  } else if (const auto* reply = std::get_if<AssistantInput>(&value)) {
    // AssistantInput stores nothing but its text, so type and role are constants written here.
    writer.begin_object();
    writer.key("type");
    writer.string("message");
    writer.key("role");
    writer.string("assistant");
    writer.key("content");
    xjson::write(writer, reply->content);
    writer.end_object();
  } else {
    // The three other alternatives are handled above, so std::get finds an InputItem. A new
    // alternative needs its own branch, or this call throws std::bad_variant_access.
    xjson::write(writer, std::get<InputItem>(value));
  }
}

void xjson_debug(xjson::DebugWriter& writer, const InputListItem& value) {
  if (const auto* message = std::get_if<InputMessage>(&value)) {
    writer.raw("Message(");
    xjson::debug(writer, *message);
  } else if (const auto* reference = std::get_if<ItemReference>(&value)) {
    // This form is complete in itself, hence the return: the closing bracket at the end belongs to
    // the "Message(" and "Item(" branches.
    xjson_debug_named(writer, *reference, "ItemRef");  // a variant with the one field id
    return;
  } else if (const auto* reply = std::get_if<AssistantInput>(&value)) {
    writer.raw("Message(");
    writer.begin_record("AssistantInput");
    writer.field("content");
    xjson::debug(writer, reply->content);
    writer.end_record();
  } else {
    writer.raw("Item(");
    xjson::debug(writer, std::get<InputItem>(value));
  }
  writer.raw(")");
}

// No tag tells the two forms apart, so the JSON shape has to: a string is the text, an array is
// the list.
XJSON_UNTAGGED(Input, "Input",
               xjson::wraps("", "Text"),
               xjson::wraps("", "List"))

XJSON_RECORD(Request, "Request",
             XJSON_FIELD(model),
             XJSON_FIELD(input),
             XJSON_FIELD(include).skip_if_none(),
             XJSON_FIELD(instructions).skip_if_none(),
             XJSON_FIELD(max_output_tokens).skip_if_none(),
             XJSON_FIELD(metadata).skip_if_none(),
             XJSON_FIELD(parallel_tool_calls).skip_if_none(),
             XJSON_FIELD(previous_response_id).skip_if_none(),
             XJSON_FIELD(reasoning).skip_if_none(),
             XJSON_FIELD(service_tier).skip_if_none(),
             XJSON_FIELD(store).skip_if_none(),
             XJSON_FIELD(stream).skip_if_none(),
             XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(text).skip_if_none(),
             XJSON_FIELD(tool_choice).skip_if_none(),
             XJSON_FIELD(tools).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none(),
             XJSON_FIELD(truncation).skip_if_none(),
             XJSON_FIELD(user).skip_if_none(),
             XJSON_FIELD(background).skip_if_none(),
             XJSON_FIELD(max_tool_calls).skip_if_none(),
             XJSON_FIELD(top_logprobs).skip_if_none())

std::string serialize_request(const Request& request) {
  std::string body;
  // Just a starting capacity; a longer body makes the string grow.
  body.reserve(128);
  xjson::Writer writer(body);
  xjson::write(writer, request);
  return body;
}

}  // namespace ai::provider::open_ai::language_model::responses_api
