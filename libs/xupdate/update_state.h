#pragma once
// UpdateState: the updater's state entity, made once by the application
// state: who the application is at the release service, its running
// version and channel, and how far an update has come. The chat window
// observes it to offer a restart once an update is installed.

#include <cstdint>
#include <optional>

#include "xapp/app_release.h"
#include "xstd/shared_string.h"
#include "xupdate/semantic_version.h"

namespace xupdate {

struct UpdateStatus {
  enum class Kind : std::uint8_t { Idle = 0, Downloading = 1, Installing = 2, Updated = 3 };
  Kind kind { Kind::Idle };
  // The installed release's version, for Updated.
  std::optional<SemanticVersion> version;

  static UpdateStatus idle() { return {}; }
  static UpdateStatus updated(SemanticVersion version) { return {Kind::Updated, std::move(version)}; }
  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

struct UpdateState {
  // The application's id at the release service: a 36-character UUID text.
  xstd::SharedString app_id;
  // The product title.
  xstd::SharedString app_name;
  SemanticVersion app_version;
  xapp::AppReleaseChannel app_release { xapp::AppReleaseChannel::STABLE };
  UpdateStatus status;
};

}  // namespace xupdate
