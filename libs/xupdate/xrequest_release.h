#pragma once
// The release check: which version is current at the release service for
// this application, channel, system and machine, and where its archive is,
// with what checks it: its size, its SHA-256 and the release key's
// signature of it. The service answers
//   {"appVersion": "0.16.0", "url": "https://...", "size": 41231093,
//    "sha256": "<64 hex digits>", "signature": "<base64 of 64 bytes>"}
// (further keys skipped) or the five values as an array in that order.
//
//   ReleaseQuery query {base, app_id, "STABLE", "linux", "x86_64"};
//   auto release = co_await xrequest_release(app, client, query, UrlPolicy {});

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xupdate/checked_get.h"
#include "xupdate/semantic_version.h"

namespace xupdate {

struct Release {
  SemanticVersion app_version;
  // The archive's absolute URL.
  std::string url;
  // The archive's length in bytes.
  std::uint64_t size { 0 };
  // Its SHA-256, 64 hexadecimal digits.
  std::string sha256;
  // The release key's Ed25519 signature of the archive, in base64.
  std::string signature;
  friend bool operator==(const Release&, const Release&) = default;
};

struct ReleaseQuery {
  // The service's base URL, without a trailing "/release".
  std::string base_url;
  std::string app_id;
  // "STABLE" or "BETA".
  std::string channel;
  std::string os;
  std::string arch;
};

inline constexpr std::string_view kReleaseTarget = "xupdate::xrequest_release";
// A release record is a few hundred bytes.
inline constexpr std::size_t kMaxReleaseBodyBytes = 64 * 1024;

// The base, "/release?app_id=", then "&app_channel=", "&os=" and "&arch="
// with the values as given (each is URL-safe).
std::string release_url(const ReleaseQuery& query);

// The body as a Release, or the reader's error.
xstd::Result<Release> parse_release(std::string_view body);

// GET of release_url on the runtime, the body read whole (at most
// kMaxReleaseBodyBytes) before the status is looked at: "request release,
// body=" and the body for a status outside 200 to 299, "deserialize
// release, body=" and the body (the reader's error as its cause) for a body
// that is no Release, "response body is larger than 65536 bytes" past the bound, "app was
// released" when the application is gone.
scheduler::Task<xstd::Result<Release>> xrequest_release(loom::app::WeakApp app,
                                                        std::shared_ptr<http_client::HttpClient> client,
                                                        ReleaseQuery query, UrlPolicy policy);

}  // namespace xupdate
