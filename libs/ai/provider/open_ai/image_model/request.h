#pragma once
// The OpenAI images API request: the body record shared with xAI's images
// endpoint, the model table, and the generation (JSON) and edit (multipart
// form) requests.
//
//   auto body = Request_ { .model = "gpt-image-1", .n = 1, .prompt = "a cat", .size = "1024x1024" };
//   auto request = TRY(generation_http_request(base, key, body));
//   // POST <base>/v1/images/generations {"model":"gpt-image-1","n":1,"prompt":"a cat","size":"1024x1024"}

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/models.h"
#include "http-client/request.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::image_model {

enum class ResponseFormat { Url, B64Json };
XJSON_DECLARE_ENUM(ResponseFormat);

// Members in wire order; an absent member is left out.
struct Request_ {
  xstd::SharedString model;
  std::int64_t n { 1 };
  xstd::SharedString prompt;
  std::optional<xstd::SharedString> size;
  std::optional<language_model::responses_api::ImageBackground> background;
  std::optional<language_model::responses_api::ImageOutputFormat> output_format;
  std::optional<std::int64_t> output_compression;
  std::optional<language_model::responses_api::ImageQuality> quality;
  std::optional<ResponseFormat> response_format;
  std::optional<language_model::responses_api::InputFidelity> input_fidelity;
  std::optional<std::int64_t> partial_images;
  std::optional<xstd::SharedString> user;
  bool operator==(const Request_&) const = default;
};
XJSON_DECLARE_RECORD(Request_);

// The model of an image id, or "model id should be valid".
xstd::Result<OpenAIImageModel> image_model_from_id(std::string_view model_id);
// The debug name of a model: "GPTImageOne", "DallEThree", ...
std::string_view image_model_debug_name(OpenAIImageModel model);
// True for the GPT image models (answered in base64), false for DALL-E (URLs).
bool is_gpt_image_model(OpenAIImageModel model);

// POST <base>/v1/images/generations with "Authorization" then
// "Content-Type: application/json".
xstd::Result<http_client::Request> generation_http_request(std::string_view base, std::string_view api_key,
                                                           const Request_& body);

// The edit form: model and prompt as text parts, then one "image" part per
// input image that decodes as standard base64, named after its position
// ("0.png", "1.png", ...; an undecodable image still uses up its number).
std::string edit_form_bytes(std::string_view boundary, const Request_& body,
                            std::span<const xstd::SharedString> images);
// POST <base>/v1/images/edits with "Authorization" then the multipart
// content type of `boundary`.
xstd::Result<http_client::Request> edit_http_request(std::string_view base, std::string_view api_key,
                                                     std::string_view boundary, const Request_& body,
                                                     std::span<const xstd::SharedString> images);

}  // namespace ai::provider::open_ai::image_model
