#pragma once
// Response: status code (100 to 999), protocol version, headers and body.
// A 4xx or 5xx status is a response like any other; callers inspect it.
// Its body is read within a bound that the reader chooses (body_limit.h):
//
//   response.limit_body(64 * kMiB);                            // read as it comes
//   auto text = co_await response.read_to_string(kJsonAnswerBytes);  // read whole

#include <cstdint>
#include <string>

#include "http-client/async_body.h"
#include "http-client/header_map.h"
#include "http-client/version.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace http_client {

struct Response {
  std::uint16_t status { 200 };
  Version version { Version::Http11 };
  HeaderMap headers;
  AsyncBody body;

  bool is_success() const { return status >= 200 && status < 300; }

  // The body bounded to `max_bytes` from here on; one that declares more
  // (Content-Length) fails at its first read, unread.
  void limit_body(std::uint64_t max_bytes);
  // The whole body within `max_bytes`, its declared length checked first.
  // Keep the response alive while this is awaited.
  scheduler::Task<xstd::Result<std::string>> read_to_string(std::uint64_t max_bytes);
};

}  // namespace http_client
