#pragma once
// Request and its builder. The builder takes the method, the URI text,
// headers and extensions in any order and the body last; it keeps the first
// error it meets, the later steps do nothing, and `body` returns either the
// request or that error.
//
//   auto request = RequestBuilder()
//                      .method("POST")
//                      .uri("https://example.com/v1/chat")
//                      .header("Content-Type", "application/json")
//                      .extension(RedirectPolicy::never())
//                      .body(AsyncBody(json_text));

#include <optional>
#include <string>
#include <string_view>

#include "http-client/async_body.h"
#include "http-client/extensions.h"
#include "http-client/header_map.h"
#include "http-client/uri.h"
#include "http-client/version.h"
#include "xstd/result.h"

namespace http_client {

struct Request {
  std::string method { "GET" };
  Uri uri;
  Version version { Version::Http11 };
  HeaderMap headers;
  Extensions extensions;
  AsyncBody body;
};

class RequestBuilder {
 public:
  RequestBuilder& method(std::string_view method);
  RequestBuilder& uri(std::string_view text);
  // Appended, so a name may repeat.
  RequestBuilder& header(std::string_view name, std::string_view value);
  RequestBuilder& header(std::string_view name, HeaderValue value);
  template <class T>
  RequestBuilder& extension(T value) {
    if (!m_error) m_request.extensions.insert(std::move(value));
    return *this;
  }
  xstd::Result<Request> body(AsyncBody body);

  // The first error met so far.
  const std::optional<xstd::Error>& error() const { return m_error; }

 private:
  void fail(std::string message, std::string context);

  Request m_request;
  std::optional<xstd::Error> m_error;
};

}  // namespace http_client
