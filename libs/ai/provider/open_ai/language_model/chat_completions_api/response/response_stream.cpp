#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream payload) {
  if (auto* error = std::get_if<ErrorBody>(&payload)) return xresponse::StreamItem(xstd::error(std::move(error->error.message)));
  Chunk& chunk = std::get<Chunk>(payload);
  if (chunk.choices.empty()) return std::nullopt;
  ChoiceDelta& choice = chunk.choices.back();
  if (!choice.delta) return std::nullopt;
  xresponse::Response event;
  if (choice.delta->content) event.content = Content(xstd::SharedString(std::move(*choice.delta->content)));
  if (chunk.usage) event.token_count = chunk.usage->total_tokens;
  return event;
}

std::unique_ptr<xresponse::ProviderEventStream> chat_completions_response_stream(http_client::AsyncBody body,
                                                                                 ErrorBodyForm form) {
  return xresponse::sse_event_stream<ResponseStream>(
      std::move(body), form == ErrorBodyForm::Object ? xresponse::response_error_body : response_string_error_body,
      deserialize_chat_completions_stream, response_stream_event);
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
