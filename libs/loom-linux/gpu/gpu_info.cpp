/*
 * Turns the texts a GL context reports into the GPU record shown to the platform, by case-blind
 * substring search. The vendor text is reduced to a PCI id and then to a fixed company name. The
 * version formatters stand apart from that path.
 */
#include "loom-linux/gpu/gpu_info.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace loom_linux::gpu {

namespace {
// Only `text` is lowered, so `word` must be given in lower case. It matches inside longer words
// too.
bool contains_word(std::string_view text, std::string_view word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}
}  // namespace

std::string vendor_name(std::uint32_t vendor_id) {
  switch (vendor_id) {
    case 0x10DE: return "NVIDIA Corporation";
    case 0x1002: return "AMD Corporation";
    case 0x8086: return "Intel Corporation";
    default: return fmt::format("Unknown Vendor (ID: 0x{:X})", vendor_id);
  }
}

std::uint32_t vendor_id_from_gl(std::string_view vendor, std::string_view renderer) {
  // The vendor text is searched in full first: "Mesa" names nobody, so "AMD Radeon" in the
  // renderer decides.
  for (std::string_view text : {vendor, renderer}) {
    if (contains_word(text, "nvidia")) return 0x10DE;
    // A bare "ati" would also match "Corporation" and turn Intel's vendor text into AMD.
    if (contains_word(text, "amd") || contains_word(text, "radeon") || contains_word(text, "ati technologies"))
      return 0x1002;
    if (contains_word(text, "intel")) return 0x8086;
  }
  return 0;
}

std::string nvidia_driver_text(std::uint32_t version, std::string_view branch) {
  // 53104 gives 531 and 4, so "531.4".
  return fmt::format("{}.{} {}", version / 100, version % 100, branch);
}

std::string umd_driver_text(std::uint64_t version) {
  return fmt::format("{}.{}.{}.{}", (version >> 48) & 0xffff, (version >> 32) & 0xffff, (version >> 16) & 0xffff,
                     version & 0xffff);
}

bool is_software_renderer(std::string_view renderer) {
  return contains_word(renderer, "llvmpipe") || contains_word(renderer, "softpipe") ||
         contains_word(renderer, "swrast") || contains_word(renderer, "software rasterizer");
}

GpuSpecs gpu_specs_from_gl(std::string_view vendor, std::string_view renderer, std::string_view version) {
  GpuSpecs specs;
  specs.is_software_emulated = is_software_renderer(renderer);
  specs.device_name = std::string(renderer);
  // With no known vendor in either text, as for llvmpipe, this reads "Unknown Vendor (ID: 0x0)".
  specs.driver_name = vendor_name(vendor_id_from_gl(vendor, renderer));
  specs.driver_info = version.empty() ? std::string("Unknown Driver") : std::string(version);
  return specs;
}

}  // namespace loom_linux::gpu
