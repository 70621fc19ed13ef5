#pragma once
// The answers of the OpenAI images API: GPT image models answer with base64
// images (and echo their settings and token usage), DALL-E models with
// download URLs. Unknown members are skipped; a repeated member, a missing
// required one or an unlisted setting spelling makes the answer unreadable.
//
//   auto answer = TRY(xjson::from_str<GptImageResponse>(body));
//   answer.data[0].b64_json;  // the image file, base64-encoded

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::image_model {

struct InputTokensDetails {
  std::optional<std::int64_t> image_tokens;
  std::optional<std::int64_t> text_tokens;
  bool operator==(const InputTokensDetails&) const = default;
};
XJSON_DECLARE_RECORD(InputTokensDetails);

struct Usage {
  std::optional<std::int64_t> input_tokens;
  std::optional<InputTokensDetails> input_tokens_details;
  std::optional<std::int64_t> output_tokens;
  std::optional<std::int64_t> total_tokens;
  bool operator==(const Usage&) const = default;
};
XJSON_DECLARE_RECORD(Usage);

struct GptImageImage {
  xstd::SharedString b64_json;
  std::optional<xstd::SharedString> revised_prompt;
  bool operator==(const GptImageImage&) const = default;
};
XJSON_DECLARE_RECORD(GptImageImage);

struct GptImageResponse {
  std::optional<std::int64_t> created;
  std::vector<GptImageImage> data;
  std::optional<language_model::responses_api::ImageBackground> background;
  std::optional<language_model::responses_api::ImageOutputFormat> output_format;
  std::optional<xstd::SharedString> size;
  std::optional<language_model::responses_api::ImageQuality> quality;
  std::optional<Usage> usage;
  bool operator==(const GptImageResponse&) const = default;
};
XJSON_DECLARE_RECORD(GptImageResponse);

struct DALLEImage {
  std::optional<xstd::SharedString> revised_prompt;
  xstd::SharedString url;
  bool operator==(const DALLEImage&) const = default;
};
XJSON_DECLARE_RECORD(DALLEImage);

struct DALLEResponse {
  std::int64_t created { 0 };
  std::vector<DALLEImage> data;
  bool operator==(const DALLEResponse&) const = default;
};
XJSON_DECLARE_RECORD(DALLEResponse);

}  // namespace ai::provider::open_ai::image_model
