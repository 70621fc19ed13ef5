#pragma once
// Reading a provider's answer to a request that is not a streamed reply:
// json_response reads a 2xx body as a wire record, bytes_response hands a 2xx
// body over unread; any other status becomes an error whose text is the
// provider's own message (or the status text).
//
//   auto sent = co_await client->send(std::move(request));
//   auto response = CO_TRY(std::move(sent));
//   auto result = co_await json_response<ImageResult>(std::move(response));
//   ImageResult image = CO_TRY(std::move(result));   // or "Invalid API key"
//
// Replicate answers failures with its own body: json_response<T, ReplicateDetailError>.
// A body is read whole within http_client::kJsonAnswerBytes (64 MiB): a
// larger one fails with "response body is larger than 64 MiB" as soon as it
// passes the bound.

#include <string>
#include <type_traits>

#include "ai/provider/xresponse/response_error.h"
#include "http-client/async_body.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/result.h"

namespace ai::provider::xresponse {

namespace detail {

inline constexpr const char* kResponseTarget = "ai::provider::xresponse::response";

template <class Shape>
scheduler::Task<Shape> error_body_of(http_client::Response response) {
  if constexpr (std::is_same_v<Shape, ReplicateDetailError>)
    co_return co_await replicate_response_error_from_http_response(std::move(response));
  else
    co_return co_await response_error_from_http_response(std::move(response));
}

// The whole body as UTF-8 text (within the bound of a JSON answer), or the
// read's error.
scheduler::Task<xstd::Result<std::string>> read_body_text(http_client::Response& response);

}  // namespace detail

template <class T, class Shape = ResponseError>
scheduler::Task<xstd::Result<T>> json_response(http_client::Response response) {
  static_assert(std::is_same_v<Shape, ResponseError> || std::is_same_v<Shape, ReplicateDetailError>);
  if (response.is_success()) {
    auto read = co_await detail::read_body_text(response);
    std::string text = CO_TRY(std::move(read));
    XLOG_DEBUG(detail::kResponseTarget, "body={}", text);
    auto value = xjson::from_str<T>(text);
    if (!value) XLOG_ERROR(detail::kResponseTarget, "response format error={}", text);
    co_return value;
  }
  XLOG_DEBUG(detail::kResponseTarget, "http_status={}", response.status);
  Shape error = co_await detail::error_body_of<Shape>(std::move(response));
  XLOG_DEBUG(detail::kResponseTarget, "response_error_message={}", error.message());
  co_return xstd::error(error.message().into_string());
}

// The body of a 2xx response, unread; otherwise the provider's message.
scheduler::Task<xstd::Result<http_client::AsyncBody>> bytes_response(http_client::Response response);

}  // namespace ai::provider::xresponse
