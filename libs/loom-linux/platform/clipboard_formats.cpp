// The platform-independent side of the X11 clipboard: the text hash, the
// DIB to BMP rule, uri lists and the choice among offered targets.

#include <cstring>

#include "loom-linux/platform/x11_clipboard.h"
#include "loom-linux/platform/log_targets.h"
#include "loom/image/encode_png.h"
#include "loom/image/render_image.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom_linux::platform {

namespace {

// The mixing step of the hash: multiply, fold the high half down, multiply again. The fold shifts
// by the top four bits, so by 0 to 15 places depending on the value. The products wrap at 64 bits
// on purpose.
std::uint64_t diffuse(std::uint64_t x) {
  x *= 0x6eed0e9da4d94a4full;
  const std::uint64_t a = x >> 32;
  const std::uint64_t b = x >> 60;
  x ^= a >> b;
  x *= 0x6eed0e9da4d94a4full;
  return x;
}

// The caller makes sure that at + 4 bytes exist. Each byte is widened before its shift, so a top
// byte of 0x80 or more does not overflow an int.
std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Takes both letter cases; -1 marks anything that is no hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct ImageTarget {
  std::string_view name;
  loom::image::ImageFormat format;
};
// Used in both directions: from format to name when offering, from name to format when pasting.
constexpr ImageTarget kImageTargets[] = {
    {"image/png", loom::image::ImageFormat::Png},      {"image/gif", loom::image::ImageFormat::Gif},
    {"image/jpeg", loom::image::ImageFormat::Jpeg},    {"image/svg+xml", loom::image::ImageFormat::Svg},
    {"image/bmp", loom::image::ImageFormat::Bmp},
};
// When pasting, the order is the preference, and the first target that can be fetched wins. When
// offering, all of them carry the same bytes.
constexpr std::string_view kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};
}  // namespace

std::uint64_t clipboard_text_hash(std::string_view text) {
  // SeaHash: four lanes, each 8-byte little-endian word into the next lane,
  // the last partial word zero-padded; finished with the length.
  std::uint64_t lanes[4] = {0x16f11fe89b0d677cull, 0xb480a793d8e6c86cull, 0x6fe2e5aaf078ebc9ull,
                            0x14f994a4c5259381ull};
  std::string bytes(text);
  // The end byte is hashed and counted in the length: 8 characters make 9 bytes, so two words and
  // two lanes. An empty text still hashes one word. Changing this would break the match with
  // hashes already offered by another running copy.
  bytes.push_back('\xFF');
  std::size_t lane = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < 8 && i + k < bytes.size(); ++k) {
      word |= std::uint64_t(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    }
    lanes[lane] = diffuse(lanes[lane] ^ word);
    // The fifth word, bytes 32 to 39, comes back to lane 0.
    lane = (lane + 1) % 4;
  }
  return diffuse(lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3] ^ std::uint64_t(bytes.size()));
}

