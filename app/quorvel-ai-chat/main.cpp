// Quorvel AI Chat.

#include "app/rt/main_routine.h"
#include "loom-linux/platform/failure_box.h"
#include "loom-linux/platform/sdl_platform.h"

namespace {

// The Linux platform: SDL2 windows and events, X11 clipboard, libsecret.
xstd::Result<std::shared_ptr<loom::platform::Platform>> make_platform() {
  auto platform = loom_linux::platform::SdlPlatform::create();
  if (!platform) return std::move(platform).error();
  return std::shared_ptr<loom::platform::Platform>(std::move(platform).value());
}

}  // namespace

int main() {
  return quorvel_ai_chat::app::rt::main_entry(&make_platform, &loom_linux::platform::show_failure_box);
}
