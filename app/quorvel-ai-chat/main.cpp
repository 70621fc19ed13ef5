// Quorvel AI Chat.

#include <cstdio>
#include <cstdlib>

#include "app/rt/main_routine.h"
#include "app/rt/program_icon.h"
#include "loom-linux/platform/desktop_scale.h"
#include "loom-linux/platform/failure_box.h"
#include "loom-linux/platform/sdl_platform.h"
#include "xstd/free_memory.h"

namespace {

// QUORVEL_SCALE forces the scale of every window ("1.5"), in place of the
// desktop's.
std::optional<float> forced_scale() {
  const char* text = std::getenv("QUORVEL_SCALE");
  if (!text || !*text) return std::nullopt;
  auto scale = loom_linux::platform::parse_scale(text);
  if (!scale) {
    std::fprintf(stderr, "QUORVEL_SCALE=%s is not a scale from %g to %g; the desktop's is used\n", text,
                 double(loom_linux::platform::kSmallestScale), double(loom_linux::platform::kLargestScale));
  }
  return scale;
}

// The Linux platform: SDL2 windows and events, X11 clipboard, libsecret.
xstd::Result<std::shared_ptr<loom::platform::Platform>> make_platform() {
  loom_linux::platform::SdlPlatformOptions options;
  // NOTE: without its icon a window still opens, with the window manager's.
  if (auto icon = quorvel_ai_chat::app::rt::program_icon(128); icon.ok())
    options.window_icon = loom_linux::platform::WindowIcon {icon->width, icon->height, std::move(icon->data)};
  options.scale_override = forced_scale();
  auto platform = loom_linux::platform::SdlPlatform::create(std::move(options));
  if (!platform) return std::move(platform).error();
  return std::shared_ptr<loom::platform::Platform>(std::move(platform).value());
}

}  // namespace

int main() {
  xstd::map_large_blocks_apart();
  return quorvel_ai_chat::app::rt::main_entry(&make_platform, &loom_linux::platform::show_failure_box);
}
