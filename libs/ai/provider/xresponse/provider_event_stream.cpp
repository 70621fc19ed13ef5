#include "ai/provider/xresponse/provider_event_stream.h"

#include "xjson/codec.h"

namespace ai::provider::xresponse {

std::string response_debug(const Response& response) {
  std::string out;
  xjson::DebugWriter d(out);
  d.raw("Response { provider_message_id: ");
  xjson::debug(d, response.provider_message_id);
  d.raw(", content: ");
  xjson::debug(d, response.content);
  d.raw(", token_count: ");
  xjson::debug(d, response.token_count);
  d.raw(" }");
  return out;
}

}  // namespace ai::provider::xresponse
