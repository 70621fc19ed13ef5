/*
 * Plain records for what a response reports about its cost and its ending. Usage nests the two
 * detail records, and the counts start at zero.
 */
#pragma once
// Token counts, failure and early-stop reason of a Responses API response.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

namespace ai::provider::open_ai::language_model::responses_api {

struct InputTokensDetails {
  // Part of input_tokens, not an addition to it.
  std::uint64_t cached_tokens { 0 };
  bool operator==(const InputTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(InputTokensDetails);

struct OutputTokensDetails {
  // Likewise already included in output_tokens.
  std::uint64_t reasoning_tokens { 0 };
  bool operator==(const OutputTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(OutputTokensDetails);

struct Usage {
  std::uint64_t input_tokens { 0 };
  InputTokensDetails input_tokens_details {};
  std::uint64_t output_tokens { 0 };
  OutputTokensDetails output_tokens_details {};
  // Stored as reported; nothing here computes or checks it. With 100 input tokens, 40 of them
  // cached, and 50 output tokens, 20 of them reasoning, the total is 150, not 210.
  std::uint64_t total_tokens { 0 };
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

// Why a response failed.
struct ResponseError {
  xstd::SharedString code;
  xstd::SharedString message;
  bool operator==(const ResponseError&) const = default;
};
XJSON_DECLARE_RECORD(ResponseError);

// Why a response stopped early; the reason is free text.
struct IncompleteDetails {
  xstd::SharedString reason;
  bool operator==(const IncompleteDetails&) const = default;
};
XJSON_DECLARE_RECORD(IncompleteDetails);

}  // namespace ai::provider::open_ai::language_model::responses_api
