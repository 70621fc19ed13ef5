/*
 * Renders a reply event as debug text and tells whether an event still carries anything.
 */
#include "ai/provider/xresponse/provider_event_stream.h"

#include "xjson/codec.h"

namespace ai::provider::xresponse {

std::string response_debug(const Response& response) {
  std::string out;
  xjson::DebugWriter d(out);
  d.begin_record("Response");
  d.field("provider_message_id");
  xjson::debug(d, response.provider_message_id);
  d.field("content");
  xjson::debug(d, response.content);
  d.field("token_count");
  xjson::debug(d, response.token_count);
  d.end_record();
  return out;
}

bool prune_empty(Response& response) {
  if (response.content) {
    const xstd::SharedString* text = response.content->text();
    // A null text() means the content is made of parts, so parts() is only followed then.
    if (text ? text->empty() : response.content->parts()->empty()) response.content.reset();
  }
  // Presence counts, not value: a token count of 0 keeps the event.
  return !response.provider_message_id && !response.content && !response.token_count;
}

}  // namespace ai::provider::xresponse
