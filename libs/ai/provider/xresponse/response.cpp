/*
 * Reads answer bodies whole as checked text, or passes a successful body on unread. Failures
 * become an error holding only the message.
 */
#include "ai/provider/xresponse/response.h"

#include "xstd/string_utf.h"

namespace ai::provider::xresponse {

namespace detail {

scheduler::Task<xstd::Result<std::string>> read_body_text(http_client::Response& response) {
  auto read = co_await response.read_to_string(http_client::kJsonAnswerBytes);
  std::string text = CO_TRY(std::move(read));
  // Checked on the joined text, so a character split between two chunks is still accepted.
  if (!xstd::string_utf::is_valid_utf8(text)) co_return xstd::error("stream did not contain valid UTF-8");
  co_return text;
}

}  // namespace detail

scheduler::Task<xstd::Result<http_client::AsyncBody>> bytes_response(http_client::Response response) {
  if (response.is_success()) co_return std::move(response.body);
  ResponseError error = co_await response_error_from_http_response(std::move(response));
  co_return xstd::error(error.message().into_string());
}

}  // namespace ai::provider::xresponse
