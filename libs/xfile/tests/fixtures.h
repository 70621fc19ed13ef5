#pragma once
// Small real files of each kind, built in memory: complete enough for a
// decoder to accept (PNG, WebP, GIF are whole 1 x 1 images; WAV holds a few
// PCM samples; MP4 is its ftyp box and a small mdat box).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/base64.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes from_base64(std::string_view text) { return xstd::base64::decode(text).value(); }

inline Bytes png() {
  return from_base64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

inline Bytes webp() { return from_base64("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=="); }

inline Bytes gif() { return from_base64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"); }

inline Bytes jpeg() {
  // SOI, the JFIF APP0 segment, then EOI.
  return { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
           0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9 };
}

inline void put_le(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void put_be32(Bytes& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

inline Bytes wav() {
  // 8 kHz mono 16-bit PCM, four samples.
  Bytes out;
  const std::uint32_t samples = 4, data_size = samples * 2;
  put_text(out, "RIFF");
  put_le(out, 36 + data_size, 4);
  put_text(out, "WAVEfmt ");
  put_le(out, 16, 4);
  put_le(out, 1, 2);         // PCM
  put_le(out, 1, 2);         // channels
  put_le(out, 8000, 4);      // sample rate
  put_le(out, 8000 * 2, 4);  // byte rate
  put_le(out, 2, 2);         // block align
  put_le(out, 16, 2);        // bits per sample
  put_text(out, "data");
  put_le(out, data_size, 4);
  for (std::uint32_t i = 0; i < samples; ++i) put_le(out, i * 1000, 2);
  return out;
}

// An ISO media file with the given major brand and compatible brands.
inline Bytes mp4(std::string_view major = "isom", std::vector<std::string_view> compatible = { "isom", "iso2", "mp41" }) {
  Bytes out;
  put_be32(out, static_cast<std::uint32_t>(16 + 4 * compatible.size()));
  put_text(out, "ftyp");
  put_text(out, major);
  put_be32(out, 0x200);
  for (auto brand : compatible) put_text(out, brand);
  // A few bytes of coded media.
  put_be32(out, 16);
  put_text(out, "mdat");
  for (std::uint8_t b : { 0x00, 0x00, 0x00, 0x02, 0x09, 0xF0, 0x80, 0xFF }) out.push_back(b);
  return out;
}

inline Bytes pdf() {
  Bytes out;
  put_text(out,
           "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
           "trailer<</Root 1 0 R>>\n%%EOF\n");
  return out;
}

inline Bytes text(std::string_view content = "Grüße, world: plain UTF-8 text\n") { return { content.begin(), content.end() }; }

// A 1 KiB header, the way the attachment check reads a file.
inline std::array<std::uint8_t, 1024> header_of(const Bytes& bytes) {
  std::array<std::uint8_t, 1024> header {};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), header.size()), header.begin());
  return header;
}

}  // namespace fixtures
