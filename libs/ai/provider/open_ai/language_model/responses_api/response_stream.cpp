/*
 * Turns the JSON text of one stream event into a ResponseStream and back, and prints it for
 * debugging. The kinds table steers all of this: a row's index is the Kind value, and the row
 * gives the JSON tag, the debug name, the style and the position of the record in Data. Reading
 * matches "type" to a row, builds that row's empty record and then fills it. Writing and debug
 * printing start from the stored kind and visit the record. The enum, the table and the Data
 * variant must therefore change together.
 */
#include "ai/provider/open_ai/language_model/responses_api/response_stream.h"

#include <array>

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The field lists follow the member order of their structs, and no field is marked as defaulted.
// In PartialImageEvent the base64 text has a debug form of its own, debug_cut<8>, which matters
// because log_stream_event prints events through xjson::to_debug.
XJSON_RECORD(LifecycleEvent, "LifecycleEvent",
             XJSON_FIELD(sequence_number),
             XJSON_FIELD(response))

XJSON_RECORD(OutputItemEvent, "OutputItemEvent",
             XJSON_FIELD(item),
             XJSON_FIELD(output_index),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ContentPartEvent, "ContentPartEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index),
             XJSON_FIELD(content_index),
             XJSON_FIELD(part),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(TextDeltaEvent, "TextDeltaEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index),
             XJSON_FIELD(content_index),
             XJSON_FIELD(delta),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(TextDoneEvent, "TextDoneEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index),
             XJSON_FIELD(content_index),
             XJSON_FIELD(text),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ImageProgressEvent, "ImageProgressEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(sequence_number),
             XJSON_FIELD(output_index))

XJSON_RECORD(PartialImageEvent, "PartialImageEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index),
             XJSON_FIELD(partial_image_index),
             XJSON_FIELD(partial_image_b64).debug_with(xjson::debug_cut<8>),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(PatchDiffDeltaEvent, "PatchDiffDeltaEvent",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index),
             XJSON_FIELD(delta),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ShellCommandEvent, "ShellCommandEvent",
             XJSON_FIELD(command),
             XJSON_FIELD(command_index),
             XJSON_FIELD(output_index),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ShellCommandDeltaEvent, "ShellCommandDeltaEvent",
             XJSON_FIELD(command_index),
             XJSON_FIELD(delta),
             XJSON_FIELD(output_index),
             XJSON_FIELD(sequence_number))

namespace {

// The two names serve different outputs: tag is the "type" string in the JSON, while name appears
// in debug output and in error texts.
struct EventKind {
  std::string_view tag;
  std::string_view name;
  // Unit events are accepted without reading their keys. Fields and Wraps are read and written
  // alike, but debug output prints a Wraps record in parentheses after the name.
  xjson::AltStyle style;
  std::size_t shape;  // index in ResponseStream::Data
};

// Rows must stand in the order of ResponseStream::Kind, because the enum value is used as the
// subscript. For example, "response.output_text.delta" is row 9, the same as
// Kind::ResponseOutputTextDelta, and its shape 4 selects TextDeltaEvent. Kinds may share a shape,
// as the five lifecycle rows do with 1. Unit rows have shape 0, which is NoFields.
constexpr EventKind kinds[] = {
  { "response.created", "ResponseCreated", xjson::AltStyle::Fields, 1 },
  { "response.in_progress", "ResponseInProgress", xjson::AltStyle::Fields, 1 },
  { "response.completed", "ResponseCompleted", xjson::AltStyle::Fields, 1 },
  { "response.failed", "ResponseFailed", xjson::AltStyle::Fields, 1 },
  { "response.incomplete", "ResponseIncomplete", xjson::AltStyle::Fields, 1 },
  { "response.output_item.added", "ResponseOutputItemAdded", xjson::AltStyle::Fields, 2 },
  { "response.output_item.done", "ResponseOutputItemDone", xjson::AltStyle::Fields, 2 },
  { "response.content_part.added", "ResponseContentPartAdded", xjson::AltStyle::Fields, 3 },
  { "response.content_part.done", "ResponseContentPartDone", xjson::AltStyle::Fields, 3 },
  { "response.output_text.delta", "ResponseOutputTextDelta", xjson::AltStyle::Fields, 4 },
  { "response.output_text.done", "ResponseOutputTextDone", xjson::AltStyle::Fields, 5 },
  { "response.refusal.delta", "ResponseRefusalDelta", xjson::AltStyle::Unit, 0 },
  { "response.refusal.done", "ResponseRefusalDone", xjson::AltStyle::Unit, 0 },
  { "response.function_call_arguments.delta", "ResponseFunctionCallArgumentsDelta", xjson::AltStyle::Unit, 0 },
  { "response.function_call_arguments.done", "ResponseFunctionCallArgumentsDone", xjson::AltStyle::Unit, 0 },
  { "response.file_search_call.in_progress", "ResponseFileSearchCallInProgress", xjson::AltStyle::Unit, 0 },
  { "response.file_search_call.searching", "ResponseFileSearchCallSearching", xjson::AltStyle::Unit, 0 },
  { "response.file_search_call.completed", "ResponseFileSearchCallCompleted", xjson::AltStyle::Unit, 0 },
  { "response.web_search_call.in_progress", "ResponseWebSearchCallInProgress", xjson::AltStyle::Unit, 0 },
  { "response.web_search_call.searching", "ResponseWebSearchCallSearching", xjson::AltStyle::Unit, 0 },
  { "response.web_search_call.completed", "ResponseWebSearchCallCompleted", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_summary_part.added", "ResponseReasoningSummaryPartAdded", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_summary_part.done", "ResponseReasoningSummaryPartDone", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_summary_text.delta", "ResponseReasoningSummaryTextDelta", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_summary_text.done", "ResponseReasoningSummaryTextDone", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_text.delta", "ResponseReasoningTextDelta", xjson::AltStyle::Unit, 0 },
  { "response.reasoning_text.done", "ResponseReasoningTextDone", xjson::AltStyle::Unit, 0 },
  { "response.image_generation_call.completed", "ResponseImageGenerationCallCompleted", xjson::AltStyle::Unit, 0 },
  { "response.image_generation_call.generating", "ResponseImageGenerationCallGenerating", xjson::AltStyle::Fields, 6 },
  { "response.image_generation_call.in_progress", "ResponseImageGenerationCallInProgress", xjson::AltStyle::Fields, 6 },
  { "response.image_generation_call.partial_image", "ResponseImageGenerationCallPartialImage", xjson::AltStyle::Fields, 7 },
  { "response.mcp_call_arguments.delta", "ResponseMcpCallArgumentsDelta", xjson::AltStyle::Unit, 0 },
  { "response.mcp_call_arguments.done", "ResponseMcpCallArgumentsDone", xjson::AltStyle::Unit, 0 },
  { "response.mcp_call.completed", "ResponseMcpCallCompleted", xjson::AltStyle::Unit, 0 },
  { "response.mcp_call.failed", "ResponseMcpCallFailed", xjson::AltStyle::Unit, 0 },
  { "response.mcp_call.in_progress", "ResponseMcpCallInProgress", xjson::AltStyle::Unit, 0 },
  { "response.mcp_list_tools.completed", "ResponseMcpListToolsCompleted", xjson::AltStyle::Unit, 0 },
  { "response.mcp_list_tools.failed", "ResponseMcpListToolsFailed", xjson::AltStyle::Unit, 0 },
  { "response.mcp_list_tools.in_progress", "ResponseMcpListToolsInProgress", xjson::AltStyle::Unit, 0 },
  { "response.code_interpreter_call.in_progress", "ResponseCodeInterpreterCallInProgress", xjson::AltStyle::Unit, 0 },
  { "response.code_interpreter_call.interpreting", "ResponseCodeInterpreterCallInterpreting", xjson::AltStyle::Unit, 0 },
  { "response.code_interpreter_call.completed", "ResponseCodeInterpreterCallCompleted", xjson::AltStyle::Unit, 0 },
  { "response.code_interpreter_call_code.delta", "ResponseCodeInterpreterCallCodeDelta", xjson::AltStyle::Unit, 0 },
  { "response.code_interpreter_call_code.done", "ResponseCodeInterpreterCallCodeDone", xjson::AltStyle::Unit, 0 },
  { "response.output_text.annotation.added", "ResponseOutputTextAnnotationAdded", xjson::AltStyle::Unit, 0 },
  { "response.queued", "ResponseQueued", xjson::AltStyle::Unit, 0 },
  { "response.custom_tool_call_input.delta", "ResponseCustomToolCallInputDelta", xjson::AltStyle::Unit, 0 },
  { "response.custom_tool_call_input.done", "ResponseCustomToolCallInputDone", xjson::AltStyle::Unit, 0 },
  { "response.apply_patch_call_operation_diff.delta", "ResponseApplyPatchCallOperationDiffDelta", xjson::AltStyle::Fields, 8 },
  { "response.apply_patch_call_operation_diff.done", "ResponseApplyPatchCallOperationDiffDone", xjson::AltStyle::Unit, 0 },
  { "response.shell_call_command.added", "ResponseShellCallCommandAdded", xjson::AltStyle::Fields, 9 },
  { "response.shell_call_command.delta", "ResponseShellCallCommandDelta", xjson::AltStyle::Fields, 10 },
  { "response.shell_call_command.done", "ResponseShellCallCommandDone", xjson::AltStyle::Fields, 9 },
  { "response.shell_call_output_content.delta", "ResponseShellCallOutputContentDelta", xjson::AltStyle::Unit, 0 },
  { "response.shell_call_output_content.done", "ResponseShellCallOutputContentDone", xjson::AltStyle::Unit, 0 },
  { "error", "Error", xjson::AltStyle::Wraps, 11 },
};
// This checks the count only, not the order: two swapped rows would still compile and give events
// the wrong kind. A new row also needs the 56 raised here and in the arrays below.
static_assert(std::size(kinds) == 56);

// Copies the columns that select_tag needs into an array of its own at compile time and leaves
// shape out. The order is kept, so an index found in alts is also valid in kinds and as a Kind.
constexpr std::array<xjson::Alt, 56> make_alts() {
  std::array<xjson::Alt, 56> alts {};
  for (std::size_t i = 0; i < alts.size(); ++i) alts[i] = xjson::Alt { kinds[i].tag, kinds[i].name, kinds[i].style };
  return alts;
}
constexpr std::array<xjson::Alt, 56> alts = make_alts();

// Turns a run-time index into the compile-time one that emplace needs, by trying I = 0, 1, 2 and
// so on. With shape 4 the first four steps only recurse, and the fifth puts a default
// TextDeltaEvent into data.
template <std::size_t I = 0>
void emplace_shape(ResponseStream::Data& data, std::size_t shape) {
  // Ends the recursion at compile time; without it emplace would be instantiated past the last
  // alternative and fail to compile. A shape beyond the variant leaves data as it was.
  if constexpr (I < std::variant_size_v<ResponseStream::Data>) {
    if (shape == I)
      data.emplace<I>();
    else
      emplace_shape<I + 1>(data, shape);
  }
}

}  // namespace

// The special members are defaulted here rather than in the class, so the code that copies, moves
// and destroys the variant is generated in this file. A default event has kind ResponseQueued and
// holds NoFields, which agrees with that kind's row.
ResponseStream::ResponseStream() = default;
ResponseStream::ResponseStream(const ResponseStream&) = default;
ResponseStream::ResponseStream(ResponseStream&&) noexcept = default;
ResponseStream& ResponseStream::operator=(const ResponseStream&) = default;
ResponseStream& ResponseStream::operator=(ResponseStream&&) noexcept = default;
ResponseStream::~ResponseStream() = default;
// Compares kind as well as data, so a ResponseCreated and a ResponseCompleted with equal records
// are still different events.
bool ResponseStream::operator==(const ResponseStream&) const = default;

// The kind must be one of the enumerators, as it is used directly as a subscript.
std::string_view ResponseStream::tag(Kind kind) { return kinds[static_cast<std::size_t>(kind)].tag; }

XJSON_SCAN_THROUGH_TREE(ResponseStream)

bool xjson_read(const xjson::Value& value, ResponseStream& out, xjson::Cx& cx) {
  std::size_t index = 0;
  // A failure here leaves out untouched, since nothing has been assigned yet.
  if (!xjson::detail::select_tag(value, "ResponseStream", "type", alts, index, cx)) return false;
  const EventKind& kind = kinds[index];
  // From here on out is being changed. If a field fails later, out keeps the new kind with a
  // partly read record, so its content counts only when the result is true.
  out.kind = static_cast<ResponseStream::Kind>(index);
  // This has to come before the visit, which picks its branch by the alternative that data holds.
  // It also replaces any earlier record, so a reused out keeps no old fields.
  emplace_shape(out.data, kind.shape);
  xjson::Cx::Buffered buffered(cx);
  if (kind.style == xjson::AltStyle::Unit) {
    // In the array form the first element is the tag, hence the subtraction: ["response.queued"]
    // passes, while the same array with one more element is reported as having length 1 where 0
    // was expected. An object may hold further keys, which are ignored.
    if (value.is_array() && value.size() > 1) return cx.invalid_length(value.size() - 1, "0 elements in sequence", value);
    return true;
  }
  return std::visit(
      [&](auto& shape) {
        using Shape = std::remove_cvref_t<decltype(shape)>;
        if constexpr (xjson::detail::Record<Shape>) {
          // In the object form the record's fields stand beside "type" in the same object, not
          // nested under a key.
          if (value.is_object()) return xjson_read_fields(value, shape, cx, "type");
          std::string expecting;
          if (kind.style == xjson::AltStyle::Fields) expecting = fmt::format("struct variant ResponseStream::{}", kind.name);
          // Reading starts at element 1 because element 0 holds the tag.
          return xjson_read_elements(value, 1, shape, cx, expecting);
        } else {
          // Unit kinds have already returned above, but the visitor must still compile for
          // NoFields and give the same bool result.
          return true;
        }
      },
      out.data);
}

// The tag is written first and the record's fields follow in the same object. A kind with NoFields
// comes out as its tag alone, as in {"type":"response.queued"}, so keys that such an event had
// when it was read are not reproduced.
void xjson_write(xjson::Writer& writer, const ResponseStream& value) {
  writer.begin_object();
  writer.key("type");
  writer.string(ResponseStream::tag(value.kind));
  std::visit(
      [&](const auto& shape) {
        if constexpr (xjson::detail::Record<std::remove_cvref_t<decltype(shape)>>) xjson_write_fields(writer, shape, "type");
      },
      value.data);
  writer.end_object();
}

// The output has three forms: a bare name such as ResponseQueued, a record printed under the
// variant's name instead of its own, and a record wrapped in parentheses.
void xjson_debug(xjson::DebugWriter& writer, const ResponseStream& value) {
  const EventKind& kind = kinds[static_cast<std::size_t>(value.kind)];
  std::visit(
      [&](const auto& shape) {
        using Shape = std::remove_cvref_t<decltype(shape)>;
        if constexpr (xjson::detail::Record<Shape>) {
          // Here the record prints in its usual form inside the parentheses, giving Error(...).
          // The other branch replaces the record's name, so a LifecycleEvent appears as
          // ResponseCreated or ResponseFailed, which tells apart kinds that share a shape.
          if (kind.style == xjson::AltStyle::Wraps) {
            writer.raw(kind.name);
            writer.raw("(");
            xjson_debug(writer, shape);
            writer.raw(")");
          } else {
            xjson_debug_named(writer, shape, kind.name);
          }
        } else {
          writer.raw(kind.name);
        }
      },
      value.data);
}

// When xjson_read above returns false, the caller gets an error result and no partly filled event.
xstd::Result<ResponseStream> deserialize_responses_response_stream(std::string_view data) {
  return xjson::from_str<ResponseStream>(data);
}

}  // namespace ai::provider::open_ai::language_model::responses_api
