#pragma once
// The tests' one headless GL context (Mesa's software rasteriser), made
// once per test program and current on the main thread.

#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom/scene/primitives.h"
#include "xstd/panic.h"

namespace loom_linux::testing_gl {

inline std::shared_ptr<gpu::GpuDevices> shared_devices() {
  // NOTE: never torn down: Mesa's driver, unloaded at exit, would leave
  // its own allocations behind for the leak checker.
  static auto* shared = new std::shared_ptr<gpu::GpuDevices>([] {
    // NOTE: the software rasteriser gives the same pixels on every machine
    // the references were made on.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    auto created = gpu::GpuDevices::create_headless();
    if (!created) xstd::panic("no headless GL context: " + created.error().display_chain());
    return std::move(created).value();
  }());
  (void)(*shared)->make_current();
  return *shared;
}

inline gpu::GpuDevices& devices() { return *shared_devices(); }

inline loom::scene::ScaledBounds box(float x, float y, float w, float h) {
  return {{loom::geometry::Pixels {x}, loom::geometry::Pixels {y}},
          {loom::geometry::Pixels {w}, loom::geometry::Pixels {h}}};
}

// One RGBA pixel of rows read back top first.
inline std::array<int, 4> pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, int x, int y) {
  const std::size_t at = (std::size_t(y) * width + std::size_t(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

}  // namespace loom_linux::testing_gl
