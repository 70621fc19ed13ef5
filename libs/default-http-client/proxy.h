#pragma once
// The standard proxy variables: http_proxy, https_proxy, all_proxy and
// no_proxy, each also in capitals (the lower-case form wins when both are
// set). HTTP_PROXY in capitals is ignored when REQUEST_METHOD is set, as
// under CGI, where a client's "Proxy:" header would arrive as HTTP_PROXY.
//
//   auto proxies = ProxyEnvironment::from_process();
//   proxies.proxy_for("https");  // https_proxy, else all_proxy, else ""

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace default_http_client {

struct ProxyEnvironment {
  std::string http {};
  std::string https {};
  std::string all {};
  // Hosts that bypass the proxy: comma-separated names, domain suffixes,
  // addresses, or "*".
  std::string no_proxy {};

  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  static ProxyEnvironment from_lookup(const Lookup& lookup);
  static ProxyEnvironment from_process();

  // The proxy for a URL of that scheme, or "" for none.
  const std::string& proxy_for(std::string_view scheme) const;
};

}  // namespace default_http_client
