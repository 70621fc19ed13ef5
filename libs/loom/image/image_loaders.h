#pragma once
// The two image asset kinds and their loads, run on the background
// executor through the app's asset tasks:
//   ImageResourceAsset: fetch (HTTP GET following redirects), read the file
//     or look up the asset, recognise the format from the bytes, decode.
//     Bytes no raster signature matches are taken for an SVG document,
//     rendered at scale 1 (natural size: half its pixel size).
//   ImageBytesAsset: decode in-memory bytes by their declared format (SVG
//     at scale 2); every failure is ImageLoadError::Other.
// Failures are logged once, by the asset logger, and cached as results.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "loom/executor/executor.h"
#include "loom/image/image_source.h"
#include "loom/image/render_image.h"

namespace loom::svg {
class SvgRenderer;
}

namespace loom::image {

struct ImageResourceAsset {
  using Source = ImageResource;
  using Output = ImageLoadResult;
  static std::uint64_t hash(const Source& resource);
  static executor::Task<Output> load(Source resource, app::App& app);
};

struct ImageBytesAsset {
  using Source = std::shared_ptr<const EncodedImage>;
  using Output = ImageLoadResult;
  static std::uint64_t hash(const Source& image) { return image->id; }
  static executor::Task<Output> load(Source image, app::App& app);
};

// Step two of the resource load: the format from the bytes, then decoding.
ImageLoadResult decode_image_bytes(std::span<const std::uint8_t> bytes, const svg::SvgRenderer& renderer);
// The declared-format decode of in-memory bytes.
ImageLoadResult decode_encoded_image(const EncodedImage& image, const svg::SvgRenderer& renderer);

// Premultiplied R, G, B, A to straight B, G, R, A, in place; alpha 0 keeps
// its colour bytes.
void swap_r_and_b_pa(std::span<std::uint8_t> rgba);

// The body of an error response as the error shows it: valid UTF-8, its
// first line, trailing white space removed.
std::string first_line_of_body(std::string_view body);

// Logs a failed load ("Failed to load asset: " and the error) and passes
// the result on unchanged.
executor::Task<ImageLoadResult> log_asset_error(executor::Task<ImageLoadResult> load);

}  // namespace loom::image
