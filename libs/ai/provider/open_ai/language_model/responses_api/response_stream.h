#pragma once
// One event of a streamed Responses API answer, tagged by "type": 56 kinds,
// of which the lifecycle, output item, content part, text, image progress,
// patch diff, shell command and error events carry fields; the others read
// whatever keys they hold and keep nothing.
//
//   auto event = TRY(deserialize_responses_response_stream(data));
//   if (auto* delta = std::get_if<ResponseOutputTextDelta>(&event)) append(delta->delta);

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/language_model/responses_api/content.h"
#include "ai/provider/open_ai/language_model/responses_api/error.h"
#include "ai/provider/open_ai/language_model/responses_api/output_item.h"
#include "ai/provider/open_ai/language_model/responses_api/response.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The shapes of the events with fields.
struct LifecycleEvent {
  std::int64_t sequence_number { 0 };
  Response response;
  bool operator==(const LifecycleEvent&) const = default;
};
XJSON_DECLARE_RECORD(LifecycleEvent);

struct OutputItemEvent {
  OutputItem item;
  std::int64_t output_index { 0 };
  std::int64_t sequence_number { 0 };
  bool operator==(const OutputItemEvent&) const = default;
};
XJSON_DECLARE_RECORD(OutputItemEvent);

struct ContentPartEvent {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  Content part;
  std::int64_t sequence_number { 0 };
  bool operator==(const ContentPartEvent&) const = default;
};
XJSON_DECLARE_RECORD(ContentPartEvent);

struct TextDeltaEvent {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  xstd::SharedString delta;
  std::int64_t sequence_number { 0 };
  bool operator==(const TextDeltaEvent&) const = default;
};
XJSON_DECLARE_RECORD(TextDeltaEvent);

struct TextDoneEvent {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  xstd::SharedString text;
  std::int64_t sequence_number { 0 };
  bool operator==(const TextDoneEvent&) const = default;
};
XJSON_DECLARE_RECORD(TextDoneEvent);

struct ImageProgressEvent {
  xstd::SharedString item_id;
  std::int64_t sequence_number { 0 };
  std::int64_t output_index { 0 };
  bool operator==(const ImageProgressEvent&) const = default;
};
XJSON_DECLARE_RECORD(ImageProgressEvent);

struct PartialImageEvent {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t partial_image_index { 0 };
  xstd::SharedString partial_image_b64;
  std::int64_t sequence_number { 0 };
  bool operator==(const PartialImageEvent&) const = default;
};
XJSON_DECLARE_RECORD(PartialImageEvent);

struct PatchDiffDeltaEvent {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  xstd::SharedString delta;
  std::int64_t sequence_number { 0 };
  bool operator==(const PatchDiffDeltaEvent&) const = default;
};
XJSON_DECLARE_RECORD(PatchDiffDeltaEvent);

struct ShellCommandEvent {
  xstd::SharedString command;
  std::int64_t command_index { 0 };
  std::int64_t output_index { 0 };
  std::int64_t sequence_number { 0 };
  bool operator==(const ShellCommandEvent&) const = default;
};
XJSON_DECLARE_RECORD(ShellCommandEvent);

struct ShellCommandDeltaEvent {
  std::int64_t command_index { 0 };
  xstd::SharedString delta;
  std::int64_t output_index { 0 };
  std::int64_t sequence_number { 0 };
  bool operator==(const ShellCommandDeltaEvent&) const = default;
};
XJSON_DECLARE_RECORD(ShellCommandDeltaEvent);

// The shape of the events that keep nothing.
struct NoFields {
  bool operator==(const NoFields&) const = default;
};

// One stream event: its kind (the variant named by "type", in this order)
// and the record of its shape. Events that keep nothing hold NoFields.
//
//   if (event.kind == ResponseStream::Kind::ResponseOutputTextDelta)
//     append(event.get<TextDeltaEvent>()->delta);
struct ResponseStream {
  enum class Kind : std::uint8_t {
    ResponseCreated,
    ResponseInProgress,
    ResponseCompleted,
    ResponseFailed,
    ResponseIncomplete,
    ResponseOutputItemAdded,
    ResponseOutputItemDone,
    ResponseContentPartAdded,
    ResponseContentPartDone,
    ResponseOutputTextDelta,
    ResponseOutputTextDone,
    ResponseRefusalDelta,
    ResponseRefusalDone,
    ResponseFunctionCallArgumentsDelta,
    ResponseFunctionCallArgumentsDone,
    ResponseFileSearchCallInProgress,
    ResponseFileSearchCallSearching,
    ResponseFileSearchCallCompleted,
    ResponseWebSearchCallInProgress,
    ResponseWebSearchCallSearching,
    ResponseWebSearchCallCompleted,
    ResponseReasoningSummaryPartAdded,
    ResponseReasoningSummaryPartDone,
    ResponseReasoningSummaryTextDelta,
    ResponseReasoningSummaryTextDone,
    ResponseReasoningTextDelta,
    ResponseReasoningTextDone,
    ResponseImageGenerationCallCompleted,
    ResponseImageGenerationCallGenerating,
    ResponseImageGenerationCallInProgress,
    ResponseImageGenerationCallPartialImage,
    ResponseMcpCallArgumentsDelta,
    ResponseMcpCallArgumentsDone,
    ResponseMcpCallCompleted,
    ResponseMcpCallFailed,
    ResponseMcpCallInProgress,
    ResponseMcpListToolsCompleted,
    ResponseMcpListToolsFailed,
    ResponseMcpListToolsInProgress,
    ResponseCodeInterpreterCallInProgress,
    ResponseCodeInterpreterCallInterpreting,
    ResponseCodeInterpreterCallCompleted,
    ResponseCodeInterpreterCallCodeDelta,
    ResponseCodeInterpreterCallCodeDone,
    ResponseOutputTextAnnotationAdded,
    ResponseQueued,
    ResponseCustomToolCallInputDelta,
    ResponseCustomToolCallInputDone,
    ResponseApplyPatchCallOperationDiffDelta,
    ResponseApplyPatchCallOperationDiffDone,
    ResponseShellCallCommandAdded,
    ResponseShellCallCommandDelta,
    ResponseShellCallCommandDone,
    ResponseShellCallOutputContentDelta,
    ResponseShellCallOutputContentDone,
    Error,
  };
  using Data = std::variant<NoFields, LifecycleEvent, OutputItemEvent, ContentPartEvent, TextDeltaEvent, TextDoneEvent, ImageProgressEvent, PartialImageEvent, PatchDiffDeltaEvent, ShellCommandEvent, ShellCommandDeltaEvent, Error>;

  Kind kind { Kind::ResponseQueued };
  Data data;

  // The record of the event when it has that shape, else nullptr.
  template <class Shape>
  const Shape* get() const {
    return std::get_if<Shape>(&data);
  }
  // The "type" string of a kind.
  static std::string_view tag(Kind kind);

  ResponseStream();
  ResponseStream(const ResponseStream&);
  ResponseStream(ResponseStream&&) noexcept;
  ResponseStream& operator=(const ResponseStream&);
  ResponseStream& operator=(ResponseStream&&) noexcept;
  ~ResponseStream();
  bool operator==(const ResponseStream&) const;
};
XJSON_DECLARE(ResponseStream);

// Reads the JSON text of one event's data; nothing but blanks may follow it.
xstd::Result<ResponseStream> deserialize_responses_response_stream(std::string_view data);

}  // namespace ai::provider::open_ai::language_model::responses_api
