/*
 * Checks how GPU details become display text: vendor names from PCI ids, driver versions from
 * packed integers, and whole specs from the strings a GL driver reports. These are plain function
 * calls on fixed inputs, so no GL context is needed.
 */
#include "loom-linux/gpu/gpu_info.h"

#include <gtest/gtest.h>

namespace loom_linux::gpu {
namespace {

TEST(GpuInfo, VendorNamesByPciId) {
  // An unlisted id is printed in upper-case hex without padding: 0x1ae0 gives 0x1AE0, and 0 gives
  // 0x0.
  const struct {
    std::uint32_t id;
    const char* name;
  } cases[] = {
      {0x10DE, "NVIDIA Corporation"},        {0x1002, "AMD Corporation"},
      {0x8086, "Intel Corporation"},         {0x1414, "Unknown Vendor (ID: 0x1414)"},
      {0x1ae0, "Unknown Vendor (ID: 0x1AE0)"}, {0, "Unknown Vendor (ID: 0x0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(vendor_name(c.id), c.name) << c.id;
}

TEST(GpuInfo, NvidiaVersionHasNoZeroPadding) {
  // The last two decimal digits are the minor part: 53605 splits into 536 and 5, printed as 536.5
  // and not 536.05.
  EXPECT_EQ(nvidia_driver_text(53618, "r536_00"), "536.18 r536_00");
  EXPECT_EQ(nvidia_driver_text(53605, "r536_00"), "536.5 r536_00");
}

TEST(GpuInfo, UserModeDriverVersionInFourParts) {
  // Each 16 bits, from the top, are one decimal part: 0x1F is 31, 0x65 is 101, 0x12 is 18 and
  // 0x16A0 is 5792.
  EXPECT_EQ(umd_driver_text(0x001F'0065'0012'16A0ull), "31.101.18.5792");
  EXPECT_EQ(umd_driver_text(0), "0.0.0.0");
}

TEST(GpuInfo, SpecsFromGlStrings) {
  const GpuSpecs llvmpipe =
      gpu_specs_from_gl("Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6");
  EXPECT_TRUE(llvmpipe.is_software_emulated);
  EXPECT_EQ(llvmpipe.device_name, "llvmpipe (LLVM 15.0.6, 256 bits)");
  // "Mesa" matches no known vendor, so the name falls back to the text for id 0.
  EXPECT_EQ(llvmpipe.driver_name, "Unknown Vendor (ID: 0x0)");
  EXPECT_EQ(llvmpipe.driver_info, "4.5 (Core Profile) Mesa 22.3.6");

  const GpuSpecs nvidia = gpu_specs_from_gl("NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "");
  EXPECT_FALSE(nvidia.is_software_emulated);
  EXPECT_EQ(nvidia.driver_name, "NVIDIA Corporation");
  EXPECT_EQ(nvidia.driver_info, "Unknown Driver");

  EXPECT_EQ(gpu_specs_from_gl("AMD", "AMD Radeon RX 6600 (radeonsi, navi23)", "4.6").driver_name, "AMD Corporation");
  EXPECT_EQ(gpu_specs_from_gl("Intel", "Mesa Intel(R) UHD Graphics 620", "4.6").driver_name, "Intel Corporation");
}

}  // namespace
}  // namespace loom_linux::gpu