// A DIB is a BMP file without its 14-byte file header, so the header is built and put in front.
// Its last field, the offset of the pixels, has to be worked out from the bitmap header and the
// colour table.
std::optional<std::vector<std::uint8_t>> bmp_from_dib(std::span<const std::uint8_t> dib) {
  // 40 bytes is the size of the basic bitmap header, and covers every field read below.
  if (dib.size() < 40) return std::nullopt;
  const std::uint32_t header_size = le32(dib, 0);
  const std::uint32_t bit_count = std::uint32_t(dib[14]) | std::uint32_t(dib[15]) << 8;
  const std::uint32_t compression = le32(dib, 16);
  const std::uint32_t colours_used = le32(dib, 32);
  std::uint64_t table = 0;
  if (bit_count < 9) {
    // Palette entries take 4 bytes, and a count of 0 means the full palette. For 8 bits that is 4
    // * 256 = 1024, so the pixels start at 14 + 40 + 1024 = 1078.
    table = 4ull * (colours_used ? colours_used : (1ull << bit_count));
  } else if (compression == 3) {
    // Compression 3 means bit fields: after a 40-byte header come three 4-byte colour masks, which
    // puts the pixels at 66.
    table = 12;
  }
  std::vector<std::uint8_t> out {'B', 'M'};
  out.reserve(dib.size() + 14);
  put_le32(out, static_cast<std::uint32_t>(dib.size() + 14));
  // Two reserved 16-bit fields.
  put_le32(out, 0);
  put_le32(out, static_cast<std::uint32_t>(14 + header_size + table));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

std::vector<std::filesystem::path> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::filesystem::path> out;
  while (!uri_list.empty()) {
    const auto end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    // The rest is taken before the line is looked at, so each `continue` below moves on. A last
    // line without a newline empties the list and ends the loop.
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    constexpr std::string_view kScheme = "file://";
    if (line.substr(0, kScheme.size()) != kScheme) {
      XLOG_DEBUG(kClipboardLog, "skipping a uri that is not a file: {}", xstd::string_utf::to_valid_utf8(line));
      continue;
    }
    line.remove_prefix(kScheme.size());
    // "file://host/path": only the local host.
    const auto slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view host = line.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;
    line.remove_prefix(slash);
    std::string path;
    bool valid = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '%') {
        path.push_back(line[i]);
        continue;
      }
      // Both digits must lie inside the line, so a "%4" at the end counts as malformed. "%20"
      // gives 2 * 16 + 0 = 32, a space.
      const int hi = i + 2 < line.size() ? hex_value(line[i + 1]) : -1;
      const int lo = i + 2 < line.size() ? hex_value(line[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        valid = false;
        break;
      }
      path.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    }
    // A decoded "%00" is refused too, since system calls would end the path there. Only this uri
    // is dropped; the rest of the list is still read.
    if (!valid || path.find('\0') != std::string::npos) {
      XLOG_ERROR(kClipboardLog, "malformed uri in a uri list: {}", xstd::string_utf::to_valid_utf8(line));
      continue;
    }
    out.emplace_back(std::move(path));
  }
  return out;
}

std::string uri_list_from_paths(const std::vector<std::filesystem::path>& paths) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& path : paths) {
    out += "file://";
    // Unsigned, so that bytes above 0x7F index kHex correctly: "é" in UTF-8 becomes "%C3%A9". A
    // "%" in a name is escaped as well, so paths_from_uri_list() gets the same path back.
    for (unsigned char c : path.string()) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::strchr("/-._~", c) != nullptr;
      // strchr also finds the terminator of its string, so a zero byte would pass as plain without
      // the second test.
      if (plain && c != 0) {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      }
    }
    out += "\r\n";
  }
  return out;
}

namespace {

// PNG beside the image's own encoding, for readers that take PNG only; the
// formats no reader here takes go as PNG alone. A failed conversion leaves
// what was offered before it.
void offer_image(ClipboardOffer& offer, const loom::platform::ClipboardImage& image) {
  using loom::image::ImageFormat;
  bool native = false;
  for (const ImageTarget& target : kImageTargets) {
    // A bitmap is held back here: it goes out as PNG, or under its own name only if the conversion
    // fails.
    if (target.format == image.format && image.format != ImageFormat::Bmp) {
      offer.targets.emplace_back(std::string(target.name), image.bytes);
      native = true;
    }
  }
  // PNG is already offered by now, and SVG is no raster image to decode.
  if (image.format == ImageFormat::Png || image.format == ImageFormat::Svg) return;
  if (!native) {
    XLOG_WARN(kClipboardLog, "Clipboard unsupported image format: {}, convert to PNG instead.",
              loom::image::image_format_name(image.format));
  }
  // TRY returns from the function around it; the lambda gives it one with a Result, as
  // offer_image() returns nothing.
  auto as_png = [&]() -> xstd::Result<std::vector<std::uint8_t>> {
    auto frame = TRY(loom::image::decode_raster(image.bytes, image.format));
    return loom::image::encode_png(frame);
  };
  auto png = as_png();
  if (!png) {
    XLOG_DEBUG(kClipboardLog, "clipboard image not converted to PNG: {}", png.error().display_chain());
    // A bitmap readers could still take as it is is not lost.
    if (image.format == ImageFormat::Bmp) offer.targets.emplace_back("image/bmp", image.bytes);
    return;
  }
  // PNG goes after the native encoding, so a reader that takes the first image listed, as
  // item_from_targets() does, gets the original JPEG and not its copy.
  offer.targets.emplace_back("image/png", std::move(*png));
}

}  // namespace

