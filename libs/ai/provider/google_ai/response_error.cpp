#include "ai/provider/google_ai/response_error.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::response_error {

XJSON_RECORD(Error, "Error", XJSON_FIELD(code), XJSON_FIELD(message), XJSON_FIELD(status))
XJSON_RECORD(ResponseError, "ResponseError", XJSON_FIELD(error))

xstd::Result<Error> deserialize_google_error(const xjson::Value& value) { return xjson::from_value<Error>(value); }

xstd::Result<ResponseError> deserialize_google_error_body(std::string_view text) {
  return xjson::from_str<ResponseError>(text);
}

}  // namespace ai::provider::google_ai::response_error
