/*
 * Fetches a URL while following redirects itself, so that no address is requested before the
 * policy has accepted it. checked_get loops: check_url judges the current URL, the client asks for
 * it, and a redirect answer goes through resolve_location to give the URL of the next round. A
 * refused URL, a failed request, an unusable location or too many hops ends the loop with an
 * error.
 */
#include "xupdate/checked_get.h"

#include <algorithm>

#include <fmt/format.h>

#include "http-client/uri.h"

namespace xupdate {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// The host of an authority: without user information and port.
std::string_view host_of(std::string_view authority) {
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // An IPv6 host has colons of its own, so it is cut at the bracket: [::1]:8080 gives [::1].
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || equals_ignoring_case(host, "localhost");
}

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

xstd::Result<void> check_url(std::string_view url, const UrlPolicy& policy) {
  auto refused = [&] { return xstd::error(fmt::format("refused insecure url: {}", url)); };
  auto parsed = http_client::Uri::parse(url);
  if (parsed.is_error() || !parsed->is_absolute()) return refused();
  if (equals_ignoring_case(parsed->scheme(), "https")) return {};
  if (policy.allow_loopback_http && equals_ignoring_case(parsed->scheme(), "http") &&
      is_loopback_host(host_of(parsed->authority())))
    return {};
  return refused();
}

xstd::Result<std::string> resolve_location(std::string_view base_text, std::string_view location) {
  if (location.empty()) return xstd::error("redirect without a location");
  auto base = http_client::Uri::parse(base_text);
  if (base.is_error() || !base->is_absolute()) return xstd::error(fmt::format("invalid url: {}", base_text));
  const std::string scheme(base->scheme());
  if (location.find("://") != std::string_view::npos) {
    auto absolute = http_client::Uri::parse(location);
    if (absolute.is_error() || !absolute->is_absolute()) return xstd::error(fmt::format("invalid redirect location: {}", location));
    return absolute->text();
  }
  // Must come before the test for one slash, which this form would also pass.
  if (location.starts_with("//")) return scheme + ":" + std::string(location);
  const std::string origin = scheme + "://" + std::string(base->authority());
  if (location.starts_with('/')) return origin + std::string(location);
  // The query goes first, since a slash in it would misplace the folder: /a/b?x=/y gives /a/, and
  // location c then becomes /a/c.
  std::string_view path = base->path_and_query();
  path = path.substr(0, path.find('?'));
  auto slash = path.rfind('/');
  std::string folder = slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash + 1));
  return origin + folder + std::string(location);
}

scheduler::Task<xstd::Result<http_client::Response>> checked_get(std::shared_ptr<http_client::HttpClient> client,
                                                                  std::string url, UrlPolicy policy) {
  for (std::uint32_t hops = 0;; ++hops) {
    CO_TRY(check_url(url, policy));
    auto sending = client->get(url, http_client::AsyncBody(), false);
    xstd::Result<http_client::Response> sent = co_await sending;
    http_client::Response response = CO_TRY(std::move(sent));
    if (!is_redirect(response.status)) co_return std::move(response);
    // Tested only after a redirect, so with a limit of 10 the eleventh request may still return a
    // final answer.
    if (hops == kMaxRedirects) co_return xstd::error(fmt::format("too many redirects, url={}", url));
    const http_client::HeaderValue* location = response.headers.get("location");
    // A missing header becomes an empty view, which resolve_location refuses.
    url = CO_TRY(resolve_location(url, location ? std::string_view(location->bytes()) : std::string_view()));
  }
}

}  // namespace xupdate
