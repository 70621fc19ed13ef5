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

}  // namespace ai::provider::google_ai::response_error
