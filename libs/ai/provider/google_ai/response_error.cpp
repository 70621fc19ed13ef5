/*
 * Reads Google's JSON error bodies and turns a failed response into one line of text.
 */
#include "ai/provider/google_ai/response_error.h"

#include "ai/provider/xresponse/response_error.h"
#include "xjson/record.h"
#include "xlog/xlog.h"

namespace ai::provider::google_ai::response_error {

XJSON_RECORD(Error, "Error", XJSON_FIELD(code), XJSON_FIELD(message), XJSON_FIELD(status))
XJSON_RECORD(ResponseError, "ResponseError", XJSON_FIELD(error))

xstd::Result<Error> deserialize_google_error(const xjson::Value& value) { return xjson::from_value<Error>(value); }

xstd::Result<ResponseError> deserialize_google_error_body(std::string_view text) {
  return xjson::from_str<ResponseError>(text);
}

// The response is taken by value so that it outlives the caller's expression while the coroutine
// waits.
scheduler::Task<std::string> google_error_message(http_client::Response response) {
  xresponse::ErrorBody<ResponseError> body = co_await xresponse::read_error_body<ResponseError>(std::move(response));
  // Logging comes before the message is moved out below; afterwards the logged detail would have
  // lost its text.
  XLOG_ERROR("ai::provider::google_ai::response_error", "response_error={}, body={}",
             body.read ? xjson::to_debug(body.read->error) : body.read.error().display_chain(), body.text);
  if (body.read) co_return std::move(body.read).value().error.message;
  // A body of plain HTML with status 500 ends here.
  co_return "response error, status=" + xresponse::status_text(body.status);
}

}  // namespace ai::provider::google_ai::response_error
