#pragma once
// The error body whose `error` is a plain text, {"error":"model not loaded"},
// as DeepSeek, LM Studio and the Hugging Face router send it. Only read.

#include <string_view>

#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

struct ResponseStringError {
  xstd::SharedString error;
  bool operator==(const ResponseStringError&) const = default;
};
XJSON_DECLARE_RECORD(ResponseStringError);

// Reads a whole text (nothing but blanks after the value).
xstd::Result<ResponseStringError> deserialize_response_string_error(std::string_view text);

// The `error` text, for the stream frame's fallback error body.
xstd::Result<xstd::SharedString> response_string_error_body(std::string_view text);

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
