#pragma once
// One event of a streamed Hugging Face Responses API answer, tagged by
// "type": nine named events and `Unknown`, which takes every other name and
// keeps nothing, so that new event kinds never break a stream.
//
//   auto event = TRY(deserialize_hugging_face_response_stream(data));
//   if (auto* delta = std::get_if<ResponseOutputTextDelta>(&event)) append(delta->delta);
//
// Indices missing from an event read as 0; sequence numbers are optional.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "ai/provider/hugging_face/language_model/responses_api/response.h"
#include "ai/provider/hugging_face/language_model/responses_api/stream_items.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::language_model::responses_api {

struct ResponseCreated {
  ResponseCreatedPayload response;
  bool operator==(const ResponseCreated&) const = default;
};
XJSON_DECLARE_RECORD(ResponseCreated);

struct ResponseOutputItemAdded {
  std::int64_t output_index { 0 };
  OutputItemAdded item;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseOutputItemAdded&) const = default;
};
XJSON_DECLARE_RECORD(ResponseOutputItemAdded);

struct ResponseOutputItemDone {
  std::int64_t output_index { 0 };
  OutputItemDone item;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseOutputItemDone&) const = default;
};
XJSON_DECLARE_RECORD(ResponseOutputItemDone);

struct ResponseOutputTextDelta {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  xstd::SharedString delta;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseOutputTextDelta&) const = default;
};
XJSON_DECLARE_RECORD(ResponseOutputTextDelta);

struct ResponseReasoningTextDelta {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  xstd::SharedString delta;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseReasoningTextDelta&) const = default;
};
XJSON_DECLARE_RECORD(ResponseReasoningTextDelta);

struct ResponseReasoningTextDone {
  xstd::SharedString item_id;
  std::int64_t output_index { 0 };
  std::int64_t content_index { 0 };
  xstd::SharedString text;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseReasoningTextDone&) const = default;
};
XJSON_DECLARE_RECORD(ResponseReasoningTextDone);

struct ResponseCompleted {
  Response response;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseCompleted&) const = default;
};
XJSON_DECLARE_RECORD(ResponseCompleted);

struct ResponseInProgress {
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseInProgress&) const = default;
};
XJSON_DECLARE_RECORD(ResponseInProgress);

struct ResponseFailed {
  std::optional<std::int64_t> sequence_number;
  bool operator==(const ResponseFailed&) const = default;
};
XJSON_DECLARE_RECORD(ResponseFailed);

// Any other event name; nothing of the event is kept.
struct Unknown {
  bool operator==(const Unknown&) const = default;
};

struct ResponseStream
    : std::variant<ResponseCreated, ResponseOutputItemAdded, ResponseOutputItemDone, ResponseOutputTextDelta,
                   ResponseReasoningTextDelta, ResponseReasoningTextDone, ResponseCompleted, ResponseInProgress,
                   ResponseFailed, Unknown> {
  using variant::variant;
};
XJSON_DECLARE(ResponseStream);

// Reads the JSON text of one event's data; nothing but blanks may follow it.
xstd::Result<ResponseStream> deserialize_hugging_face_response_stream(std::string_view data);

}  // namespace ai::provider::hugging_face::language_model::responses_api
