#pragma once
// What a provider's failed HTTP response says. Most providers answer a
// failure with {"error":{"message":"..."}} (ResponseError; every other member
// is ignored), some with {"error":"..."} (ResponseStringError), Replicate
// with {"detail":"..."} or {"error":"..."}. When the body is not the
// provider's record, the status line stands in for the message:
//
//   if (!response.is_success()) {
//     ResponseError error = co_await response_error_from_http_response(std::move(response));
//     co_return xstd::error(error.message().into_string());  // "Incorrect API key provided" or "404 Not Found"
//   }
//   auto plain = co_await response_error_from_http_response<ResponseStringError>(std::move(response));
//
// These records are only read, never written.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http-client/response.h"
#include "scheduler/task.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::xresponse {

// The failure detail of a ResponseError.
struct Error {
  xstd::SharedString message;
  bool operator==(const Error&) const = default;
};
XJSON_DECLARE_RECORD(Error);

// The common error body {"error":{"message":...}}.
struct ResponseError {
  Error error;
  bool operator==(const ResponseError&) const = default;

  const xstd::SharedString& message() const { return error.message; }
  static ResponseError with_message(xstd::SharedString message) { return ResponseError { Error { std::move(message) } }; }
  static ResponseError from_status(std::string status) { return with_message(xstd::SharedString(std::move(status))); }
};
XJSON_DECLARE_RECORD(ResponseError);

// Reads a whole text (nothing but blanks after the value) as a ResponseError.
xstd::Result<ResponseError> deserialize_response_error(std::string_view text);

// The Replicate error body as it is read: absent and null both give none.
struct RawReplicateDetailError {
  std::optional<xstd::SharedString> detail;
  std::optional<xstd::SharedString> error;
  bool operator==(const RawReplicateDetailError&) const = default;
};
XJSON_DECLARE_RECORD(RawReplicateDetailError);

// The Replicate error body as it is kept, with the text that stands for it.
struct ReplicateDetailError {
  std::optional<xstd::SharedString> detail;
  std::optional<xstd::SharedString> error;
  xstd::SharedString resolved_message;
  bool operator==(const ReplicateDetailError&) const = default;

  const xstd::SharedString& message() const { return resolved_message; }
  // `detail` when not empty, else `error` when not empty, else "unknown replicate error".
  static ReplicateDetailError resolve(RawReplicateDetailError raw);
};
XJSON_DECLARE_RECORD(ReplicateDetailError);

// "404 Not Found", "429 Too Many Requests"; "599 <unknown status code>" for
// a code without a standard reason phrase.
std::string status_text(std::uint16_t status);
// The standard reason phrase of a status code, or none.
std::optional<std::string_view> canonical_reason(std::uint16_t status);

namespace detail {
// The body text as response_error_from_http_response takes it, within the
// bound of a JSON answer.
scheduler::Task<std::string> read_error_body_text(http_client::Response& response);
void log_response_error(std::string_view debug_form, std::string_view body);
}  // namespace detail

// An error record a failed response is read into, with the record that
// stands for the status text when the body is not one.
template <class R>
concept ErrorRecord = requires(std::string status) {
  { R::from_status(std::move(status)) } -> std::same_as<R>;
};

// The body of a failed response: its text (what was read before a read
// failure or the bound is kept; a body that is not UTF-8 counts as empty) and that text
// read as an R, nothing but blanks after the value.
template <class R>
struct ErrorBody {
  xstd::Result<R> read;
  std::string text;
  std::uint16_t status { 0 };
};

template <class R>
scheduler::Task<ErrorBody<R>> read_error_body(http_client::Response response) {
  std::string text = co_await detail::read_error_body_text(response);
  xstd::Result<R> read = xjson::from_str<R>(text);
  co_return ErrorBody<R> { std::move(read), std::move(text), response.status };
}

// Reads the whole body of a failed response as the provider's error record.
// Never fails: a body that is not the record gives the status text as the
// message. Logs the record at error level with the body, whole.
template <ErrorRecord R = ResponseError>
scheduler::Task<R> response_error_from_http_response(http_client::Response response) {
  ErrorBody<R> body = co_await read_error_body<R>(std::move(response));
  R error = body.read ? std::move(body.read).value() : R::from_status(status_text(body.status));
  if (xlog::enabled(xlog::Level::Error)) detail::log_response_error(xjson::to_debug(error), body.text);
  co_return error;
}

scheduler::Task<ReplicateDetailError> replicate_response_error_from_http_response(http_client::Response response);

}  // namespace ai::provider::xresponse
