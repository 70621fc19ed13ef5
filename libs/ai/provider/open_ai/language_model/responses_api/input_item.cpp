/*
 * Turns conversation messages into input messages and maps input items onto JSON. input_message
 * walks the content and builds typed parts; the caller wraps the result in an InputItem, whose tag
 * list then picks the "type" string by variant position. Records differ in how they treat absent
 * members: some drop them, while others, such as the ids and statuses of tool outputs, are written
 * as null. A tool output value has no tag of its own, so text or a list of parts stands directly
 * under "output".
 */
#include "ai/provider/open_ai/language_model/responses_api/input_item.h"

#include <string>

#include "ai/provider/util.h"
#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The pairs name no enumerator, so they follow the order of the enum: high comes before medium in
// both. Sorting just one of them would send the wrong detail.
XJSON_ENUM(ImageDetail, { "auto", "Auto" }, { "low", "Low" }, { "high", "High" }, { "medium", "Medium" })
XJSON_ENUM(ComputerOutputKind, { "computer_screenshot", "ComputerScreenshot" })

XJSON_RECORD(InputText, "InputText",
             XJSON_FIELD(text))

XJSON_RECORD(InputImage, "InputImage",
             XJSON_FIELD(detail),
             XJSON_FIELD(file_id).skip_if_none(),
             XJSON_FIELD(image_url).skip_if_none())

XJSON_RECORD(InputFile, "InputFile",
             XJSON_FIELD(file_data).skip_if_none(),
             XJSON_FIELD(file_id).skip_if_none(),
             XJSON_FIELD(file_url).skip_if_none(),
             XJSON_FIELD(filename).skip_if_none())

XJSON_TAGGED(InputContent, "InputContent", "type",
             xjson::fields("input_text", "InputText"),
             xjson::wraps("input_image", "InputImage"),
             xjson::wraps("input_file", "InputFile"))

XJSON_RECORD(InputMessage, "InputMessage",
             XJSON_FIELD(role),
             XJSON_FIELD(content),
             XJSON_FIELD(status),
             XJSON_FIELD(phase).skip_if_none())

// Shown as its one variant: ComputerScreenshot { file_id: .., image_url: .. }.
XJSON_RECORD(ComputerOutput, "ComputerScreenshot",
             XJSON_FIELD(type).debug_hide(),
             XJSON_FIELD(file_id),
             XJSON_FIELD(image_url))

XJSON_RECORD(ComputerCallOutput, "ComputerCallOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(status),
             XJSON_FIELD(call_id),
             XJSON_FIELD(output),
             XJSON_FIELD(acknowledged_safety_checks))

XJSON_RECORD(FunctionCallOutputImage, "InputImage",
             XJSON_FIELD(detail).skip_if_none(),
             XJSON_FIELD(file_id).skip_if_none(),
             XJSON_FIELD(image_url).skip_if_none())

XJSON_TAGGED(FunctionCallOutputPart, "FunctionCallOutputPart", "type",
             xjson::fields("input_text", "InputText"),
             xjson::fields("input_image", "InputImage"),
             xjson::fields("input_file", "InputFile"))

XJSON_UNTAGGED(FunctionCallOutputValue, "FunctionCallOutputValue",
               xjson::wraps("", "Text"),
               xjson::wraps("", "Parts"))

XJSON_RECORD(FunctionCallOutput, "FunctionCallOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(status),
             XJSON_FIELD(call_id),
             XJSON_FIELD(output))

XJSON_RECORD(LocalShellCallOutput, "LocalShellCallOutput",
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(call_id),
             XJSON_FIELD(output),
             XJSON_FIELD(status).skip_if_none())

XJSON_RECORD(McpApprovalResponse, "McpApprovalResponse",
             XJSON_FIELD(approval_request_id),
             XJSON_FIELD(approve),
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(reason).skip_if_none())

XJSON_RECORD(CustomToolCallOutput, "CustomToolCallOutput",
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(call_id),
             XJSON_FIELD(output))

InputItem::InputItem() = default;
// The special members are defined here rather than in the header, so the copy, move and destroy
// code of this large variant is generated in one place.
InputItem::InputItem(const InputItem&) = default;
// noexcept lets a growing std::vector of items move them instead of copying.
InputItem::InputItem(InputItem&&) noexcept = default;
InputItem& InputItem::operator=(const InputItem&) = default;
InputItem& InputItem::operator=(InputItem&&) noexcept = default;
InputItem::~InputItem() = default;
// The casts select the comparison of the base variant; comparing a and b directly would call this
// function again without end.
bool operator==(const InputItem& a, const InputItem& b) {
  return static_cast<const InputItem::variant&>(a) == static_cast<const InputItem::variant&>(b);
}

// Entries match the variant's alternatives by position, so a new item is inserted at the same
// index in both. The position also lets two entries share "message": when writing, the held
// alternative picks the entry.
XJSON_TAGGED(InputItem, "InputItem", "type",
             xjson::wraps("message", "InputMessage"),
             xjson::wraps("message", "OutputMessage"),
             xjson::wraps("file_search_call", "FileSearchCall"),
             xjson::wraps("image_generation_call", "ImageGenerationCall"),
             xjson::wraps("computer_call", "ComputerCall"),
             xjson::wraps("computer_call_output", "ComputerCallOutput"),
             xjson::wraps("web_search_call", "WebSearchCall"),
             xjson::wraps("function_call", "FunctionCall"),
             xjson::wraps("function_call_output", "FunctionCallOutput"),
             xjson::wraps("reasoning", "Reasoning"),
             xjson::wraps("code_interpreter_call", "CodeInterpreterCall"),
             xjson::wraps("local_shell_call", "LocalShellCall"),
             xjson::wraps("local_shell_call_output", "LocalShellCallOutput"),
             xjson::wraps("shell_call", "ShellCall"),
             xjson::wraps("shell_call_output", "ShellCallOutput"),
             xjson::wraps("apply_patch_call", "ApplyPatchCall"),
             xjson::wraps("apply_patch_call_output", "ApplyPatchCallOutput"),
             xjson::wraps("mcp_call", "McpCall"),
             xjson::wraps("mcp_approval_response", "McpApprovalResponse"),
             xjson::wraps("custom_tool_call", "CustomToolCall"),
             xjson::wraps("custom_tool_call_output", "CustomToolCallOutput"))

InputMessage input_message(MessageRole role, const ai::Content& content) {
  // Status and phase stay unset: status is written as null, phase is left out.
  InputMessage message;
  message.role = role;
  // A non-null pointer means the content is a plain text. An empty text still yields one input
  // text, so the message has one part.
  if (const xstd::SharedString* text = content.text()) {
    message.content.emplace_back(InputText { *text });
    return message;
  }
  // Reached only when text() gave null; the content is then a list, which is why parts() is
  // dereferenced without a test.
  for (const ai::Part& part : *content.parts()) {
    if (const auto* text = std::get_if<ai::TextPart>(&part)) {
      // Parts are appended as they are met, so order is kept: text "a", a link, then an image
      // gives "a" and the image. If nothing matches, the content list stays empty.
      message.content.emplace_back(InputText { text->text });
    } else if (const auto* image = std::get_if<ai::Base64FilePart>(&part)) {
      // The members are set by position: detail, file_id, image_url. The last two have the same
      // type, so swapping them would compile and send the data URL as a file id. The base64 text
      // is passed on without being decoded here.
      message.content.emplace_back(
          InputImage { ImageDetail::Auto, std::nullopt, xstd::SharedString(image_data_url(image->base64_file.base64.view())) });
    }
  }
  return message;
}

}  // namespace ai::provider::open_ai::language_model::responses_api