// Only the first entry is offered; an empty item gives an offer without targets.
ClipboardOffer offer_of(const loom::platform::ClipboardItem& item) {
  ClipboardOffer offer;
  if (item.entries.empty()) return offer;
  const auto& entry = item.entries.front();
  auto bytes_of = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  if (const auto* text = std::get_if<loom::platform::ClipboardString>(&entry)) {
    for (std::string_view target : kTextTargets) offer.targets.emplace_back(std::string(target), bytes_of(text->text));
    if (text->metadata) {
      // The hash ties the metadata to this very text; item_from_targets() checks it before using
      // the metadata.
      const std::uint64_t hash = clipboard_text_hash(text->text);
      std::vector<std::uint8_t> hash_bytes;
      // Written low byte first, the order in which item_from_targets() puts it together again.
      for (int i = 0; i < 8; ++i) hash_bytes.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
      offer.targets.emplace_back(std::string(kTextHashTarget), std::move(hash_bytes));
      offer.targets.emplace_back(std::string(kMetadataTarget), bytes_of(*text->metadata));
    }
  } else if (const auto* image = std::get_if<loom::platform::ClipboardImage>(&entry)) {
    offer_image(offer, *image);
  } else if (const auto* paths = std::get_if<loom::platform::ClipboardPaths>(&entry)) {
    offer.targets.emplace_back("text/uri-list", bytes_of(uri_list_from_paths(paths->paths)));
  }
  return offer;
}

// Tries images, then file lists, then text. A target that is listed but cannot be fetched is
// passed over for the next one, so nothing is returned only when all known kinds fail.
std::optional<loom::platform::ClipboardItem> item_from_targets(const std::vector<std::string>& targets,
                                                              const TargetFetch& fetch) {
  auto offered = [&](std::string_view name) {
    for (const auto& t : targets) {
      if (t == name) return true;
    }
    return false;
  };
  // Images first, in the owner's order.
  for (const std::string& target : targets) {
    for (const ImageTarget& image : kImageTargets) {
      if (target != image.name) continue;
      if (auto bytes = fetch(target)) return loom::platform::ClipboardItem::image(image.format, std::move(*bytes));
    }
  }
  if (offered("text/uri-list")) {
    if (auto bytes = fetch("text/uri-list")) {
      return loom::platform::ClipboardItem::paths(
          paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    }
  }
  for (std::string_view target : kTextTargets) {
    if (!offered(target)) continue;
    auto bytes = fetch(target);
    if (!bytes) continue;
    std::string text = xstd::string_utf::to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::optional<std::string> metadata;
    if (offered(kTextHashTarget) && offered(kMetadataTarget)) {
      auto hash = fetch(kTextHashTarget);
      // A shorter answer cannot hold the hash; the text is then pasted without metadata.
      if (hash && hash->size() >= 8) {
        std::uint64_t stored = 0;
        for (int i = 0; i < 8; ++i) stored |= std::uint64_t((*hash)[i]) << (8 * i);
        // The hash is taken over the text after its UTF-8 repair. A mismatch means the metadata
        // belongs to some other text, so it is left out while the text itself is still returned.
        if (stored == clipboard_text_hash(text)) {
          if (auto meta = fetch(kMetadataTarget)) {
            metadata = xstd::string_utf::to_valid_utf8(
                std::string_view(reinterpret_cast<const char*>(meta->data()), meta->size()));
          }
        }
      }
    }
    return loom::platform::ClipboardItem::text(std::move(text), std::move(metadata));
  }
  if (!targets.empty()) {
    for (const auto& target : targets) {
      // These targets belong to the X11 selection protocol and carry no content, so they earn no
      // warning.
      if (target == "TARGETS" || target == "TIMESTAMP" || target == "MULTIPLE" || target == "SAVE_TARGETS") continue;
      XLOG_WARN(kClipboardLog, "Try to paste with unsupported clipboard format: {}.", xstd::string_utf::to_valid_utf8(target));
    }
  }
  return std::nullopt;
}

}  // namespace loom_linux::platform
