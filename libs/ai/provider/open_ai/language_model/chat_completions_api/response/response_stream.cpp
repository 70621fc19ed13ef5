#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

namespace {

// The delta's text: its content, then its refusal (a refusal is the model's
// whole answer; dropped, the reply would end empty with no word of why).
std::optional<std::string> delta_text(Delta& delta) {
  if (!delta.refusal) return std::move(delta.content);
  if (!delta.content) return std::move(delta.refusal);
  return *delta.content + *delta.refusal;
}

// The token count of a chunk, for a chunk that also fails the reply.
std::optional<std::uint64_t> usage_of(const ResponseStream& payload) {
  const Chunk* chunk = std::get_if<Chunk>(&payload);
  if (!chunk || !chunk->usage) return std::nullopt;
  return chunk->usage->total_tokens;
}

}  // namespace

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream payload) {
  if (auto* error = std::get_if<ErrorBody>(&payload)) return xresponse::StreamItem(xstd::error(std::move(error->error.message)));
  Chunk& chunk = std::get<Chunk>(payload);
  // An error beside the choices ends the reply; read as a plain chunk it
  // would pass for a finished answer.
  if (chunk.error) return xresponse::StreamItem(xstd::error(std::move(chunk.error->message)));
  xresponse::Response event;
  // The usage comes first: providers send it in a last chunk without choices.
  if (chunk.usage) event.token_count = chunk.usage->total_tokens;
  Delta* delta = chunk.choices.empty() ? nullptr : chunk.choices.back().delta ? &*chunk.choices.back().delta : nullptr;
  if (!delta) {
    if (!chunk.usage) return std::nullopt;
    return event;
  }
  if (auto text = delta_text(*delta)) event.content = Content(xstd::SharedString(std::move(*text)));
  return event;
}

std::unique_ptr<xresponse::ProviderEventStream> chat_completions_response_stream(http_client::AsyncBody body,
                                                                                 ErrorBodyForm form) {
  return xresponse::sse_event_stream<ResponseStream>(
      std::move(body), form == ErrorBodyForm::Object ? xresponse::response_error_body : response_string_error_body,
      deserialize_chat_completions_stream, response_stream_event, usage_of);
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
