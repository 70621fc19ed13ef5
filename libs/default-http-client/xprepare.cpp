/*
 * Checks a request and flattens it into a transfer spec plus an optional upload reader. The URL is
 * taken apart first, because its user info becomes a header and its scheme picks the proxy.
 * Headers are then merged in a map of their own and written out as lines, and last come the
 * redirect, body, proxy and time limits. The first check that fails ends the work with its error.
 */
#include "default-http-client/xprepare.h"

#include <algorithm>
#include <cctype>

#include "http-client/redirect_policy.h"
#include "http-client/silence_limit.h"
#include "xstd/base64.h"
#include "xstd/percent_encoding.h"

namespace default_http_client {
namespace {

// The user and password are held decoded, while the host, port and path stay as written. An unset
// user or password means the URL had none, which differs from an empty one.
struct ParsedUrl {
  std::string scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::string host_port;
  std::string path_and_query;
};

xstd::Result<ParsedUrl> parse_url(const http_client::Uri& uri) {
  if (!uri.is_absolute()) return xstd::error("relative URL without a base");
  ParsedUrl url;
  url.scheme = std::string(uri.scheme());
  // The checks below and the proxy lookup get a lower-case scheme. The cast matters: tolower is
  // undefined for negative values, which a plain char can hold.
  for (char& c : url.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (url.scheme != "http" && url.scheme != "https") return xstd::error("URL scheme is not allowed");
  std::string_view authority = uri.authority();
  // The last "@" divides, so one inside the user info stays there: "a@b@host" has the host "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view info = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // The first colon divides, so a password may hold more of them: "u:p:q" gives "u" and "p:q".
    // Decoding comes after the split, which keeps an encoded colon from dividing.
    auto colon = info.find(':');
    url.user = xstd::percent_decode(info.substr(0, colon));
    if (colon != std::string_view::npos) url.password = xstd::percent_decode(info.substr(colon + 1));
  }
  // An authority such as ":8080" has a port but no host.
  if (authority.empty() || authority.front() == ':') return xstd::error("empty host");
  url.host_port = std::string(authority);
  url.path_and_query = std::string(uri.path_and_query());
  return url;
}

std::string header_line(const std::string& name, const http_client::HeaderValue& value) {
  // "Name;" sends a header with an empty value; "Name:" would remove it.
  if (value.bytes().empty()) return name + ";";
  return name + ": " + value.bytes();
}

}  // namespace

xstd::Result<PreparedRequest> prepare_request(const DefaultHttpClient::Settings& settings, http_client::Request request) {
  const DefaultHttpClientOptions& options = settings.options;
  PreparedRequest prepared;
  TransferSpec& spec = prepared.spec;

  // HTTP spells methods and header names with the same token characters, so one check serves both.
  if (!http_client::is_valid_header_name(request.method)) return xstd::error("invalid HTTP method");
  spec.method = request.method;

  auto url = TRY(parse_url(request.uri));
  spec.url = url.scheme + "://" + url.host_port + url.path_and_query;
  spec.display_url = url.scheme + "://" + url.host_port + url.path_and_query.substr(0, url.path_and_query.find('?'));

  http_client::HeaderMap wire;
  // This goes in before the request's own headers, so an Authorization header among them replaces
  // it. A missing half counts as empty: user "al" alone encodes "al:".
  if (url.user || url.password) {
    std::string credentials = url.user.value_or("") + ":" + url.password.value_or("");
    wire.append("Authorization", http_client::HeaderValue("Basic " + xstd::base64::encode(credentials), true));
  }
  // The first value of a name replaces what is there; later ones append.
  std::vector<std::string_view> seen;
  for (const auto& [name, value] : request.headers) {
    // The request may not come from the builder: check what goes on the wire.
    if (!http_client::is_valid_header_name(name)) return xstd::error("invalid HTTP header name");
    if (!http_client::is_valid_header_value(value.bytes())) return xstd::error("failed to parse header value");
    bool repeat = false;
    for (std::string_view s : seen) repeat = repeat || http_client::header_name_equals(s, name);
    if (repeat) {
      wire.append(name, value);
    } else {
      seen.push_back(name);
      // With X-A sent as 1 and then 2, the first is inserted and the second appended, so both go
      // out.
      wire.insert(name, value);
    }
  }
  // The defaults come after the merge, so they only fill in names the request left out.
  if (!wire.contains("Accept")) wire.append("Accept", http_client::HeaderValue("*/*"));
  if (!wire.contains("User-Agent")) wire.append("User-Agent", http_client::HeaderValue(settings.user_agent));

  for (const auto& [name, value] : wire) spec.header_lines.push_back(header_line(name, value));
  // curl would add these on its own; the request says what it sends.
  if (!wire.contains("Expect")) spec.header_lines.push_back("Expect:");

  if (auto* policy = request.extensions.get<http_client::RedirectPolicy>()) {
    switch (policy->tag) {
      case http_client::RedirectPolicy::Tag::Never:
        spec.follow_redirects = false;
        spec.max_redirects = 0;
        break;
      case http_client::RedirectPolicy::Tag::Limited:
        spec.max_redirects = policy->count;
        break;
      case http_client::RedirectPolicy::Tag::Always:
        // Even this choice gets a bound, so a redirect loop comes to an end.
        spec.max_redirects = 100;
        break;
    }
  } else {
    spec.max_redirects = options.default_max_redirects;
  }

  if (request.body.is_bytes()) {
    spec.body_kind = TransferSpec::BodyKind::Bytes;
    spec.body_bytes = request.body.bytes()->bytes;
  } else if (request.body.is_reader()) {
    spec.body_kind = TransferSpec::BodyKind::Stream;
    prepared.upload = request.body.take_reader();
  }
  // curl labels a POST body as form data unless told otherwise; the bare name stops that, for a
  // POST without a body too.
  if (spec.body_kind != TransferSpec::BodyKind::None || spec.method == "POST")
    if (!wire.contains("Content-Type")) spec.header_lines.push_back("Content-Type:");

  // A proxy set in the options replaces the environment's settings whole, its bypass list
  // included.
  spec.proxy = options.proxy ? options.proxy->text() : settings.proxies.proxy_for(url.scheme);
  spec.no_proxy = options.proxy ? std::string() : settings.proxies.no_proxy;
  if (auto* silence = request.extensions.get<http_client::SilenceLimit>()) {
    // A reply that streams for as long as it takes: bounded by silence alone,
    // though no single wait outlasts the client's overall limit.
    spec.timeout_ms = 0;
    auto limit = silence->duration;
    // A silence limit of 600000 under a timeout of 300000 becomes 300000. A timeout of 0 means
    // none and must not shorten the limit.
    if (options.timeout.count() > 0) limit = std::min(limit, options.timeout);
    spec.silence_ms = static_cast<long>(limit.count());
  } else {
    spec.timeout_ms = static_cast<long>(options.timeout.count());
  }
  spec.connect_timeout_ms = static_cast<long>(options.connect_timeout.count());
  spec.max_head_bytes = options.max_head_bytes;
  return prepared;
}

}  // namespace default_http_client
