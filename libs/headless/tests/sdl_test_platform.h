#pragma once
// An SDL platform for the tests that feed a text input from SDL's own
// events: no frame pacing, no desktop portal, one pool thread; and the two
// text events as SDL delivers them.

#include <memory>

#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/tests/sdl_events.h"

namespace headless::tests {

inline xstd::Result<std::shared_ptr<loom_linux::platform::SdlPlatform>> create_sdl_test_platform() {
  loom_linux::platform::SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 1;
  return loom_linux::platform::SdlPlatform::create(options);
}

using loom_linux::testing_gl::send_text_editing;
using loom_linux::testing_gl::send_text_input;

}  // namespace headless::tests
