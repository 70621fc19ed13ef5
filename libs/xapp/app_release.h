#pragma once
// AppRelease: who this build is. The About box shows it and the updater
// sends its channel with the release check. Held as an application global;
// its values come from one process-wide record made from build constants.
//
//   const AppRelease& release = xapp::build_release();
//   about_message(release);  // "Quorvel AI Chat STABLE v0.15.0"

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "xstd/shared_string.h"

namespace xapp {

enum class AppReleaseChannel : std::uint8_t { STABLE = 0, BETA = 1 };

// "STABLE" or "BETA".
std::string_view channel_name(AppReleaseChannel channel);

struct AppRelease {
  static constexpr std::string_view kTypePath = "xapp::app_release::AppRelease";

  xstd::SharedString name;
  xstd::SharedString description;
  xstd::SharedString version;
  AppReleaseChannel channel { AppReleaseChannel::STABLE };
};

// The record of this build, made on first use.
const AppRelease& build_release();

// Name, channel and version: "Quorvel AI Chat STABLE v0.15.0".
std::string about_message(const AppRelease& release);

}  // namespace xapp

template <>
struct fmt::formatter<xapp::AppReleaseChannel> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(xapp::AppReleaseChannel channel, Context& cx) const {
    return fmt::formatter<std::string_view>::format(xapp::channel_name(channel), cx);
  }
};
