// BMP and ICO, decoded here: the device-independent bitmap of both (1, 4, 8,
// 16, 24 and 32 bits per pixel, palettes and bit fields, uncompressed), the
// icon's AND mask, and PNG images inside icon directories.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "loom/image/decoders.h"

namespace loom::image {

namespace {

// Turns a BMP file or an icon directory into one ImageFrame of B, G, R, A bytes, top row first.
// decode_bmp strips the 14-byte file header and passes on its pixel offset, while decode_ico picks
// one directory entry and gives it to the PNG decoder or to the same DIB code. decode_dib goes in
// a fixed order: header, bit-field masks, size limit, palette, pixel rows and, for icons, the AND
// mask. after_header grows with each part, so each step relies on the earlier ones having counted
// theirs. u16 and u32 check no bounds; the caller has to test the length first.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  // Little-endian: 28 00 00 00 (hex) reads as 40. Each byte is widened before the shift, since a
  // top byte of 128 or more shifted by 24 would not fit a signed int.
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}

// One channel of a bit-field pixel, widened to 8 bits.
struct Channel {
  std::uint32_t mask { 0 };
  int shift { 0 };
  std::uint32_t max { 0 };
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    // A zero mask has no lowest set bit to shift to. max then stays 0, which is harmless because
    // read() returns before it divides.
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // Scales the masked value from 0..max to 0..255, cutting the remainder. With mask 0x7C00 the
  // shift is 10 and max is 31, so a field of 31 gives 255 and one of 16 gives 4080 / 31 = 131. The
  // product is taken in 64 bits because a wide mask times 255 overflows 32. `absent` is the answer
  // for a channel without a mask.
  std::uint8_t read(std::uint32_t pixel, std::uint8_t absent) const {
    if (!mask) return absent;
    // NOTE: masks need not be contiguous runs; the widest value still maps to 255.
    return std::uint8_t(std::uint64_t((pixel & mask) >> shift) * 255 / max);
  }
};

// Values of the header's compression field; decode_dib refuses any other, run-length coding
// included.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

xstd::Error bmp_error(std::string_view what) { return xstd::Error(fmt::format("bmp: {}", what)); }

// A DIB: `bytes` starts at its header; `pixels_at` is where the pixels
// start when a file header says so (else right after header and palette).
// An icon's DIB is twice its height, the AND mask after the colours.
xstd::Result<ImageFrame> decode_dib(std::span<const std::uint8_t> bytes, std::optional<std::size_t> pixels_at,
                                    bool icon) {
  // 12 bytes is the shortest header accepted, and this covers both the size field and every field
  // the short form reads.
  if (bytes.size() < 12) return bmp_error("the header is truncated");
  const std::uint32_t header = u32(bytes, 0);
  // Sizes 13 to 39 are refused because the long form reads fields up to byte 35 and takes the
  // masks to start at byte 40.
  if (header != 12 && header < 40) return bmp_error(fmt::format("unknown header size {}", header));
  if (bytes.size() < header) return bmp_error("the header is truncated");
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  std::size_t after_header = header;
  std::size_t palette_entry = 4;
  if (header == 12) {
    width = u16(bytes, 4);
    height = std::int16_t(u16(bytes, 6));
    bpp = u16(bytes, 10);
    // The short header's palette has three bytes per colour; the long form has a fourth, which is
    // stepped over and not used.
    palette_entry = 3;
  } else {
    width = std::int32_t(u32(bytes, 4));
    height = std::int32_t(u32(bytes, 8));
    bpp = u16(bytes, 14);
    compression = u32(bytes, 16);
    colours_used = u32(bytes, 32);
    if (compression == kBitFields || compression == kAlphaBitFields) {
      const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
      std::size_t at = 40;
      if (header == 40) {
        if (bytes.size() < 40 + count * 4) return bmp_error("the bit fields are truncated");
        // With a 40-byte header the masks follow it, so the palette or the pixels begin later:
        // three masks move the start from 40 to 52. Longer headers hold the masks inside, at the
        // same offset 40, and nothing moves.
        after_header += count * 4;
      } else if (header < 52) {
        return bmp_error("the bit fields are truncated");
      }
      for (std::size_t i = 0; i < count; ++i) masks[i] = u32(bytes, at + i * 4);
      // Headers of 56 bytes or more have room for an alpha mask, which is taken even when the
      // compression value announces only three masks.
      if (header >= 56) masks[3] = u32(bytes, 52);
    }
  }
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
    return bmp_error(fmt::format("compression {} is not supported", compression));
  }
  if ((compression != kRgb) && bpp != 16 && bpp != 32) return bmp_error("bit fields need 16 or 32 bits per pixel");
  const bool top_down = height < 0;
  // A negative height marks rows stored top first. The sign has to go before the halving and the
  // empty test; in 64 bits even the lowest 32-bit height can be negated.
  if (top_down) height = -height;
  if (icon) height /= 2;
  if (width <= 0 || height <= 0) return bmp_error("the image is empty");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return bmp_error(fmt::format("{} bits per pixel are not supported", bpp));
  }
  const auto w = std::uint32_t(width);
  const auto h = std::uint32_t(height);
  // Has to come before the frame is allocated, since the header alone sets its size.
  TRY(check_decoded_size(w, h));

  std::vector<std::array<std::uint8_t, 3>> palette;  // B, G, R
  if (bpp <= 8) {
    // Zero colours means the full table, so 4 bits per pixel gives 16 entries. A larger count than
    // the index can address is cut to that maximum.
    std::size_t count = colours_used ? colours_used : (std::size_t(1) << bpp);
    count = std::min<std::size_t>(count, std::size_t(1) << bpp);
    if (after_header + count * palette_entry > bytes.size()) return bmp_error("the palette is truncated");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = after_header + i * palette_entry;
      palette.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
    }
    after_header += count * palette_entry;
  }
  const std::size_t start = pixels_at.value_or(after_header);
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, hence 12 bytes for 9 bytes of colour. The mask rows follow the same rule at one bit per
  // pixel.
  const std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
  const std::size_t mask_stride = ((std::size_t(w) + 31) / 32) * 4;
  const std::size_t needed = stride * h + (icon ? mask_stride * h : 0);
  // start is compared first so that the subtraction cannot wrap. Only the colour rows are
  // required; an icon whose mask is cut short still decodes, without the mask.
  if (start > bytes.size() || bytes.size() - start < stride * h) return bmp_error("the pixel data is truncated");

  if (compression == kRgb && (bpp == 16 || bpp == 32)) {
    // Without bit fields, 16-bit pixels are five bits per channel with the top bit unused, and
    // 32-bit pixels lie in memory as B, G, R and a fourth byte.
    masks[0] = bpp == 16 ? 0x7C00 : 0x00FF0000;
    masks[1] = bpp == 16 ? 0x03E0 : 0x0000FF00;
    masks[2] = bpp == 16 ? 0x001F : 0x000000FF;
    // An icon's 32-bit colours carry alpha; a plain bitmap's fourth byte is unused.
    masks[3] = (bpp == 32 && icon) ? 0xFF000000 : 0;
  }
  const Channel red(masks[0]);
  const Channel green(masks[1]);
  const Channel blue(masks[2]);
  const Channel alpha(masks[3]);

  ImageFrame frame;
  frame.width = w;
  frame.height = h;
  frame.bytes.resize(std::size_t(w) * h * 4);
  // Stays false only if every pixel decodes to alpha 0. A 32-bit icon like that is taken to have
  // no real alpha, and the AND mask decides instead.
  bool any_alpha = false;
  for (std::uint32_t row = 0; row < h; ++row) {
    // Bottom-up files store the lowest row first: with h = 3, row 0 goes to y = 2.
    const std::uint32_t y = top_down ? row : h - 1 - row;
    const std::uint8_t* src = bytes.data() + start + std::size_t(row) * stride;
    std::uint8_t* out = &frame.bytes[std::size_t(y) * w * 4];
    for (std::uint32_t x = 0; x < w; ++x, out += 4) {
      if (bpp <= 8) {
        const std::size_t bit = std::size_t(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 0 shifts by 4 and
        // takes the high half of the byte, x = 1 shifts by 0 and takes the low half.
        const unsigned index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index beyond a short palette leaves the zeroed colour bytes, so the pixel comes out
        // opaque black.
        if (index < palette.size()) {
          out[0] = palette[index][0];
          out[1] = palette[index][1];
          out[2] = palette[index][2];
        }
        out[3] = 255;
      } else if (bpp == 24) {
        out[0] = src[x * 3];
        out[1] = src[x * 3 + 1];
        out[2] = src[x * 3 + 2];
        out[3] = 255;
      } else {
        const std::uint32_t p = bpp == 16 ? u16(std::span(src, stride), x * 2) : u32(std::span(src, stride), x * 4);
        out[0] = blue.read(p, 0);
        out[1] = green.read(p, 0);
        out[2] = red.read(p, 0);
        out[3] = alpha.read(p, 255);
      }
      any_alpha = any_alpha || out[3] != 0;
    }
  }
  // The AND mask makes an icon's pixels transparent, unless its colours
  // carry alpha of their own.
  if (icon && (bpp < 32 || !any_alpha) && bytes.size() - start >= needed) {
    for (std::uint32_t row = 0; row < h; ++row) {
      const std::uint32_t y = top_down ? row : h - 1 - row;
      const std::uint8_t* src = bytes.data() + start + stride * h + std::size_t(row) * mask_stride;
      for (std::uint32_t x = 0; x < w; ++x) {
        // One bit per pixel, highest bit first: x = 10 reads bit 5 of byte 1. A set bit means
        // transparent.
        const bool transparent = (src[x / 8] >> (7 - x % 8)) & 1;
        frame.bytes[(std::size_t(y) * w + x) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return frame;
}

}  // namespace

xstd::Result<ImageFrame> decode_bmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return bmp_error("not a BMP file");
  const std::uint32_t offset = u32(bytes, 10);
  if (offset < 14 || offset > bytes.size()) return bmp_error("the pixel offset lies outside the file");
  // The file counts the offset from its own start, while the DIB begins 14 bytes later: 54 becomes
  // 40. The check above keeps the subtraction from going below zero.
  return decode_dib(bytes.subspan(14), std::size_t(offset - 14), false);
}

xstd::Result<ImageFrame> decode_ico(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6 || u16(bytes, 0) != 0 || (u16(bytes, 2) != 1 && u16(bytes, 2) != 2)) {
    return xstd::Error("ico: not an icon file");
  }
  const std::size_t count = u16(bytes, 4);
  if (count == 0) return xstd::Error("ico: the directory is empty");
  if (bytes.size() < 6 + count * 16) return xstd::Error("ico: the directory is truncated");
  std::size_t best = 0;
  std::uint64_t best_rank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * 16;
    // Sides are stored in one byte, where 0 stands for 256.
    const std::uint64_t w = bytes[at] ? bytes[at] : 256;
    const std::uint64_t h = bytes[at + 1] ? bytes[at + 1] : 256;
    // The area lies above the low 16 bits, so the field at offset 6 only decides between equal
    // areas: 32 x 32 with 32 there gives (1024 << 16) + 32. On a full tie the earlier entry stays.
    const std::uint64_t rank = (w * h) << 16 | u16(bytes, at + 6);
    if (rank > best_rank) {
      best_rank = rank;
      best = i;
    }
  }
  const std::size_t at = 6 + best * 16;
  const std::uint32_t size = u32(bytes, at + 8);
  const std::uint32_t offset = u32(bytes, at + 12);
  // Written as a subtraction after the offset test, because offset + size could overflow 32 bits.
  if (offset > bytes.size() || size > bytes.size() - offset) return xstd::Error("ico: an image lies outside the file");
  auto image = bytes.subspan(offset, size);
  constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) return decode_raster(image, ImageFormat::Png);
  auto frame = decode_dib(image, std::nullopt, true);
  if (frame.is_error()) return xstd::Error("ico: " + frame.error().message());
  return frame;
}

}  // namespace loom::image
