#pragma once
// The tests' one headless GL context (Mesa's software rasteriser), made
// once per test program and current on the main thread.

#include <cstdlib>

#include <gtest/gtest.h>

#include "loom-windows/gpu/gpu_devices.h"
#include "xstd/panic.h"

namespace loom_windows::testing_gl {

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

}  // namespace loom_windows::testing_gl
