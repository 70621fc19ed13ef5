/*
 * Builds partial reply items for a stream: a call sets one field and leaves the rest of the
 * Response at its defaults.
 */
#include "ai/provider/open_ai/language_model/responses_api/response/stream_event.h"

#include <vector>

namespace ai::provider::open_ai::language_model::responses_api::response {

xresponse::Response created_event(std::string_view target, const xstd::SharedString& response_id) {
  XLOG_DEBUG(target, "response.id={}", response_id);
  xresponse::Response event;
  event.provider_message_id = response_id;
  return event;
}

// An absent count gives no item at all, while a reported total of 0 still gives an item with
// token_count 0.
std::optional<xresponse::StreamItem> usage_event(std::optional<std::uint64_t> total_tokens) {
  if (!total_tokens) return std::nullopt;
  xresponse::Response event;
  event.token_count = *total_tokens;
  return event;
}

xresponse::Response image_event(xstd::SharedString base64) {
  xresponse::Response event;
  event.content = ai::Content(std::vector<ai::Part> { ai::Base64FilePart { ai::Base64File { std::move(base64) } } });
  return event;
}

}  // namespace ai::provider::open_ai::language_model::responses_api::response
