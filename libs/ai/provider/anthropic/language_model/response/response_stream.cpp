#include "ai/provider/anthropic/language_model/response/response_stream.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

XJSON_RECORD(MessageStartEvent, "MessageStart", XJSON_FIELD(message))
XJSON_RECORD(ContentBlockStartEvent, "ContentBlockStart", XJSON_FIELD(index), XJSON_FIELD(content_block))
XJSON_RECORD(ContentBlockDeltaEvent, "ContentBlockDelta", XJSON_FIELD(index), XJSON_FIELD(delta))
XJSON_RECORD(ContentBlockStopEvent, "ContentBlockStop", XJSON_FIELD(index))
XJSON_RECORD(MessageDeltaEvent, "MessageDelta", XJSON_FIELD(delta), XJSON_FIELD(usage))

XJSON_TAGGED(ResponseStream, "ResponseStream", "type", xjson::fields("message_start", "MessageStart"),
             xjson::fields("content_block_start", "ContentBlockStart"),
             xjson::fields("content_block_delta", "ContentBlockDelta"),
             xjson::fields("content_block_stop", "ContentBlockStop"), xjson::fields("message_delta", "MessageDelta"),
             xjson::unit("message_stop", "MessageStop"), xjson::unit("ping", "Ping"), xjson::wraps("error", "Error"))

xstd::Result<ResponseStream> deserialize_anthropic_response_stream(std::string_view payload) {
  return xjson::from_str<ResponseStream>(payload);
}

}  // namespace ai::provider::anthropic::language_model::response
