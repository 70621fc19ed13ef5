#pragma once
// What a window's renderer tells of its GPU and driver.

#include <string>

namespace loom::platform {

struct GpuSpecs {
  bool is_software_emulated { false };
  std::string device_name;
  std::string driver_name;
  std::string driver_info;
  friend bool operator==(const GpuSpecs&, const GpuSpecs&) = default;
};

}  // namespace loom::platform
