/*
 * Bounds a response's body before reading it, handing the body the caller's limit together with
 * the length its headers declare.
 */
#include "http-client/response.h"

#include "http-client/body_limit.h"

namespace http_client {

void Response::limit_body(std::uint64_t max_bytes) { body.limit(max_bytes, content_length(headers)); }

scheduler::Task<xstd::Result<std::string>> Response::read_to_string(std::uint64_t max_bytes) {
  limit_body(max_bytes);
  co_return co_await body.read_to_string(max_bytes);
}

}  // namespace http_client
