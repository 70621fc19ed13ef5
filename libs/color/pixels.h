#pragma once
// Byte order of raw pixel buffers: BGRA to RGBA and back.

#include <cstddef>
#include <span>

#include "xstd/result.h"

namespace color {

// Exchanges bytes 0 and 2 of every 4-byte group. A length that is not a
// multiple of 4 fails with "swap_r_and_b value must be a multiple of 4" and
// leaves the buffer as it was.
xstd::Result<void> swap_r_and_b(std::span<std::byte> pixels);

}  // namespace color
