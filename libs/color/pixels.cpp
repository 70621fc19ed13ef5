/*
 * Swaps two bytes in each pixel in place, once the length has proved to be whole pixels.
 */
#include "color/pixels.h"

#include <utility>

namespace color {

xstd::Result<void> swap_r_and_b(std::span<std::byte> pixels) {
  if (pixels.size() % 4 != 0) return xstd::error("swap_r_and_b value must be a multiple of 4");
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return xstd::ok();
}

}  // namespace color
