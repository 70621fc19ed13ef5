/*
 * Turns the data lines of a Bedrock reply into stream items. The shared SSE stream hands each
 * payload to BedrockStage, which parses it into an event and lets event_step decide whether it
 * gives text, an error or nothing.
 */
#include "ai/provider/amazon_bedrock/language_model/response/response_stream.h"

#include <string_view>

#include <fmt/format.h>

#include "ai/provider/xresponse/response_stream.h"

namespace ai::provider::amazon_bedrock::language_model::response {

namespace {

// The fallback stands in only for an absent message. "Slow down" gives "Bedrock throttling: Slow
// down", while a message that is present but empty leaves the bare prefix.
xstd::Error exception_error(std::string_view prefix, const StreamError& error, std::string_view fallback) {
  return xstd::Error(fmt::format("{}{}", prefix, error.message ? std::string_view(*error.message) : fallback));
}

class BedrockStage final : public xresponse::SseEventStage {
 public:
  xstd::Result<std::optional<xresponse::StreamItem>> on_payload(std::string_view payload) override {
    auto event = deserialize_bedrock_stream_event(payload);
    if (!event) return std::move(event).error();
    // An error body reads as an event without members (unknown members are
    // skipped); it must not pass for a line that carries nothing.
    if (*event == StreamEvent {}) {
      if (auto message = xresponse::response_error_body(payload))
        return std::optional<xresponse::StreamItem>(xstd::error("API error: " + message.value().into_string()));
    }
    auto step = event_step(*event);
    // Three outcomes: no step means the event adds nothing to the reply, a failed step becomes an
    // error item, and the rest is text. The second test looks at the result, not the text, so an
    // empty delta still yields an item.
    if (!step) return std::optional<xresponse::StreamItem>();
    if (!*step) return std::optional<xresponse::StreamItem>(std::move(*step).error());
    return std::optional<xresponse::StreamItem>(xresponse::Response::text(std::move(*step).value()));
  }
};

}  // namespace

// An event holding both an exception and a text delta gives the error, and its text is dropped.
std::optional<xstd::Result<xstd::SharedString>> event_step(const StreamEvent& event) {
  using Step = xstd::Result<xstd::SharedString>;
  if (event.internal_server_exception)
    return Step(exception_error("Bedrock internal server error: ", *event.internal_server_exception, "Unknown error"));
  if (event.model_stream_error_exception)
    return Step(exception_error("Bedrock model stream error: ", *event.model_stream_error_exception, "Unknown error"));
  if (event.throttling_exception)
    return Step(exception_error("Bedrock throttling: ", *event.throttling_exception, "Request throttled"));
  if (event.validation_exception)
    return Step(exception_error("Bedrock validation error: ", *event.validation_exception, "Validation error"));
  // Each level is optional, so a delta without text falls through to none.
  if (event.content_block_delta && event.content_block_delta->delta && event.content_block_delta->delta->text)
    return Step(xstd::SharedString(*event.content_block_delta->delta->text));
  return std::nullopt;
}

std::unique_ptr<xresponse::ProviderEventStream> bedrock_response_stream(http_client::AsyncBody body) {
  return xresponse::sse_event_stream(std::move(body), xresponse::response_error_body, std::make_unique<BedrockStage>());
}

}  // namespace ai::provider::amazon_bedrock::language_model::response
