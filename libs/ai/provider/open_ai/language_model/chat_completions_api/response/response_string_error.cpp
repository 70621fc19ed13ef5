/*
 * Reads the error body whose error is a plain text and hands on just that text.
 */
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

XJSON_RECORD(ResponseStringError, "ResponseStringError", XJSON_FIELD(error))

xstd::Result<ResponseStringError> deserialize_response_string_error(std::string_view text) {
  return xjson::from_str<ResponseStringError>(text);
}

xstd::Result<xstd::SharedString> response_string_error_body(std::string_view text) {
  auto read = deserialize_response_string_error(text);
  // A body of another shape, such as {"error":{"message":"x"}}, ends here with the read error,
  // because error must be a string.
  if (!read) return std::move(read).error();
  return std::move(read).value().error;
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
