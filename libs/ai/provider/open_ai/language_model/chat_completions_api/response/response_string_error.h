#pragma once
// The error body whose `error` is a plain text, {"error":"model not loaded"},
// as xAI, DeepSeek, LM Studio and the Hugging Face router send it with a
// failure status. Only read.

#include <string>
#include <string_view>

#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

struct ResponseStringError {
  xstd::SharedString error;
  bool operator==(const ResponseStringError&) const = default;

  const xstd::SharedString& message() const { return error; }
  static ResponseStringError from_status(std::string status) { return { xstd::SharedString(std::move(status)) }; }
};
XJSON_DECLARE_RECORD(ResponseStringError);

// Reads a whole text (nothing but blanks after the value).
xstd::Result<ResponseStringError> deserialize_response_string_error(std::string_view text);

// The `error` text, for the stream frame's fallback error body.
xstd::Result<xstd::SharedString> response_string_error_body(std::string_view text);

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
