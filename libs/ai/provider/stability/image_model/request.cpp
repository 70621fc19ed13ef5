/*
 * Builds the POST request for a Stability image, with image_http_request adding the headers to the
 * multipart body made by image_body_bytes.
 */
#include "ai/provider/stability/image_model/request.h"

#include "ai/provider/xmedia.h"
#include "xjson/record.h"

namespace ai::provider::stability::image_model {

XJSON_RECORD(Request, "Request", XJSON_FIELD(prompt))

std::string image_body_bytes(const Request& request) {
  // The delimiter is two dashes plus the boundary name, which must match the Content-Type header
  // below. The blank line ends the headers of the part.
  std::string body = "--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n";
  body.append(request.prompt.view());
  body.append("\r\n--boundary--");
  return body;
}

xstd::Result<http_client::Request> image_http_request(std::string_view url, std::string_view api_key,
                                                      const Request& request) {
  return http_client::RequestBuilder()
      .method("POST")
      .uri(url)
      .header("Content-Type", "multipart/form-data; boundary=boundary")
      .header("Accept", "image/*")
      .header("Authorization", http_client::HeaderValue::bearer(api_key))
      .body(http_client::AsyncBody(image_body_bytes(request)));
}

}  // namespace ai::provider::stability::image_model
