#include "xupdate/update_manager.h"

namespace xupdate {

std::chrono::seconds check_interval(xapp::AppReleaseChannel channel) {
  return channel == xapp::AppReleaseChannel::BETA ? std::chrono::seconds(60) : std::chrono::seconds(3600);
}

}  // namespace xupdate
