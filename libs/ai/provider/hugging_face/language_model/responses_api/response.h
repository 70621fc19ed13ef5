#pragma once
// The response records of the Hugging Face Responses API stream: the short
// header that "response.created" carries and the whole final response of
// "response.completed", with its token usage. Read only, never written.
//
//   auto response = TRY(xjson::from_str<Response>(text));
//   if (response.usage) count = response.usage->total_tokens;

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/provider/hugging_face/language_model/responses_api/output_item.h"
#include "xjson/codec.h"
#include "xjson/value.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::language_model::responses_api {

struct InputTokensDetails {
  std::optional<std::uint64_t> cached_tokens;
  bool operator==(const InputTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(InputTokensDetails);

struct OutputTokensDetails {
  std::optional<std::uint64_t> reasoning_tokens;
  bool operator==(const OutputTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(OutputTokensDetails);

struct Usage {
  std::uint64_t input_tokens { 0 };
  std::optional<InputTokensDetails> input_tokens_details;
  std::uint64_t output_tokens { 0 };
  std::optional<OutputTokensDetails> output_tokens_details;
  std::uint64_t total_tokens { 0 };
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

// Why a response stopped early; the reason is free text.
struct IncompleteDetails {
  xstd::SharedString reason;
  bool operator==(const IncompleteDetails&) const = default;
};
XJSON_DECLARE_RECORD(IncompleteDetails);

// The header of a new response.
struct ResponseCreatedPayload {
  xstd::SharedString id;
  std::optional<xstd::SharedString> object;
  std::int64_t created_at { 0 };
  std::optional<xstd::SharedString> status;
  xstd::SharedString model;
  bool operator==(const ResponseCreatedPayload&) const = default;
};
XJSON_DECLARE_RECORD(ResponseCreatedPayload);

// The final response. The JSON-value members keep what they hold, without
// interpreting it (a JSON null there is none).
struct Response {
  xstd::SharedString id;
  xstd::SharedString model;
  std::optional<xstd::SharedString> object;
  std::int64_t created_at { 0 };
  std::optional<xstd::SharedString> status;
  std::optional<xjson::Value> error;
  std::optional<xjson::Value> instructions;
  std::optional<xjson::Value> max_output_tokens;
  std::optional<xjson::Value> metadata;
  std::optional<xjson::Value> tool_choice;
  std::optional<std::vector<xjson::Value>> tools;
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<IncompleteDetails> incomplete_details;
  std::optional<Usage> usage;
  std::vector<OutputItem> output;
  std::optional<xstd::SharedString> output_text;
  bool operator==(const Response&) const = default;
};
XJSON_DECLARE_RECORD(Response);

}  // namespace ai::provider::hugging_face::language_model::responses_api
