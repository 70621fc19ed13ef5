#pragma once
// The Hugging Face inference request of an image model: the prompt as
// {"inputs": ...}, posted to <base>/hf-inference/models/<model id>; the
// answer body is the image itself.

#include <string_view>

#include "http-client/request.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::image_model {

struct Request {
  xstd::SharedString inputs;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// "Content-Type: application/json", then "Authorization".
xstd::Result<http_client::Request> image_http_request(std::string_view url, std::string_view api_key,
                                                      const Request& body);

}  // namespace ai::provider::hugging_face::image_model
