#pragma once
// Turns an interface request into what the curl engine runs: the URL
// without its user info, the header lines in wire order with the client's
// defaults, the redirect rule, the proxy and the body. Internal.

#include <memory>

#include "default-http-client/default_http_client.h"
#include "default-http-client/xtransfer.h"
#include "http-client/request.h"
#include "xstd/result.h"

namespace default_http_client {

struct DefaultHttpClient::Settings {
  DefaultHttpClientOptions options;
  ProxyEnvironment proxies;
  std::string user_agent;
};

struct PreparedRequest {
  TransferSpec spec;
  // The streamed request body, when it is a reader.
  std::unique_ptr<http_client::AsyncRead> upload;
};

// Fails with the reason alone; the caller adds "Request error, ".
xstd::Result<PreparedRequest> prepare_request(const DefaultHttpClient::Settings& settings, http_client::Request request);

}  // namespace default_http_client
