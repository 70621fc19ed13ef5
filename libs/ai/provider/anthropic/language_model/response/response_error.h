#pragma once
// The Anthropic error records: the body of the stream's "error" event and of
// a failed request, {"type":"error","error":{"type":"overloaded_error","message":"..."}}.

#include <optional>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::anthropic::language_model::response {

struct Error {
  // The provider's name for the kind of error; free text.
  xstd::SharedString type;
  xstd::SharedString message;
  bool operator==(const Error&) const = default;
};
XJSON_DECLARE_RECORD(Error);

struct ResponseError {
  Error error;
  std::optional<xstd::SharedString> request_id;
  bool operator==(const ResponseError&) const = default;
};
XJSON_DECLARE_RECORD(ResponseError);

}  // namespace ai::provider::anthropic::language_model::response
