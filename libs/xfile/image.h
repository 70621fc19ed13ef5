#pragma once
// Image checks and the placeholder image for references that cannot be read.

#include <cstdint>
#include <memory>
#include <vector>

#include "xfile/detect.h"

namespace xfile::image {

// True when the content is a JPEG, PNG or WebP image; logs the detected format.
bool is_image_file(Bytes bytes);

// Encoded image bytes in memory, shared and immutable, with the hash of the
// bytes that keys a decoded-image cache. The UI's image source wraps it.
struct EncodedImageSource {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::uint64_t hash { 0 };
};

// The 64-bit FNV-1a hash of the bytes.
std::uint64_t hash_bytes(Bytes bytes);

// The 29-byte head of a PNG file with a 0 x 0 RGB header and nothing after
// it; drawn in place of images that could not be loaded.
EncodedImageSource empty_png_source();

}  // namespace xfile::image
