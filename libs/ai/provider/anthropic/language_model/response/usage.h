#pragma once
// The Anthropic token counts: in the message of "message_start" and in every
// "message_delta" event. Every count is optional; the stream decoder reads
// only the input and output counts.

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "xjson/codec.h"

namespace ai::provider::anthropic::language_model::response {

// One step of a request that the provider ran in several steps.
struct UsageIteration {
  // An ordinary field holding an enumeration, not a tag.
  UsageIterationKind type { UsageIterationKind::Message };
  std::uint64_t input_tokens { 0 };
  std::uint64_t output_tokens { 0 };
  bool operator==(const UsageIteration&) const = default;
};
XJSON_DECLARE_RECORD(UsageIteration);

struct Usage {
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> cache_creation_input_tokens;
  std::optional<std::uint64_t> cache_read_input_tokens;
  std::optional<std::vector<UsageIteration>> iterations;
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

}  // namespace ai::provider::anthropic::language_model::response
