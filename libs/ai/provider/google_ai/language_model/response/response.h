#pragma once
// One chunk of a streamed Google AI generateContent reply (the data of one
// server-sent event): candidates, prompt feedback and usage, each optional.
//
//   auto chunk = TRY(deserialize_response(R"({"candidates":[{"content":{"parts":[{"text":"Hi"}],"role":"model"}}]})"));
//   chunk.candidates->at(0).content->parts;   // one TextPart

#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/google_ai/language_model/response/candidate.h"
#include "ai/provider/google_ai/language_model/response/safety.h"
#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::google_ai::language_model::response {

struct Response {
  std::optional<std::vector<Candidate>> candidates {};
  std::optional<PromptFeedback> prompt_feedback {};
  std::optional<UsageMetadata> usage_metadata {};
  bool operator==(const Response&) const = default;
};
XJSON_DECLARE_RECORD(Response);

// Reads one chunk; the text must hold exactly one JSON value.
xstd::Result<Response> deserialize_response(std::string_view text);

}  // namespace ai::provider::google_ai::language_model::response
