/*
 * Builds the HTTP requests for generating and editing images from one body record, and looks up
 * image models by id. A generation sends the whole record as JSON, while an edit sends the form
 * from edit_form_bytes, which takes only the model and prompt from the record. Both append a path
 * starting with "/v1" to the base, so the base must come without that part and without a closing
 * slash. The functions only build requests; sending them is left to the caller.
 */
#include "ai/provider/open_ai/image_model/request.h"

#include <vector>

#include "ai/provider/xmedia.h"
#include "http-client/multipart.h"
#include "xjson/record.h"
#include "xstd/base64.h"

namespace ai::provider::open_ai::image_model {

XJSON_ENUM(ResponseFormat, { "url", "Url" }, { "b64_json", "B64Json" })

XJSON_RECORD(Request_, "Request_", XJSON_FIELD(model), XJSON_FIELD(n), XJSON_FIELD(prompt),
             XJSON_FIELD(size).skip_if_none(), XJSON_FIELD(background).skip_if_none(),
             XJSON_FIELD(output_format).skip_if_none(), XJSON_FIELD(output_compression).skip_if_none(),
             XJSON_FIELD(quality).skip_if_none(), XJSON_FIELD(response_format).skip_if_none(),
             XJSON_FIELD(input_fidelity).skip_if_none(), XJSON_FIELD(partial_images).skip_if_none(),
             XJSON_FIELD(user).skip_if_none())

namespace {

// Indexed by the numeric value of OpenAIImageModel, so the names must stand in the order of its
// enumerators. A new enumerator needs its name at the same position, or the lookup gives a wrong
// name or reads past the end.
constexpr std::string_view kDebugNames[] = { "GPTImageOnePointFive", "GPTImageOne", "GPTImageOneMini",
                                             "ChatGPTImageLatest",   "DallEThree",  "DallETwo" };

}  // namespace

xstd::Result<OpenAIImageModel> image_model_from_id(std::string_view model_id) {
  auto model = open_ai_image_model_from_str(model_id);
  if (!model) return xstd::error("model id should be valid");
  return model;
}

std::string_view image_model_debug_name(OpenAIImageModel model) { return kDebugNames[static_cast<std::size_t>(model)]; }

// Decided by exclusion: a newly added enumerator counts as a GPT image model until it is named
// here.
bool is_gpt_image_model(OpenAIImageModel model) {
  return model != OpenAIImageModel::DallEThree && model != OpenAIImageModel::DallETwo;
}

xstd::Result<http_client::Request> generation_http_request(std::string_view base, std::string_view api_key,
                                                           const Request_& body) {
  std::string json;
  json.reserve(128);
  json = xjson::to_json(body);
  return http_client::RequestBuilder()
      .method("POST")
      .uri(std::string(base) + "/v1/images/generations")
      .header("Authorization", http_client::HeaderValue::bearer(api_key))
      .header("Content-Type", "application/json")
      .body(http_client::AsyncBody(std::move(json)));
}

std::string edit_form_bytes(std::string_view boundary, const Request_& body,
                            std::span<const xstd::SharedString> images) {
  std::vector<http_client::FormPart> parts;
  // The third member is the file name. Text parts have none, which sets them apart from the image
  // parts below.
  parts.push_back({ "model", body.model.into_string(), std::nullopt, "text/plain;charset=UTF-8" });
  parts.push_back({ "prompt", body.prompt.into_string(), std::nullopt, "text/plain;charset=UTF-8" });
  for (std::size_t i = 0; i < images.size(); ++i) {
    auto decoded = xstd::base64::decode(images[i].view());
    // NOTE: an image that does not decode is left out; its number stays used.
    if (!decoded) continue;
    // The number is the input's index, not a count of parts written: when the second of three
    // images fails to decode, the form holds "0.png" and "2.png". Building the string from two
    // iterators keeps zero bytes inside the image data.
    parts.push_back({ "image", std::string(decoded->begin(), decoded->end()), std::to_string(i) + ".png", "image/png" });
  }
  return http_client::multipart_form_bytes(boundary, parts);
}

xstd::Result<http_client::Request> edit_http_request(std::string_view base, std::string_view api_key,
                                                     std::string_view boundary, const Request_& body,
                                                     std::span<const xstd::SharedString> images) {
  // The same boundary goes into the content type and into the form bytes. The two must agree, or
  // the receiver cannot split the body into its parts.
  return http_client::RequestBuilder()
      .method("POST")
      .uri(std::string(base) + "/v1/images/edits")
      .header("Authorization", http_client::HeaderValue::bearer(api_key))
      .header("Content-Type", http_client::multipart_content_type(boundary))
      .body(http_client::AsyncBody(edit_form_bytes(boundary, body, images)));
}

}  // namespace ai::provider::open_ai::image_model
