/*
 * Declares the record that a lifecycle event's response is read into; the stream decoder takes the
 * reply's id, its token usage and its error from it.
 */
#pragma once
// The response record of the Responses API, as the lifecycle stream events
// carry it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/language_model/responses_api/output_item.h"
#include "ai/provider/open_ai/language_model/responses_api/settings/settings.h"
#include "ai/provider/open_ai/language_model/responses_api/tool.h"
#include "ai/provider/open_ai/language_model/responses_api/usage.h"

namespace ai::provider::open_ai::language_model::responses_api {

// Members that are not optional start from a defined value, so a default-built Response can be
// compared and copied at once.
struct Response {
  std::int64_t created_at { 0 };
  xstd::SharedString id;
  std::optional<IncompleteDetails> incomplete_details;
  std::optional<xstd::SharedString> instructions;
  std::optional<std::uint64_t> max_output_tokens;
  std::optional<std::map<std::string, xstd::SharedString>> metadata;
  // Free text, where Request::model is a catalogue enum, so a name outside the catalogue can be
  // held as it came.
  xstd::SharedString model;
  std::optional<xstd::SharedString> object;
  std::vector<OutputItem> output;
  bool parallel_tool_calls { false };
  std::optional<xstd::SharedString> previous_response_id;
  std::optional<settings::Reasoning> reasoning;
  std::optional<ServiceTier> service_tier;
  ResponseStatus status {};
  // A float here but a double in Request: 0.7 held as a float does not equal the double 0.7, so do
  // not compare the two exactly.
  std::optional<float> temperature;
  std::optional<TextConfig> text;
  std::optional<ToolChoice> tool_choice;
  std::vector<Tool> tools;
  std::optional<float> top_p;
  std::optional<Truncation> truncation;
  // When empty, the stream decoder reports no token total.
  std::optional<Usage> usage;
  std::optional<bool> store;
  std::optional<xstd::SharedString> user;
  std::optional<bool> background;
  std::optional<std::int64_t> completed_at;
  std::optional<std::uint64_t> max_tool_calls;
  std::optional<xstd::SharedString> output_text;
  // Read for a failed response; if it is empty or its message is blank, the decoder uses a fixed
  // text instead.
  std::optional<ResponseError> error;
  // Defaulted in response.cpp; a new member needs no change there except its line in the record
  // description.
  Response();
  Response(const Response&);
  Response(Response&&) noexcept;
  Response& operator=(const Response&);
  Response& operator=(Response&&) noexcept;
  ~Response();
  bool operator==(const Response&) const;
};
XJSON_DECLARE_RECORD(Response);

}  // namespace ai::provider::open_ai::language_model::responses_api
