/*
 * Collects a request through chained setters that remember the first failure. Once m_error is set,
 * the later setters do nothing, and body(), which ends the chain, returns that error instead of a
 * request.
 */
#include "http-client/request.h"

namespace http_client {

void RequestBuilder::fail(std::string message, std::string context) {
  if (!m_error) m_error.emplace(xstd::error(std::move(message)).with_context(std::move(context)));
}

RequestBuilder& RequestBuilder::method(std::string_view method) {
  if (m_error) return *this;
  // A method has the same token syntax as a header name, so the same check serves; "GET /" fails
  // on its space.
  if (!is_valid_header_name(method)) {
    fail("invalid HTTP method", "invalid request");
    return *this;
  }
  m_request.method = std::string(method);
  return *this;
}

RequestBuilder& RequestBuilder::uri(std::string_view text) {
  if (m_error) return *this;
  auto parsed = Uri::parse(text);
  if (!parsed) {
    fail(parsed.error().message(), "invalid request URI");
    return *this;
  }
  m_request.uri = std::move(parsed).value();
  return *this;
}

RequestBuilder& RequestBuilder::header(std::string_view name, std::string_view value) {
  if (m_error) return *this;
  if (!is_valid_header_value(value)) {
    fail("failed to parse header value", "invalid request header");
    return *this;
  }
  // The other overload checks the name and appends, so repeated names add up rather than replace
  // each other.
  return header(name, HeaderValue(std::string(value)));
}

RequestBuilder& RequestBuilder::header(std::string_view name, HeaderValue value) {
  if (m_error) return *this;
  if (!is_valid_header_name(name)) {
    fail("invalid HTTP header name", "invalid request header");
    return *this;
  }
  if (!is_valid_header_value(value.bytes())) {
    fail("failed to parse header value", "invalid request header");
    return *this;
  }
  m_request.headers.append(std::string(name), std::move(value));
  return *this;
}

xstd::Result<Request> RequestBuilder::body(AsyncBody body) {
  if (m_error) return *m_error;
  m_request.body = std::move(body);
  // The request is moved out, so a builder yields one request and should not be reused afterwards.
  return std::move(m_request);
}

}  // namespace http_client
