#pragma once
// The input items of a Responses API request: the input message that the
// conversation sends, and the items that replay earlier output (tool calls
// and their outputs, reasoning, searches). Replayed output items are the
// output item records themselves; this file adds the records that only
// inputs have. Every item is written as one object whose first member is
// "type".
//
//   InputItem item = input_message(MessageRole::User, ai::Content(xstd::SharedString("Hi")));
//   xjson::to_json(item);
//   // {"type":"message","role":"user","content":[{"type":"input_text","text":"Hi"}],"status":null}

#include <optional>
#include <variant>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/open_ai/language_model/responses_api/calls.h"
#include "ai/provider/open_ai/language_model/responses_api/output_item.h"
#include "ai/provider/open_ai/language_model/responses_api/shell_items.h"
#include "ai/provider/open_ai/language_model/responses_api/tool_calls.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::responses_api {

enum class ImageDetail { Auto, Low, High, Medium };
XJSON_DECLARE_ENUM(ImageDetail);

struct InputText {
  xstd::SharedString text;
  bool operator==(const InputText&) const = default;
};
XJSON_DECLARE_RECORD(InputText);

// An image of an input message; `detail` is always written.
struct InputImage {
  ImageDetail detail { ImageDetail::Auto };
  std::optional<xstd::SharedString> file_id;
  std::optional<xstd::SharedString> image_url;
  bool operator==(const InputImage&) const = default;
};
XJSON_DECLARE_RECORD(InputImage);

struct InputFile {
  std::optional<xstd::SharedString> file_data;
  std::optional<xstd::SharedString> file_id;
  std::optional<xstd::SharedString> file_url;
  std::optional<xstd::SharedString> filename;
  bool operator==(const InputFile&) const = default;
};
XJSON_DECLARE_RECORD(InputFile);

// One content part of an input message, tagged by "type".
struct InputContent : std::variant<InputText, InputImage, InputFile> {
  using variant::variant;
};
XJSON_DECLARE(InputContent);

struct InputMessage {
  MessageRole role { MessageRole::User };
  std::vector<InputContent> content;
  std::optional<ItemStatus> status;
  std::optional<MessagePhase> phase;
  bool operator==(const InputMessage&) const = default;
};
XJSON_DECLARE_RECORD(InputMessage);

enum class ComputerOutputKind { ComputerScreenshot };
XJSON_DECLARE_ENUM(ComputerOutputKind);

struct ComputerOutput {
  ComputerOutputKind type { ComputerOutputKind::ComputerScreenshot };
  std::optional<xstd::SharedString> file_id;
  std::optional<xstd::SharedString> image_url;
  bool operator==(const ComputerOutput&) const = default;
};
XJSON_DECLARE_RECORD(ComputerOutput);

struct ComputerCallOutput {
  std::optional<xstd::SharedString> id;
  std::optional<ItemStatus> status;
  xstd::SharedString call_id;
  ComputerOutput output;
  std::optional<std::vector<SafetyCheck>> acknowledged_safety_checks;
  bool operator==(const ComputerCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(ComputerCallOutput);

// An image returned by a tool; unlike an input message's image, its detail
// is free text and left out when absent.
struct FunctionCallOutputImage {
  std::optional<xstd::SharedString> detail;
  std::optional<xstd::SharedString> file_id;
  std::optional<xstd::SharedString> image_url;
  bool operator==(const FunctionCallOutputImage&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCallOutputImage);

// One part of what a tool returned, tagged by "type".
struct FunctionCallOutputPart : std::variant<InputText, FunctionCallOutputImage, InputFile> {
  using variant::variant;
};
XJSON_DECLARE(FunctionCallOutputPart);

// What a function or custom tool returned: a text, or a list of parts.
struct FunctionCallOutputValue : std::variant<xstd::SharedString, std::vector<FunctionCallOutputPart>> {
  using variant::variant;
};
XJSON_DECLARE(FunctionCallOutputValue);

struct FunctionCallOutput {
  std::optional<xstd::SharedString> id;
  std::optional<ItemStatus> status;
  xstd::SharedString call_id;
  FunctionCallOutputValue output;
  bool operator==(const FunctionCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCallOutput);

struct LocalShellCallOutput {
  std::optional<xstd::SharedString> id;
  xstd::SharedString call_id;
  xstd::SharedString output;
  std::optional<ItemStatus> status;
  bool operator==(const LocalShellCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(LocalShellCallOutput);

struct McpApprovalResponse {
  xstd::SharedString approval_request_id;
  bool approve { false };
  std::optional<xstd::SharedString> id;
  std::optional<xstd::SharedString> reason;
  bool operator==(const McpApprovalResponse&) const = default;
};
XJSON_DECLARE_RECORD(McpApprovalResponse);

struct CustomToolCallOutput {
  std::optional<xstd::SharedString> id;
  xstd::SharedString call_id;
  FunctionCallOutputValue output;
  bool operator==(const CustomToolCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(CustomToolCallOutput);

// One input item, in this variant order. Both messages are tagged
// "message": an item is written, never read back, so the tag need not tell
// them apart (reading one takes the input message).
struct InputItem
    : std::variant<InputMessage, OutputMessage, FileSearchCall, ImageGenerationCall, ComputerCall, ComputerCallOutput,
                   WebSearchCall, FunctionCall, FunctionCallOutput, Reasoning, CodeInterpreterCall, LocalShellCall,
                   LocalShellCallOutput, ShellCall, ShellCallOutput, ApplyPatchCall, ApplyPatchCallOutput, McpCall,
                   McpApprovalResponse, CustomToolCall, CustomToolCallOutput> {
  using variant::variant;
  InputItem();
  InputItem(const InputItem&);
  InputItem(InputItem&&) noexcept;
  InputItem& operator=(const InputItem&);
  InputItem& operator=(InputItem&&) noexcept;
  ~InputItem();
  friend bool operator==(const InputItem& a, const InputItem& b);
};
XJSON_DECLARE(InputItem);

// One conversation message as an input message: a text becomes one input
// text; of a list of parts, texts become input texts and base64 images
// become PNG data-URL images with detail "auto"; stored files, links, remote
// files and bytes are left out. The status is absent (written as null).
InputMessage input_message(MessageRole role, const ai::Content& content);

}  // namespace ai::provider::open_ai::language_model::responses_api
