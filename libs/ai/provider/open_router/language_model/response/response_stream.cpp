#include "ai/provider/open_router/language_model/response/response_stream.h"

#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::open_router::language_model::response {

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream chunk) {
  xresponse::Response event;
  if (chunk.usage && chunk.usage->total_tokens >= 0) event.token_count = static_cast<std::uint64_t>(chunk.usage->total_tokens);
  if (!chunk.choices.empty()) {
    auto& content = chunk.choices.back().delta.content;
    if (content) event.content = Content(xstd::SharedString(std::move(*content)));
  }
  return event;
}

std::unique_ptr<xresponse::ProviderEventStream> open_router_response_stream(http_client::AsyncBody body) {
  return xresponse::sse_event_stream<ResponseStream>(std::move(body), xresponse::response_error_body,
                                                     deserialize_open_router_chunk, response_stream_event);
}

}  // namespace ai::provider::open_router::language_model::response
