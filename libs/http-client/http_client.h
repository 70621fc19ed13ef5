#pragma once
// HttpClient: the one object through which every HTTP request goes. Shared
// between threads by std::shared_ptr and used from all of them at once.
// Implementations supply `user_agent`, `send` and `proxy`; `get`,
// `post_json` and `forward_send` are built on `send`.
//
//   std::shared_ptr<HttpClient> client = ...;
//   auto sent = co_await client->get(url, AsyncBody(), true);
//   auto response = CO_TRY(std::move(sent));
//   if (!response.is_success()) ...;     // 4xx and 5xx are answers, not errors
//   auto text = co_await response.read_to_string(kJsonAnswerBytes);  // within its bound
//
// `send` returns a task that yields the response once its head has arrived;
// the body then streams. Destroying the task before it yields abandons the
// request.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http-client/async_body.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "http-client/uri.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace http_client {

using SendTask = scheduler::Task<xstd::Result<Response>>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // The client's user-agent header value, if it has one of its own.
  virtual std::optional<HeaderValue> user_agent() const = 0;
  virtual SendTask send(Request request) = 0;
  // The proxy the client was given, if any.
  virtual std::optional<Uri> proxy() const = 0;

  // GET with RedirectPolicy::always() when `follow_redirects` is set and
  // RedirectPolicy::never() when it is not.
  SendTask get(std::string_view uri, AsyncBody body, bool follow_redirects);
  // POST with the single header "Content-Type: application/json".
  SendTask post_json(std::string_view uri, AsyncBody body);
  // Exactly what `send` returns for the request.
  SendTask forward_send(Request request);
};

// Fails every request with "http client is not provided".
class NoopHttpClient final : public HttpClient {
 public:
  std::optional<HeaderValue> user_agent() const override { return std::nullopt; }
  SendTask send(Request request) override;
  std::optional<Uri> proxy() const override { return std::nullopt; }
};

}  // namespace http_client
