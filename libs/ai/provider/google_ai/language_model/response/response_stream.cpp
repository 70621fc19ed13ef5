#include "ai/provider/google_ai/language_model/response/response_stream.h"

#include <utility>
#include <vector>

namespace ai::provider::google_ai::language_model::response {

namespace {

ai::Content candidate_content(const Content& content) {
  if (content.parts.size() == 1) {
    if (const auto* text = std::get_if<TextPart>(&content.parts.front())) return text->text;
  }
  std::vector<ai::Part> parts;
  for (const Part& part : content.parts) {
    if (const auto* text = std::get_if<TextPart>(&part))
      parts.push_back(ai::Part::text(text->text));
    else if (const auto* data = std::get_if<InlineDataPart>(&part))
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
    ai::Content next = candidate_content(*candidate.content);
    if (!out) {
      out = std::move(next);
      continue;
    }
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
  if (total < 0) return std::nullopt;
  return static_cast<std::uint64_t>(total);
}

}  // namespace ai::provider::google_ai::language_model::response
