/*
 * Builds the body of an image prediction and wraps it in an HTTP POST. A caller can cut the model
 * id with split_model_id(), pass the version to image_request() and hand the result to
 * prediction_http_request(), which serialises it through the records declared here.
 */
#include "ai/provider/replicate/image_model/request.h"

#include "ai/provider/xmedia.h"
#include "xjson/record.h"

namespace ai::provider::replicate::image_model {

// Only the prompt is written unconditionally; skip_if_none() leaves an unset option out of the
// JSON.
XJSON_RECORD(ImageInput, "ImageInput", XJSON_FIELD(prompt), XJSON_FIELD(aspect_ratio).skip_if_none(),
             XJSON_FIELD(size).skip_if_none(), XJSON_FIELD(num_outputs).skip_if_none(), XJSON_FIELD(seed).skip_if_none(),
             XJSON_FIELD(image).skip_if_none(), XJSON_FIELD(guidance_scale).skip_if_none(),
             XJSON_FIELD(num_inference_steps).skip_if_none(), XJSON_FIELD(negative_prompt).skip_if_none(),
             XJSON_FIELD(output_format).skip_if_none(), XJSON_FIELD(output_quality).skip_if_none(),
             XJSON_FIELD(strength).skip_if_none(), XJSON_FIELD(mask).skip_if_none(),
             XJSON_FIELD(input_image).skip_if_none(), XJSON_FIELD(input_image_2).skip_if_none(),
             XJSON_FIELD(input_image_3).skip_if_none(), XJSON_FIELD(input_image_4).skip_if_none(),
             XJSON_FIELD(input_image_5).skip_if_none(), XJSON_FIELD(input_image_6).skip_if_none(),
             XJSON_FIELD(input_image_7).skip_if_none(), XJSON_FIELD(input_image_8).skip_if_none())

XJSON_RECORD(Request, "Request", XJSON_FIELD(input), XJSON_FIELD(version).skip_if_none())

ModelIdParts split_model_id(std::string_view model_id) {
  // Both parts are views into the argument, so its text must outlive them. A colon at the very end
  // gives a version that is present but empty.
  std::size_t colon = model_id.find(':');
  if (colon == std::string_view::npos) return { model_id, std::nullopt };
  return { model_id.substr(0, colon), model_id.substr(colon + 1) };
}

Request image_request(xstd::SharedString prompt, std::string_view size, std::int64_t n,
                      std::optional<std::string_view> version) {
  Request request;
  request.input.prompt = std::move(prompt);
  if (!size.empty()) request.input.size = xstd::SharedString(std::string(size));
  // With n at 1, 0 or below the member stays unset and is left out of the body.
  if (n >= 2) request.input.num_outputs = n;
  if (version) request.version = xstd::SharedString(std::string(*version));
  return request;
}

xstd::Result<http_client::Request> prediction_http_request(std::string_view url, std::string_view token,
                                                           const Request& body) {
  // The body is serialised here, so later changes to `body` do not affect the request.
  return http_client::RequestBuilder()
      .method("POST")
      .uri(url)
      .header("Content-Type", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(token))
      .header("Prefer", "wait")
      .body(http_client::AsyncBody(xjson::to_json(body)));
}

}  // namespace ai::provider::replicate::image_model
