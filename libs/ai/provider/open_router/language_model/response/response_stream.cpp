#include "ai/provider/open_router/language_model/response/response_stream.h"

#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::open_router::language_model::response {

namespace {

// The token count of a chunk, for a chunk that also fails the reply.
std::optional<std::uint64_t> usage_of(const ResponseStream& chunk) {
  if (!chunk.usage || chunk.usage->total_tokens < 0) return std::nullopt;
  return static_cast<std::uint64_t>(chunk.usage->total_tokens);
}

}  // namespace

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream chunk) {
  // An error beside the choices ends the reply; read as a plain chunk it
  // would pass for a finished answer.
  if (chunk.error) return xresponse::StreamItem(xstd::error(std::move(chunk.error->message)));
  xresponse::Response event;
  event.token_count = usage_of(chunk);
  if (!chunk.choices.empty()) {
    MessageDelta& delta = chunk.choices.back().delta;
    // A refusal is the model's answer: kept as its text, after any content.
    std::optional<std::string> text = std::move(delta.content);
    if (delta.refusal) text = text ? *text + *delta.refusal : std::move(*delta.refusal);
    if (text) event.content = Content(xstd::SharedString(std::move(*text)));
  }
  return event;
}

std::unique_ptr<xresponse::ProviderEventStream> open_router_response_stream(http_client::AsyncBody body) {
  return xresponse::sse_event_stream<ResponseStream>(std::move(body), xresponse::response_error_body,
                                                     deserialize_open_router_chunk, response_stream_event, usage_of);
}

}  // namespace ai::provider::open_router::language_model::response
