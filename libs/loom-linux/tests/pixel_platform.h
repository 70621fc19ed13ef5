#pragma once
// The SDL platform of a pixel test: Mesa's software rasteriser (the same
// pixels on every machine the references were made on), no frame thread
// (the test ticks), no portal, one pool thread and scale 1, and every
// partial frame checked against the whole one (which costs a whole frame
// and two read-backs a frame: suites whose scenes others cover already may
// leave it out). Mesa's driver
// stays loaded, so that the leak checker sees its own allocations as its own.
//
//   auto platform = make_pixel_platform();
//   if (!platform.ok()) ADD_FAILURE() << platform.error().display_chain();

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "loom-linux/platform/sdl_platform.h"

namespace loom_linux::testing_gl {

enum class VerifyPartialFrames { Yes, No };

inline xstd::Result<std::shared_ptr<platform::SdlPlatform>> make_pixel_platform(
    VerifyPartialFrames verify = VerifyPartialFrames::Yes) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  platform::SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 1;
  options.scale_override = 1.0f;
  options.verify_partial_repaint = verify == VerifyPartialFrames::Yes;
  return platform::SdlPlatform::create(options);
}

}  // namespace loom_linux::testing_gl
