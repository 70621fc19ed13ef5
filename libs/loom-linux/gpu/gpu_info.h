#pragma once
// GPU information for the platform window's GPU specs: the device name and
// driver text come from GL_RENDERER and GL_VERSION; the vendor table and the
// version formats of the vendors' driver libraries are kept as functions.

#include <cstdint>
#include <string>
#include <string_view>

#include "loom/platform/gpu_specs.h"

namespace loom_linux::gpu {

using GpuSpecs = loom::platform::GpuSpecs;

// "NVIDIA Corporation", "AMD Corporation", "Intel Corporation", otherwise
// "Unknown Vendor (ID: 0x<upper-case hex>)".
std::string vendor_name(std::uint32_t vendor_id);
// The PCI vendor id a GL_RENDERER / GL_VENDOR text names, or 0.
std::uint32_t vendor_id_from_gl(std::string_view vendor, std::string_view renderer);
// NVIDIA's form: "<version / 100>.<version % 100> <branch>", no zero padding.
std::string nvidia_driver_text(std::uint32_t version, std::string_view branch);
// A 64-bit user-mode driver version as its four 16-bit parts, high first.
std::string umd_driver_text(std::uint64_t version);
// Mesa's software rasterisers (llvmpipe, softpipe, swrast).
bool is_software_renderer(std::string_view renderer);

// The record for a context's GL_VENDOR, GL_RENDERER and GL_VERSION texts;
// an empty version gives "Unknown Driver".
GpuSpecs gpu_specs_from_gl(std::string_view vendor, std::string_view renderer, std::string_view version);

}  // namespace loom_linux::gpu
