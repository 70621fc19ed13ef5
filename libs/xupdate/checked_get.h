#pragma once
// The updater's GET: it runs what it downloads, so every address it
// requests, the first and each redirect's target, must be https; plain http
// only to this machine's loopback and only when the policy allows it
// (tests). Redirects are followed here, not by the client, so that each
// target is checked before it is asked.
//
//   auto response = co_await checked_get(client, url, UrlPolicy {});
//   // "refused insecure url: http://example.com/setup" for a plain-http hop

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "http-client/http_client.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace xupdate {

struct UrlPolicy {
  // Plain http to 127.0.0.1, localhost or [::1] (the tests' servers).
  bool allow_loopback_http { false };
};

inline constexpr std::uint32_t kMaxRedirects = 10;

// Nothing, or "refused insecure url: " and the URL.
xstd::Result<void> check_url(std::string_view url, const UrlPolicy& policy);

// A redirect's Location resolved against the URL that answered it: an
// absolute URL, one without a scheme ("//host/path"), an absolute path or
// a path relative to the answering URL's folder.
xstd::Result<std::string> resolve_location(std::string_view base, std::string_view location);

// GET with an empty body, following at most kMaxRedirects redirects (301,
// 302, 303, 307, 308), each target checked; the first other response is
// the result ("too many redirects, url=" beyond the limit).
scheduler::Task<xstd::Result<http_client::Response>> checked_get(std::shared_ptr<http_client::HttpClient> client,
                                                                  std::string url, UrlPolicy policy);

}  // namespace xupdate
