#pragma once
// DefaultHttpClient: the HttpClient the application really uses, on
// libcurl's multi interface (HTTP/1.1 and HTTP/2, TLS, proxies, redirects).
// Requests run on the asynchronous runtime whose worker sends them; requests
// sent from any other thread run on a fallback runtime of one worker, made
// on first need. Response bodies stream chunk by chunk as they arrive, in
// bounded memory: while a reader falls behind, the transfer pauses.
//
//   auto client = DefaultHttpClient::create();
//   auto sent = co_await client->post_json(url, AsyncBody(json));
//
// Every request gets "Accept: */*" and the client's User-Agent unless it
// carries its own, follows at most 10 redirects unless it carries a
// RedirectPolicy, and must finish (body included) within 5 minutes, unless
// it carries a SilenceLimit: then it runs as long as the server keeps sending
// and fails once nothing arrived for that long, or for the overall limit when
// that is shorter (a reader that falls behind does not count as silence).
// Destroying the send task or the response body before the end cancels the
// transfer and closes its connection.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "default-http-client/proxy.h"
#include "http-client/http_client.h"

namespace default_http_client {

inline constexpr const char* kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/136.0.0.0 Safari/537.36";

struct DefaultHttpClientOptions {
  // From the start of a request until its body has been read to the end;
  // a request with a SilenceLimit has none.
  std::chrono::milliseconds timeout { std::chrono::seconds(300) };
  // 0: bounded by `timeout` only.
  std::chrono::milliseconds connect_timeout { 0 };
  // Redirects followed by a request without a RedirectPolicy.
  std::uint32_t default_max_redirects { 10 };
  // A proxy for every request; without it the proxy variables decide.
  std::optional<http_client::Uri> proxy {};
  // The proxy variables; read from the process environment when not given.
  std::optional<ProxyEnvironment> proxy_environment {};
  // The client's own user agent, sent instead of the default one.
  std::optional<http_client::HeaderValue> user_agent {};
  // Longest response head accepted (status line and headers).
  std::size_t max_head_bytes { 256 * 1024 };
};

class DefaultHttpClient final : public http_client::HttpClient {
 public:
  struct Settings;

  // Stops the program with "HTTP client should be initialized" when the
  // underlying client cannot be set up.
  explicit DefaultHttpClient(DefaultHttpClientOptions options = {});
  static std::shared_ptr<DefaultHttpClient> create(DefaultHttpClientOptions options = {});

  std::optional<http_client::HeaderValue> user_agent() const override;
  http_client::SendTask send(http_client::Request request) override;
  std::optional<http_client::Uri> proxy() const override;

 private:
  std::shared_ptr<const Settings> m_settings;
};

}  // namespace default_http_client
