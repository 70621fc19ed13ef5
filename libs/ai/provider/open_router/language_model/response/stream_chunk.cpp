/*
 * Defines how one streamed chunk is read from JSON, from the outer ResponseStream through its
 * choices and message deltas down to tool call fragments. deserialize_open_router_chunk parses a
 * payload against these records and returns either a whole chunk or an error. Members marked
 * defaulted() may be missing from the input.
 */
#include "ai/provider/open_router/language_model/response/stream_chunk.h"

#include "xjson/record.h"

namespace ai::provider::open_router::language_model::response {

XJSON_ENUM(Role, { "user", "User" }, { "assistant", "Assistant" }, { "system", "System" }, { "tool", "Tool" })

XJSON_RECORD(Function, "Function", XJSON_FIELD(name), XJSON_FIELD(arguments))
XJSON_RECORD(ToolCall, "ToolCall", XJSON_FIELD(index), XJSON_FIELD(id), XJSON_FIELD(function))
XJSON_RECORD(MessageDelta, "MessageDelta", XJSON_FIELD(role), XJSON_FIELD(content), XJSON_FIELD(reasoning),
             XJSON_FIELD(tool_calls).defaulted(),
             XJSON_FIELD(refusal).defaulted())
XJSON_RECORD(ChoiceDelta, "ChoiceDelta", XJSON_FIELD(index), XJSON_FIELD(delta), XJSON_FIELD(finish_reason))
XJSON_RECORD(Usage, "Usage", XJSON_FIELD(prompt_tokens), XJSON_FIELD(completion_tokens), XJSON_FIELD(total_tokens))
XJSON_RECORD(StreamError, "StreamError", XJSON_FIELD(message))
// The error is defaulted too: in the array form it may be left off the end.
XJSON_RECORD(ResponseStream, "ResponseStream", XJSON_FIELD(id), XJSON_FIELD(created), XJSON_FIELD(model),
             XJSON_FIELD(choices), XJSON_FIELD(usage), XJSON_FIELD(error).defaulted())

xstd::Result<ResponseStream> deserialize_open_router_chunk(std::string_view data) {
  // Failing on a payload that is no chunk matters: that error is what sends the stream frame on to
  // its error-body fallback.
  return xjson::from_str<ResponseStream>(data);
}

}  // namespace ai::provider::open_router::language_model::response
