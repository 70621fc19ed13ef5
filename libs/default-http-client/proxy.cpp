/*
 * Collects the proxy settings through a lookup function and picks one by URL scheme. Reading the
 * process environment is one such lookup, so a caller can pass another source.
 */
#include "default-http-client/proxy.h"

#include <cstdlib>

namespace default_http_client {

ProxyEnvironment ProxyEnvironment::from_lookup(const Lookup& lookup) {
  auto first = [&](std::string_view lower, std::string_view upper, bool upper_allowed = true) -> std::string {
    // A variable set to an empty string counts as not set.
    if (auto value = lookup(lower); value && !value->empty()) return *value;
    if (upper_allowed)
      if (auto value = lookup(upper); value && !value->empty()) return *value;
    return {};
  };
  // Presence alone counts here, even with an empty value.
  const bool cgi = lookup("REQUEST_METHOD").has_value();
  ProxyEnvironment env;
  env.http = first("http_proxy", "HTTP_PROXY", !cgi);
  env.https = first("https_proxy", "HTTPS_PROXY");
  env.all = first("all_proxy", "ALL_PROXY");
  env.no_proxy = first("no_proxy", "NO_PROXY");
  return env;
}

ProxyEnvironment ProxyEnvironment::from_process() {
  return from_lookup([](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

const std::string& ProxyEnvironment::proxy_for(std::string_view scheme) const {
  if (scheme == "https" && !https.empty()) return https;
  if (scheme == "http" && !http.empty()) return http;
  // Reached for other schemes too, and may be empty.
  return all;
}

}  // namespace default_http_client
