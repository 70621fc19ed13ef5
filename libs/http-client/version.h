#pragma once
// The HTTP protocol version of a request or response.

#include <cstdint>
#include <string_view>

namespace http_client {

enum class Version : std::uint8_t { Http09, Http10, Http11, Http2, Http3 };

constexpr std::string_view version_text(Version version) {
  switch (version) {
    case Version::Http09: return "HTTP/0.9";
    case Version::Http10: return "HTTP/1.0";
    case Version::Http11: return "HTTP/1.1";
    case Version::Http2: return "HTTP/2.0";
    case Version::Http3: return "HTTP/3.0";
  }
  return "HTTP/1.1";
}

}  // namespace http_client
