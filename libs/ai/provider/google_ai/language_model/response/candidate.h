#pragma once
// One candidate of a Google AI reply chunk. No field is required: {} is a
// candidate with every field none. The stream decoder uses the parts of its
// content; the rest is read (and checked) like everything else.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/provider/google_ai/language_model/content.h"
#include "ai/provider/google_ai/language_model/response/grounding.h"
#include "ai/provider/google_ai/language_model/response/safety.h"
#include "xjson/codec.h"

namespace ai::provider::google_ai::language_model::response {

struct Candidate {
  std::optional<std::uint64_t> index {};
  std::optional<Content> content {};
  // The provider's text, as sent.
  std::optional<std::string> finish_reason {};
  std::optional<std::string> finish_message {};
  std::optional<std::vector<SafetyRating>> safety_ratings {};
  std::optional<CitationMetadata> citation_metadata {};
  std::optional<GroundingMetadata> grounding_metadata {};
  std::optional<UrlContextMetadata> url_context_metadata {};
  bool operator==(const Candidate&) const = default;
};
XJSON_DECLARE_RECORD(Candidate);

}  // namespace ai::provider::google_ai::language_model::response
