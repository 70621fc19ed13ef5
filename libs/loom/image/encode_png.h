#pragma once
// A decoded frame written as an 8-bit RGBA PNG file (for readers that take
// PNG only, such as other programs on the clipboard).

#include <cstdint>
#include <vector>

#include "loom/image/render_image.h"
#include "xstd/result.h"

namespace loom::image {

xstd::Result<std::vector<std::uint8_t>> encode_png(const ImageFrame& frame);

}  // namespace loom::image
