#pragma once
// The bound of a response body: whoever reads a body chooses how much of it
// the kind of answer may bring (a model list, a streamed reply, a JSON
// answer read whole) and the body checks it as the bytes arrive; a body
// that declares more (Content-Length) fails before anything is read.
//
//   response.limit_body(16 * kMiB);                       // then read it as it comes
//   auto text = co_await response.read_to_string(kJsonAnswerBytes);
//   // "response body is larger than 64 MiB" once it passes the bound

#include <cstdint>
#include <optional>
#include <string>

#include "http-client/header_map.h"
#include "xstd/result.h"

namespace http_client {

inline constexpr std::uint64_t kMiB = 1024 * 1024;
// Any JSON answer that is read whole before it is parsed.
inline constexpr std::uint64_t kJsonAnswerBytes = 64 * kMiB;

// The declared length of a body, when its Content-Length is one plain
// number and no Transfer-Encoding overrides it.
std::optional<std::uint64_t> content_length(const HeaderMap& headers);

// "100 MiB", "2 GiB", "1000 bytes": a bound as messages name it.
std::string size_text(std::uint64_t bytes);

// "response body is larger than 16 MiB", with the declared length when the
// body declared one.
xstd::Error body_too_large(std::uint64_t max_bytes, std::optional<std::uint64_t> declared = std::nullopt);

}  // namespace http_client
