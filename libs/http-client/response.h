#pragma once
// Response: status code (100 to 999), protocol version, headers and body.
// A 4xx or 5xx status is a response like any other; callers inspect it.

#include <cstdint>

#include "http-client/async_body.h"
#include "http-client/header_map.h"
#include "http-client/version.h"

namespace http_client {

struct Response {
  std::uint16_t status { 200 };
  Version version { Version::Http11 };
  HeaderMap headers;
  AsyncBody body;

  bool is_success() const { return status >= 200 && status < 300; }
};

}  // namespace http_client
