#pragma once
// The Stability image request: the prompt as the only part of a multipart
// body with the fixed boundary "boundary", posted to <base>/generate/<model
// id> with "Accept: image/*"; the answer body is the image itself.

#include <string>
#include <string_view>

#include "http-client/request.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::stability::image_model {

struct Request {
  xstd::SharedString prompt;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// "--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n<prompt>\r\n--boundary--",
// with no line break after the closing delimiter.
std::string image_body_bytes(const Request& request);

// "Content-Type", "Accept: image/*", then "Authorization".
xstd::Result<http_client::Request> image_http_request(std::string_view url, std::string_view api_key,
                                                      const Request& request);

}  // namespace ai::provider::stability::image_model
