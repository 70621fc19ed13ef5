/*
 * Turns the lines of a streamed reply body into provider events. LineEventStream supplies the
 * lines, and GoogleLineHandler drops those without the data prefix, parses the rest and answers
 * with an event or an error. response_event builds the event from a chunk's content and token
 * count, and event_content merges the candidates after candidate_content has removed thoughts and
 * converted the parts. The handler keeps no state, so each line is judged alone.
 */
#include "ai/provider/google_ai/language_model/response/response_stream.h"

#include <string_view>
#include <utility>
#include <vector>

#include "ai/provider/google_ai/response_error.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace ai::provider::google_ai::language_model::response {

namespace {

constexpr const char* kTarget = "ai::provider::google_ai::language_model::response::response_stream";
// Limits only the debug copy of a line; parsing gets the whole line.
constexpr std::size_t kLoggedLineChars = 1024;

class GoogleLineHandler final : public xresponse::LineHandler {
 public:
  std::optional<xresponse::StreamItem> on_line(std::string_view line) override {
    if (xlog::enabled(xlog::Level::Debug))
      XLOG_DEBUG(kTarget, "text={}", xstd::string_utf::truncate_chars_ellipsis(line, kLoggedLineChars));
    constexpr std::string_view kData = "data: ";
    // Blank lines and other event fields end here without an item. The space belongs to the
    // prefix, so "data:{}" is skipped too. "data: [DONE]" passes and then fails as JSON, which
    // gives an error item.
    if (!line.starts_with(kData)) return std::nullopt;
    const std::string_view payload = line.substr(kData.size());
    auto chunk = deserialize_response(payload);
    if (!chunk) {
      XLOG_ERROR(kTarget, "Invalid response format, error={}, text={}", chunk.error().display_chain(), payload);
      return xresponse::StreamItem(xstd::error("Unexpected error: Invalid response format"));
    }
    XLOG_DEBUG(kTarget, "response={}", xjson::to_debug(*chunk));
    // An error body reads as a chunk without members (every member is
    // optional); it must not pass for an empty piece of the reply.
    if (*chunk == Response {}) {
      // If the payload is no error body either, as with {}, the empty chunk goes on as an event
      // without content or count. {"candidates":[]} never gets here, because its list is set and
      // so differs from a default Response.
      if (auto failure = response_error::deserialize_google_error_body(payload)) {
        XLOG_ERROR(kTarget, "response_error={}", xjson::to_debug(failure->error));
        return xresponse::StreamItem(xstd::error("API error: " + failure->error.message));
      }
    }
    return xresponse::StreamItem(response_event(*chunk));
  }

  std::optional<xresponse::StreamItem> on_read_error(const xresponse::LineReadError& error) override {
    XLOG_ERROR(kTarget, "Error from server, error={}", error.message);
    // The cause goes to the log only; the caller gets this fixed text.
    return xresponse::StreamItem(xstd::error("Unexpected error from server"));
  }
};

// A thought summary is the model's reasoning, not its answer.
bool is_thought(const Part& part) {
  // get_if gives null for other kinds of part, so only text can count as a thought, and an unset
  // flag means it is not one.
  const auto* text = std::get_if<TextPart>(&part);
  return text && text->thought.value_or(false);
}

// None for a content of thought summaries only: it holds no answer.
std::optional<ai::Content> candidate_content(const Content& content) {
  // Points into content.parts, which stays unchanged for the whole call, so no part is copied for
  // the filtering.
  std::vector<const Part*> answer;
  answer.reserve(content.parts.size());
  for (const Part& part : content.parts)
    if (!is_thought(part)) answer.push_back(&part);
  // Two thoughts out of two parts give none, but a content with no parts at all goes on and gives
  // an empty part list.
  if (answer.empty() && !content.parts.empty()) return std::nullopt;
  // Counted after the filtering: a thought followed by "Hi" gives the plain text "Hi", not a list
  // of one part.
  if (answer.size() == 1) {
    if (const auto* text = std::get_if<TextPart>(answer.front())) return text->text;
  }
  std::vector<ai::Part> parts;
  for (const Part* part : answer) {
    // Kinds other than text and inline data add nothing, so a content holding only such a part
    // gives an empty list, not none.
    if (const auto* text = std::get_if<TextPart>(part))
      parts.push_back(ai::Part::text(text->text));
    else if (const auto* data = std::get_if<InlineDataPart>(part))
      parts.push_back(ai::Base64FilePart { ai::Base64File { data->inline_data.data } });
  }
  return parts;
}

}  // namespace

std::optional<ai::Content> event_content(const Response& chunk) {
  if (!chunk.candidates) return std::nullopt;
  std::optional<ai::Content> out;
  for (const Candidate& candidate : *chunk.candidates) {
    if (!candidate.content) continue;
    std::optional<ai::Content> answer = candidate_content(*candidate.content);
    if (!answer) continue;
    ai::Content next = std::move(*answer);
    // The first candidate with an answer becomes the base, even if it is not the first in the
    // list.
    if (!out) {
      out = std::move(next);
      continue;
    }
    // A null text() means the content is a part list, which is why parts() is dereferenced below
    // without a test.
    if (const auto* text = next.text()) {
      out->push_part(ai::Part::text(*text));
    } else {
      for (const ai::Part& part : *next.parts()) out->push_part(part);
    }
  }
  return out;
}

std::optional<std::uint64_t> event_token_count(const Response& chunk) {
  if (!chunk.usage_metadata || !chunk.usage_metadata->total_token_count) return std::nullopt;
  const std::int64_t total = *chunk.usage_metadata->total_token_count;
  // Must come before the cast, which would turn -1 into 18446744073709551615.
  if (total < 0) return std::nullopt;
  return static_cast<std::uint64_t>(total);
}

xresponse::Response response_event(const Response& chunk) {
  xresponse::Response event;
  event.content = event_content(chunk);
  event.token_count = event_token_count(chunk);
  return event;
}

// The stream takes over the body and gets a handler of its own.
std::unique_ptr<xresponse::ProviderEventStream> google_ai_response_stream(http_client::AsyncBody body) {
  return std::make_unique<xresponse::LineEventStream>(std::move(body), std::make_unique<GoogleLineHandler>());
}

}  // namespace ai::provider::google_ai::language_model::response
