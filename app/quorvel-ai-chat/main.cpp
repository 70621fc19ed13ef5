// Quorvel AI Chat.

#include "app/rt/main_routine.h"
#include "app/rt/program_icon.h"
#include "loom-linux/platform/sdl_platform.h"

namespace {

// The Linux platform: SDL2 windows and events, X11 clipboard, libsecret.
xstd::Result<std::shared_ptr<loom::platform::Platform>> make_platform() {
  loom_linux::platform::SdlPlatformOptions options;
  // NOTE: without its icon a window still opens, with the window manager's.
  if (auto icon = quorvel_ai_chat::app::rt::program_icon(128); icon.ok())
    options.window_icon = loom_linux::platform::WindowIcon {icon->width, icon->height, std::move(icon->data)};
  auto platform = loom_linux::platform::SdlPlatform::create(std::move(options));
  if (!platform) return std::move(platform).error();
  return std::shared_ptr<loom::platform::Platform>(std::move(platform).value());
}

}  // namespace

int main() {
  return quorvel_ai_chat::app::rt::main_entry(&make_platform, &quorvel_ai_chat::app::rt::stderr_failure_box);
}
