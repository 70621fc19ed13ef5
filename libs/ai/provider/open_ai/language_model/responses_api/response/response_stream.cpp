/*
 * Maps each decoded Responses API event to at most one item of the provider-neutral reply stream.
 * The shared server-sent-event frame parses a payload into a ResponseStream and hands it to
 * response_stream_event, which picks a small helper by the event's kind. The helpers keep no state
 * between events, so whatever an item needs must be in its own event.
 */
#include "ai/provider/open_ai/language_model/responses_api/response/response_stream.h"

#include "ai/provider/open_ai/language_model/responses_api/response/stream_event.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::open_ai::language_model::responses_api::response {

namespace {

using Kind = ResponseStream::Kind;
constexpr const char* kTarget = kResponseStreamTarget;

// The total is the one thing taken from a completed response, as its text has already gone out: a
// total_tokens of 42 becomes a usage item of 42, and missing usage gives no item.
std::optional<xresponse::StreamItem> completed(const LifecycleEvent& event) {
  if (!event.response.usage) return std::nullopt;
  return usage_event(event.response.usage->total_tokens);
}

// A failed response ends the reply as an error: left as nothing, the reply
// would end with the body and pass for a finished answer.
xresponse::StreamItem failed(const LifecycleEvent& event) {
  const auto& error = event.response.error;
  // An error with an empty message is treated like a missing one, so the reader gets the fixed
  // text and not a blank error.
  if (error && !error->message.empty()) return xstd::error(error->message.into_string());
  return xstd::error(kStreamFailed);
}

std::optional<xresponse::StreamItem> item_done(const OutputItemEvent& event) {
  const auto* image = std::get_if<ImageGenerationCall>(&event.item);
  // Other finished items, and an image call without a result, give nothing.
  if (!image || !image->result) return std::nullopt;
  return image_event(*image->result);
}

// Passes on the text a part already has when it is opened; later text comes through the deltas.
std::optional<xresponse::StreamItem> part_added(const ContentPartEvent& event) {
  const auto* text = std::get_if<ContentOutputText>(&event.part);
  if (!text) return std::nullopt;
  XLOG_DEBUG(kTarget, "item_id={}, text={}", event.item_id, text->text);
  return xresponse::Response::text(text->text);
}

// A refusal is the model's whole answer; dropped, the reply would end empty
// with no word of why. Its deltas carry nothing, the finished part carries
// the text.
std::optional<xresponse::StreamItem> part_done(const ContentPartEvent& event) {
  // A finished output text part is dropped here, because its text was already sent as it arrived
  // and would appear twice.
  const auto* refusal = std::get_if<ContentRefusal>(&event.part);
  if (!refusal || refusal->refusal.empty()) return std::nullopt;
  return xresponse::Response::text(refusal->refusal);
}

std::optional<xresponse::StreamItem> text_delta(const TextDeltaEvent& event) {
  XLOG_DEBUG(kTarget, "item_id={}, delta={}", event.item_id, event.delta);
  return xresponse::Response::text(event.delta);
}

// The token count a failed response still reports.
std::optional<std::uint64_t> usage_of(const ResponseStream& event) {
  // Tests the payload and not the kind, so any lifecycle event with usage yields a count, not just
  // a failed one.
  const LifecycleEvent* lifecycle = event.get<LifecycleEvent>();
  if (!lifecycle || !lifecycle->response.usage) return std::nullopt;
  return lifecycle->response.usage->total_tokens;
}

}  // namespace

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event) {
  // Handled ahead of the log call and the switch, so an error event ends here whatever its kind.
  if (const Error* error = event.get<Error>()) return xresponse::StreamItem(xstd::error(error->message));
  log_stream_event(kTarget, event);
  // Each case dereferences the payload type that belongs to its kind. get gives null for another
  // type, so a new case must name the type its kind is parsed into.
  switch (event.kind) {
    case Kind::ResponseCreated: return created_event(kTarget, event.get<LifecycleEvent>()->response.id);
    case Kind::ResponseCompleted: return completed(*event.get<LifecycleEvent>());
    case Kind::ResponseFailed: return failed(*event.get<LifecycleEvent>());
    case Kind::ResponseOutputItemDone: return item_done(*event.get<OutputItemEvent>());
    case Kind::ResponseContentPartAdded: return part_added(*event.get<ContentPartEvent>());
    case Kind::ResponseContentPartDone: return part_done(*event.get<ContentPartEvent>());
    case Kind::ResponseOutputTextDelta: return text_delta(*event.get<TextDeltaEvent>());
    // Kinds without a case are dropped without an error, so an event that carries nothing for the
    // reader does not end the stream.
    default: return std::nullopt;
  }
}

std::unique_ptr<xresponse::ProviderEventStream> open_ai_responses_stream(http_client::AsyncBody body) {
  // The body is moved into the stream. The functions after it cover, in turn, a payload that is no
  // event, parsing, mapping to an item, and the token count of an event.
  return xresponse::sse_event_stream<ResponseStream>(std::move(body), xresponse::response_error_body,
                                                      deserialize_responses_response_stream, response_stream_event, usage_of);
}

}  // namespace ai::provider::open_ai::language_model::responses_api::response
