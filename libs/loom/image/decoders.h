#pragma once
// The raster decoders behind decode_raster and the image loaders. Every one
// gives 8-bit B, G, R, A with straight alpha and checks its size limits on
// the header's dimensions before allocating pixels.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image/render_image.h"
#include "xstd/result.h"

namespace loom::image {

// The GIF decoder's own memory limit, for one frame's buffers.
inline constexpr std::uint64_t kMaxGifBytes = 50'000'000;

// Every frame, each the whole logical screen composed with the frames
// before it by their disposal methods; delays in milliseconds (the file's
// hundredths × 10).
xstd::Result<std::vector<ImageFrame>> decode_gif(std::span<const std::uint8_t> bytes);
// Every frame of an animated file composed on a transparent canvas, with
// its duration in milliseconds; a still file gives one frame.
xstd::Result<std::vector<ImageFrame>> decode_webp(std::span<const std::uint8_t> bytes);
// The first picture of a still or animated file.
xstd::Result<ImageFrame> decode_webp_still(std::span<const std::uint8_t> bytes);
xstd::Result<ImageFrame> decode_tiff(std::span<const std::uint8_t> bytes);
xstd::Result<ImageFrame> decode_bmp(std::span<const std::uint8_t> bytes);
// The largest image of the icon directory (then the deepest), PNG or DIB.
xstd::Result<ImageFrame> decode_ico(std::span<const std::uint8_t> bytes);

// Shared by the decoders: the 512 MiB limit for `count` frames of w × h.
xstd::Result<void> check_decoded_size(std::uint64_t width, std::uint64_t height, std::uint64_t count = 1);
// Straight alpha from premultiplied B, G, R, A, in place.
void unpremultiply(std::span<std::uint8_t> bgra);

}  // namespace loom::image
