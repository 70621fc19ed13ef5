/*
 * Turns the payloads of a streamed reply into items for the caller. Each payload is parsed into a
 * ResponseStream and visited by EventStage, which yields text, a token count, an error or nothing.
 * The stage of a stream owns one StreamState, which carries the input tokens of the start event to
 * later usage reports, so events must pass in arrival order with the same state.
 */
#include "ai/provider/anthropic/language_model/response/response_stream.h"

#include <limits>
#include <string>

#include "ai/provider/xresponse/response_stream.h"
#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

XJSON_RECORD(MessageStartEvent, "MessageStart", XJSON_FIELD(message))
XJSON_RECORD(ContentBlockStartEvent, "ContentBlockStart", XJSON_FIELD(index), XJSON_FIELD(content_block))
XJSON_RECORD(ContentBlockDeltaEvent, "ContentBlockDelta", XJSON_FIELD(index), XJSON_FIELD(delta))
XJSON_RECORD(ContentBlockStopEvent, "ContentBlockStop", XJSON_FIELD(index))
XJSON_RECORD(MessageDeltaEvent, "MessageDelta", XJSON_FIELD(delta), XJSON_FIELD(usage))

XJSON_TAGGED(ResponseStream, "ResponseStream", "type", xjson::fields("message_start", "MessageStart"),
             xjson::fields("content_block_start", "ContentBlockStart"),
             xjson::fields("content_block_delta", "ContentBlockDelta"),
             xjson::fields("content_block_stop", "ContentBlockStop"), xjson::fields("message_delta", "MessageDelta"),
             xjson::unit("message_stop", "MessageStop"), xjson::unit("ping", "Ping"), xjson::wraps("error", "Error"))

xstd::Result<ResponseStream> deserialize_anthropic_response_stream(std::string_view payload) {
  return xjson::from_str<ResponseStream>(payload);
}

// An absent count adds nothing: 12 output tokens alone give 12. Cache counts and iterations stay
// out of the sum.
std::optional<std::uint64_t> usage_token_sum(const Usage& usage) {
  std::uint64_t sum = usage.output_tokens.value_or(0);
  if (usage.input_tokens) {
    const std::uint64_t input = *usage.input_tokens;
    // Compares by subtraction because sum + input could wrap. With a sum of 5, an input of max - 5
    // still adds up to max, and a larger one is held at max.
    sum = input > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max() : sum + input;
  }
  if (sum == 0) return std::nullopt;
  return sum;
}

namespace {

xresponse::Response text_event(std::string text) { return xresponse::Response::text(xstd::SharedString(std::move(text))); }

// The visitor has an overload for each alternative and no catch-all, so a new event kind does not
// compile until it is handled here. Events come by non-const reference so that their strings can
// be moved out.
struct EventStage {
  // Being a reference, it can be written through from the const call operators; it must outlive
  // the visit.
  StreamState& state;

  std::optional<xresponse::StreamItem> operator()(MessageStartEvent& start) const {
    std::string text;
    // Several text items are joined without a separator into one string; items of other kinds are
    // skipped.
    for (const Content& item : start.message.content)
      if (const auto* block = std::get_if<TextBlock>(&item)) text += block->text;
    std::optional<std::uint64_t> tokens;
    if (start.message.usage) {
      tokens = usage_token_sum(*start.message.usage);
      // Copied even when none, so a start event with usage replaces an earlier count, while one
      // without usage leaves the state alone.
      state.input_tokens = start.message.usage->input_tokens;
    }
    if (text.empty() && !tokens) return std::nullopt;
    xresponse::Response event;
    if (!text.empty()) event.content = ai::Content(xstd::SharedString(std::move(text)));
    event.token_count = tokens;
    return event;
  }
  std::optional<xresponse::StreamItem> operator()(ContentBlockStartEvent& start) const {
    if (auto* block = std::get_if<TextBlock>(&start.content_block)) return text_event(std::move(block->text));
    return std::nullopt;
  }
  std::optional<xresponse::StreamItem> operator()(ContentBlockDeltaEvent& delta) const {
    if (auto* text = std::get_if<TextDelta>(&delta.delta)) return text_event(std::move(text->text));
    return std::nullopt;
  }
  std::optional<xresponse::StreamItem> operator()(MessageDeltaEvent& delta) const {
    Usage usage = delta.usage;
    // Fills the gap only when the count is absent; a reported 0 stands. After a start with 25
    // input tokens, a delta with 10 output tokens alone gives 35.
    if (!usage.input_tokens) usage.input_tokens = state.input_tokens;
    std::optional<std::uint64_t> tokens = usage_token_sum(usage);
    if (!tokens) return std::nullopt;
    xresponse::Response event;
    event.token_count = tokens;
    return event;
  }
  // Only the message travels on; the error's type and the request_id end here.
  std::optional<xresponse::StreamItem> operator()(ResponseError& error) const {
    return xresponse::StreamItem(xstd::error(error.error.message.into_string()));
  }
  std::optional<xresponse::StreamItem> operator()(ContentBlockStopEvent&) const { return std::nullopt; }
  std::optional<xresponse::StreamItem> operator()(MessageStopEvent&) const { return std::nullopt; }
  std::optional<xresponse::StreamItem> operator()(PingEvent&) const { return std::nullopt; }
};

}  // namespace

std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event, StreamState& state) {
  // The cast names the std::variant base for the visit and keeps the event an lvalue, as the
  // overloads need.
  return std::visit(EventStage { state }, static_cast<ResponseStream::variant&>(event));
}

// For an event taken alone: with no start event remembered, a "message_delta" of 10 output tokens
// and no input count gives 10.
std::optional<xresponse::StreamItem> response_stream_event(ResponseStream event) {
  StreamState fresh;
  return response_stream_event(std::move(event), fresh);
}

namespace {

class AnthropicStage final : public xresponse::SseEventStage {
 public:
  xstd::Result<std::optional<xresponse::StreamItem>> on_payload(std::string_view payload) override {
    auto read = deserialize_anthropic_response_stream(payload);
    // An unreadable payload is returned as a failed result, unlike an "error" event, which reads
    // well and becomes an error item.
    if (!read) return std::move(read).error();
    return response_stream_event(std::move(read).value(), m_state);
  }

 private:
  // Lives as long as the stage, and each body gets a new stage, so replies never share token
  // counts.
  StreamState m_state;
};

}  // namespace

std::unique_ptr<xresponse::ProviderEventStream> anthropic_response_stream(http_client::AsyncBody body) {
  return xresponse::sse_event_stream(std::move(body), xresponse::response_error_body, std::make_unique<AnthropicStage>());
}

}  // namespace ai::provider::anthropic::language_model::response
