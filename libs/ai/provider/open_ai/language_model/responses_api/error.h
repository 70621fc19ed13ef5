#pragma once
// The record of the Responses stream's "error" event. Its own "type" key is
// the event tag, so a record read from the stream has `error_type` none.

#include <cstdint>
#include <optional>
#include <string>

#include "xjson/codec.h"

namespace ai::provider::open_ai::language_model::responses_api {

struct Error {
  // Optional: the official schema allows null.
  std::optional<std::string> code;
  std::string message;
  std::optional<std::string> error_type;  // JSON "type"
  std::optional<std::string> param;
  std::optional<std::int64_t> sequence_number;
  bool operator==(const Error&) const = default;
};
XJSON_DECLARE_RECORD(Error);

}  // namespace ai::provider::open_ai::language_model::responses_api
