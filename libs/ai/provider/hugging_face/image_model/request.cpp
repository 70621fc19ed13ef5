/*
 * Builds, but does not send, the POST request for a Hugging Face image model, with the prompt as
 * its JSON body.
 */
#include "ai/provider/hugging_face/image_model/request.h"

#include "ai/provider/xmedia.h"
#include "xjson/record.h"

namespace ai::provider::hugging_face::image_model {

XJSON_RECORD(Request, "Request", XJSON_FIELD(inputs))

xstd::Result<http_client::Request> image_http_request(std::string_view url, std::string_view api_key,
                                                      const Request& body) {
  // The url is used as given, so the caller must already have put the model id in it.
  return http_client::RequestBuilder()
      .method("POST")
      .uri(url)
      .header("Content-Type", "application/json")
      .header("Authorization", http_client::HeaderValue::bearer(api_key))
      .body(http_client::AsyncBody(xjson::to_json(body)));
}

}  // namespace ai::provider::hugging_face::image_model
