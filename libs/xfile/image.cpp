/*
 * Hashes encoded image bytes and builds the placeholder image, whose key comes from the same hash.
 */
#include "xfile/image.h"

namespace xfile::image {

std::uint64_t hash_bytes(Bytes bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t byte : bytes) {
    // Xor first, then multiply: the other order is FNV-1 and gives different keys.
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

EncodedImageSource empty_png_source() {
  static const std::uint8_t kHead[29] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,  // signature
    0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R',      // chunk length and type
    0x00, 0x00, 0x00, 0x00,                          // width 0
    0x00, 0x00, 0x00, 0x00,                          // height 0
    8, 2, 0, 0, 0,                                   // depth 8, RGB, compression, filter, interlace
  };
  // Each call allocates anew, yet equal content gives an equal hash.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::begin(kHead), std::end(kHead));
  return { bytes, hash_bytes(*bytes) };
}

}  // namespace xfile::image
