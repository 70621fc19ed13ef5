#pragma once
// The error detail of a failed Google AI request, whose body is
// {"error": {"code": 400, "message": "...", "status": "INVALID_ARGUMENT"}}.
// Only the message is required; the message is the failure text shown.
//
//   auto body = deserialize_google_error_body(text);
//   if (body) fail_with(body->error.message);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http-client/response.h"
#include "scheduler/task.h"
#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::google_ai::response_error {

struct Error {
  std::optional<std::int64_t> code {};
  std::string message {};
  // As sent ("INVALID_ARGUMENT", ...).
  std::optional<std::string> status {};
  bool operator==(const Error&) const = default;
};
XJSON_DECLARE_RECORD(Error);

// The whole body: {"error": Error}.
struct ResponseError {
  Error error {};
  bool operator==(const ResponseError&) const = default;
};
XJSON_DECLARE_RECORD(ResponseError);

// Reads the value of the body's "error" member.
xstd::Result<Error> deserialize_google_error(const xjson::Value& value);
// Reads a whole error body; nothing but blanks may follow the value.
xstd::Result<ResponseError> deserialize_google_error_body(std::string_view text);

// The failure text of a response with a failure status: the detail's
// message, or "response error, status=" and the status text ("500 Internal
// Server Error") when the body is no Google error body. Reads the whole
// body; logs the reading and the body at error level.
scheduler::Task<std::string> google_error_message(http_client::Response response);

}  // namespace ai::provider::google_ai::response_error
