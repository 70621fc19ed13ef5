/*
 * Reads the declared length from the headers and words the error for a body that passes its bound.
 */
#include "http-client/body_limit.h"

namespace http_client {

std::optional<std::uint64_t> content_length(const HeaderMap& headers) {
  if (headers.contains("Transfer-Encoding")) return std::nullopt;
  const auto* value = headers.get("Content-Length");
  if (!value) return std::nullopt;
  const std::string& text = value->bytes();
  // Any 19 digits fit in 64 bits, so the loop cannot overflow; a longer number counts as
  // undeclared.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

std::string size_text(std::uint64_t bytes) {
  // GiB goes first because its multiples are MiB multiples too; 1536 MiB stays in MiB, and zero
  // falls through to "0 bytes".
  if (bytes > 0 && bytes % (1024 * kMiB) == 0) return std::to_string(bytes / (1024 * kMiB)) + " GiB";
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

xstd::Error body_too_large(std::uint64_t max_bytes, std::optional<std::uint64_t> declared) {
  std::string text = "response body is larger than " + size_text(max_bytes);
  if (declared) text += " (" + std::to_string(*declared) + " bytes declared)";
  return xstd::Error(std::move(text));
}

}  // namespace http_client
