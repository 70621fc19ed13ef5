#pragma once
// What a provider's failed HTTP response says. Most providers answer a
// failure with {"error":{"message":"..."}} (ResponseError; every other member
// is ignored), Replicate with {"detail":"..."} or {"error":"..."}. When the
// body is not such a body, the status line stands in for the message:
//
//   if (!response.is_success()) {
//     ResponseError error = co_await response_error_from_http_response(std::move(response));
//     co_return xstd::error(error.message().into_string());  // "Incorrect API key provided" or "404 Not Found"
//   }
//
// These records are only read, never written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http-client/response.h"
#include "scheduler/task.h"
#include "xjson/codec.h"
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

// Reads the whole body of a failed response (what was read before a read
// failure is kept; a body that is not UTF-8 counts as empty) and reads it as
// the error body of the provider. Never fails: an unreadable body gives the
// status text as the message. Logs the result at error level with the body.
scheduler::Task<ResponseError> response_error_from_http_response(http_client::Response response);
scheduler::Task<ReplicateDetailError> replicate_response_error_from_http_response(http_client::Response response);

namespace detail {
// The body text as response_error_from_http_response takes it.
scheduler::Task<std::string> read_error_body_text(http_client::AsyncBody& body);
}  // namespace detail

}  // namespace ai::provider::xresponse
