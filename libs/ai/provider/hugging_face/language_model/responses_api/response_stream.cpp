/*
 * Maps the JSON text of one stream event to the ResponseStream variant. The tagged table reads
 * "type" and picks the record of that name, which then reads the event's own fields; a name
 * outside the table becomes Unknown. The rows stand in the same order as the alternatives of the
 * variant, with the catch-all last in both, so a new kind should be added at the same place in
 * each. A failed event keeps only its sequence number, which is why the stage that handles it can
 * answer only with a fixed message.
 */
#include "ai/provider/hugging_face/language_model/responses_api/response_stream.h"

#include "xjson/record.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// The one record here without a sequence number. As an example of the defaults below, a text delta
// with only item_id "m1" and delta "Hi" reads with both indices 0 and no sequence number.
XJSON_RECORD(ResponseCreated, "ResponseCreated",
             XJSON_FIELD(response))

XJSON_RECORD(ResponseOutputItemAdded, "ResponseOutputItemAdded",
             XJSON_FIELD(output_index).defaulted(),
             XJSON_FIELD(item),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseOutputItemDone, "ResponseOutputItemDone",
             XJSON_FIELD(output_index).defaulted(),
             XJSON_FIELD(item),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseOutputTextDelta, "ResponseOutputTextDelta",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index).defaulted(),
             XJSON_FIELD(content_index).defaulted(),
             XJSON_FIELD(delta),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseReasoningTextDelta, "ResponseReasoningTextDelta",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index).defaulted(),
             XJSON_FIELD(content_index).defaulted(),
             XJSON_FIELD(delta),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseReasoningTextDone, "ResponseReasoningTextDone",
             XJSON_FIELD(item_id),
             XJSON_FIELD(output_index).defaulted(),
             XJSON_FIELD(content_index).defaulted(),
             XJSON_FIELD(text),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseCompleted, "ResponseCompleted",
             XJSON_FIELD(response),
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseInProgress, "ResponseInProgress",
             XJSON_FIELD(sequence_number))

XJSON_RECORD(ResponseFailed, "ResponseFailed",
             XJSON_FIELD(sequence_number))

XJSON_TAGGED(ResponseStream, "ResponseStream", "type",
             xjson::fields("response.created", "ResponseCreated"),
             xjson::fields("response.output_item.added", "ResponseOutputItemAdded"),
             xjson::fields("response.output_item.done", "ResponseOutputItemDone"),
             xjson::fields("response.output_text.delta", "ResponseOutputTextDelta"),
             xjson::fields("response.reasoning_text.delta", "ResponseReasoningTextDelta"),
             xjson::fields("response.reasoning_text.done", "ResponseReasoningTextDone"),
             xjson::fields("response.completed", "ResponseCompleted"),
             xjson::fields("response.in_progress", "ResponseInProgress"),
             xjson::fields("response.failed", "ResponseFailed"),
             xjson::other("Unknown"))

xstd::Result<ResponseStream> deserialize_hugging_face_response_stream(std::string_view data) {
  // Text that is not JSON comes back as an error and not as Unknown, which is kept for readable
  // events of another type.
  return xjson::from_str<ResponseStream>(data);
}

}  // namespace ai::provider::hugging_face::language_model::responses_api
