#pragma once
// The release check: which version is current at the release service for
// this application, channel, system and machine, and where its installer
// is. The service answers {"appVersion": "0.16.0", "url": "https://..."}
// (further keys skipped) or the two texts as an array.
//
//   ReleaseQuery query {base, app_id, "STABLE", "linux", "x86_64"};
//   auto release = co_await xrequest_release(app, client, query, UrlPolicy {});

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
  // The installer's absolute URL.
  std::string url;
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

// The base, "/release?app_id=", then "&app_channel=", "&os=" and "&arch="
// with the values as given (each is URL-safe).
std::string release_url(const ReleaseQuery& query);

// The body as a Release, or the reader's error.
xstd::Result<Release> parse_release(std::string_view body);

// GET of release_url on the runtime, the body read whole before the status
// is looked at: "request release, body=" and the body for a status outside
// 200 to 299, "deserialize release, body=" and the body (the reader's error
// as its cause) for a body that is no Release, "app was released" when the
// application is gone.
scheduler::Task<xstd::Result<Release>> xrequest_release(loom::app::WeakApp app,
                                                        std::shared_ptr<http_client::HttpClient> client,
                                                        ReleaseQuery query, UrlPolicy policy);

}  // namespace xupdate
