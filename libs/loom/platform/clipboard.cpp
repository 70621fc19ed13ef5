/*
 * Derives a 64-bit id from image bytes and builds clipboard image entries that carry it.
 */
#include "loom/platform/clipboard.h"

#include <bit>
#include <cstring>

namespace loom::platform {

namespace {
constexpr std::uint64_t kSeed = 0xf1357aea2e62a9c5ull;
}

std::uint64_t clipboard_image_id(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    hash = (hash + word) * kSeed;
  }
  std::uint64_t tail = 0;
  // Three leftover bytes fill the first three bytes of tail and the rest stay zero; mixing in the
  // length afterwards separates such padding from real zero bytes.
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  hash = (hash + tail) * kSeed;
  hash = (hash + bytes.size()) * kSeed;
  return std::rotl(hash, 26);
}

ClipboardItem ClipboardItem::image(image::ImageFormat format, std::vector<std::uint8_t> bytes) {
  // Must precede the move below, which takes the bytes away.
  const std::uint64_t id = clipboard_image_id(bytes);
  return {{ClipboardImage {format, std::move(bytes), id}}};
}

}  // namespace loom::platform
