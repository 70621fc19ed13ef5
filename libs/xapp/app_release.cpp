/*
 * Makes the single release record from build constants and formats it for display.
 */
#include "xapp/app_release.h"

namespace xapp {

std::string_view channel_name(AppReleaseChannel channel) {
  // Every value other than BETA reads as STABLE, an out-of-range cast included.
  return channel == AppReleaseChannel::BETA ? "BETA" : "STABLE";
}

const AppRelease& build_release() {
  static const AppRelease release{
      "Quorvel AI Chat",
      "An AI chat app that feels instant.",
      XAPP_VERSION,
      static_cast<AppReleaseChannel>(XAPP_CHANNEL),
  };
  return release;
}

std::string about_message(const AppRelease& release) {
  return fmt::format("{} {} v{}", release.name, release.channel, release.version);
}

}  // namespace xapp
