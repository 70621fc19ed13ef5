#pragma once
// Safety ratings, usage metadata and prompt feedback of a Google AI reply
// chunk. Every field is optional; categories, probabilities, severities and
// block reasons are kept as the provider's text, never mapped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/codec.h"

namespace ai::provider::google_ai::language_model::response {

struct SafetyRating {
  std::optional<std::string> category {};
  std::optional<std::string> probability {};
  std::optional<double> probability_score {};
  std::optional<std::string> severity {};
  std::optional<double> severity_score {};
  std::optional<bool> blocked {};
  bool operator==(const SafetyRating&) const = default;
};
XJSON_DECLARE_RECORD(SafetyRating);

struct UsageMetadata {
  std::optional<std::uint64_t> prompt_token_count {};
  std::optional<std::uint64_t> cached_content_token_count {};
  std::optional<std::uint64_t> candidates_token_count {};
  std::optional<std::uint64_t> tool_use_prompt_token_count {};
  std::optional<std::uint64_t> thoughts_token_count {};
  // Signed: a negative total is read and then not used as a token count,
  // so a bad total does not cost the chunk its content.
  std::optional<std::int64_t> total_token_count {};
  std::optional<std::string> traffic_type {};
  bool operator==(const UsageMetadata&) const = default;
};
XJSON_DECLARE_RECORD(UsageMetadata);

struct PromptFeedback {
  std::optional<std::string> block_reason {};
  std::optional<std::vector<SafetyRating>> safety_ratings {};
  std::optional<std::string> block_reason_message {};
  bool operator==(const PromptFeedback&) const = default;
};
XJSON_DECLARE_RECORD(PromptFeedback);

}  // namespace ai::provider::google_ai::language_model::response
