#pragma once
// A real SDL window of the platform under the test's display, driven from
// outside by xdotool and friends: the shell helpers and a platform ticked by
// hand with a 300 x 200 window at (100, 100).

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace loom_linux::platform::testing_driven {

using loom::window::Pixels;

inline bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

inline int run(const std::string& command) { return std::system(command.c_str()); }

// Polls `done` on the main thread until it holds, for at most ten seconds.
inline bool wait_on_main(SdlPlatform& platform, const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    bool ok = false;
    if (!platform.send_to_main_thread([&] { ok = done(); })) return false;
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A platform ticked by hand and a 300 x 200 window of it at (100, 100).
struct DrivenWindow {
  std::shared_ptr<SdlPlatform> platform;
  std::unique_ptr<loom::platform::PlatformWindow> owned;
  SdlWindow* window { nullptr };
  std::string error;

  DrivenWindow() {
    SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 2;
    auto created = SdlPlatform::create(options);
    if (!created.ok()) {
      error = created.error().display_chain();
      return;
    }
    platform = *created;
    loom::platform::WindowParams params;
    params.bounds = {{Pixels(100), Pixels(100)}, {Pixels(300), Pixels(200)}};
    auto opened = platform->open_window({}, params);
    if (!opened.ok()) {
      error = opened.error().display_chain();
      return;
    }
    owned = std::move(*opened);
    window = dynamic_cast<SdlWindow*>(owned.get());
  }
  // The X window's id, as xdotool names it; empty when SDL tells none.
  std::string x_id() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdl_window(), &info)) return {};
    return std::to_string(info.info.x11.window);
  }
};

}  // namespace loom_linux::platform::testing_driven
