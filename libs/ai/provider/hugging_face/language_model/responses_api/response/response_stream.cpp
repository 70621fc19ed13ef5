/*
 * Turns each decoded event into at most one item and plugs that step into the shared
 * server-sent-event reader. An event goes through response_stream_event, which logs it and visits
 * it with EventStage; a completed event goes on to completed(). An error found there takes the
 * place of the usage, so usage_of gives the reader the token total by a second way.
 */
#include "ai/provider/hugging_face/language_model/responses_api/response/response_stream.h"

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_ai/language_model/responses_api/response/stream_event.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::hugging_face::language_model::responses_api::response {

namespace {

namespace steps = open_ai::language_model::responses_api::response;
constexpr const char* kTarget = kResponseStreamTarget;

// The error is looked at before the usage: a response with both an error and 12 total tokens gives
// only the error item here, and the 12 can come only from usage_of.
std::optional<xresponse::StreamItem> completed(const ResponseCompleted& event) {
  const auto& error = event.response.error;
  // A JSON null counts as no error, just like a missing field. An error that is a bare string, or
  // an object whose message is not text, still gives an error item, with kUnknownError.
  if (error && !error->is_null()) {
    const xjson::Value* message = error->is_object() ? error->find("message") : nullptr;
    if (message && message->is_string()) return xresponse::StreamItem(xstd::error(std::string(message->as_string())));
    return xresponse::StreamItem(xstd::error(kUnknownError));
  }
  if (!event.response.usage) return std::nullopt;
  return steps::usage_event(event.response.usage->total_tokens);
}

struct EventStage {
  std::optional<xresponse::StreamItem> operator()(const ResponseCreated& event) const {
    return steps::created_event(kTarget, event.response.id);
  }
  std::optional<xresponse::StreamItem> operator()(const ResponseOutputTextDelta& event) const {
    XLOG_DEBUG(kTarget, "item_id={}", event.item_id);
    XLOG_DEBUG(kTarget, "delta={}", event.delta);
    return xresponse::Response::text(event.delta);
  }
  std::optional<xresponse::StreamItem> operator()(const ResponseCompleted& event) const { return completed(event); }
  std::optional<xresponse::StreamItem> operator()(const ResponseFailed&) const {
    return xresponse::StreamItem(xstd::error(kStreamFailed));
  }
  // Overload resolution prefers the exact overloads above, so this takes only kinds without one,
  // such as ResponseInProgress. A kind newly added to the variant lands here silently until it
  // gets its own overload.
  template <class Other>
  std::optional<xresponse::StreamItem> operator()(const Other&) const {
    return std::nullopt;
  }
};

// The token count a completed response that failed still reports.
std::optional<std::uint64_t> usage_of(const ResponseStream& event) {
  // The error is not looked at, so a completed event without one gives its total here as well.
  const auto* completed = std::get_if<ResponseCompleted>(&event);
  if (!completed || !completed->response.usage) return std::nullopt;
  return completed->response.usage->total_tokens;
}

}  // namespace

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event) {
  steps::log_stream_event(kTarget, event);
  // The cast hands std::visit the std::variant base itself, so the call does not depend on the
  // library accepting types derived from it.
  return std::visit(EventStage {}, static_cast<const ResponseStream::variant&>(event));
}

std::unique_ptr<xresponse::ProviderEventStream> hugging_face_responses_stream(http_client::AsyncBody body) {
  return xresponse::sse_event_stream<ResponseStream>(
      std::move(body), open_ai::language_model::chat_completions_api::response::response_string_error_body,
      deserialize_hugging_face_response_stream, response_stream_event, usage_of);
}

}  // namespace ai::provider::hugging_face::language_model::responses_api::response
