/*
 * Turns SDL's display list into SdlDisplay objects that share one scale, each with an identity
 * derived from its name alone. For each SDL index, read_display gathers the device rectangles and
 * display_info computes the logical ones and the UUID. The primary display is picked from that
 * same list by its logical bounds. SDL's video subsystem must be running, or the list comes out
 * empty.
 */
#include "loom-linux/platform/display.h"

#include <SDL2/SDL.h>
#include <openssl/sha.h>

#include <cstdio>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom_linux::platform {

namespace {
constexpr Uuid kDnsNamespace {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                              0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

loom::platform::Bounds<loom::platform::Pixels> logical(std::int32_t x, std::int32_t y, std::int32_t w,
                                                        std::int32_t h, float scale) {
  using loom::platform::Pixels;
  // The scale must not be zero. At 1.5, a width of 2880 device pixels becomes 1920 logical ones.
  return {{Pixels(float(x) / scale), Pixels(float(y) / scale)}, {Pixels(float(w) / scale), Pixels(float(h) / scale)}};
}

std::optional<RawDisplay> read_display(int index) {
  SDL_Rect full;
  SDL_Rect usable;
  if (SDL_GetDisplayBounds(index, &full) != 0) {
    XLOG_DEBUG(kDisplayLog, "display {} has no bounds: {}", index, SDL_GetError());
    return std::nullopt;
  }
  // Usable bounds are optional: when SDL has none, the full area stands in and the display is
  // kept.
  if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = full;
  const char* name = SDL_GetDisplayName(index);
  return RawDisplay {name ? name : "", full.x, full.y, full.w, full.h, usable.x, usable.y, usable.w, usable.h};
}
}  // namespace

std::array<std::uint8_t, 64> display_name_bytes(std::string_view name) {
  std::array<std::uint8_t, 64> out {};
  std::size_t unit = 0;
  auto put = [&](char16_t u) {
    // A surrogate pair that starts at unit 31 is cut: its high half fills bytes 62 and 63, its low
    // half is dropped here.
    if (unit >= 32) return;
    out[unit * 2] = static_cast<std::uint8_t>(u >> 8);
    out[unit * 2 + 1] = static_cast<std::uint8_t>(u & 0xFF);
    ++unit;
  };
  for (std::size_t i = 0; i < name.size() && unit < 32;) {
    char32_t c = 0;
    i += xstd::string_utf::decode_char(name, i, c);
    if (c >= 0x10000) {
      // U+1F5A5 leaves 0xF5A5 after the subtraction: the upper bits give 0xD83D, the lower ten
      // 0xDDA5.
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

Uuid display_uuid(std::string_view name) {
  const auto bytes = display_name_bytes(name);
  // The namespace goes before the name, and the zero padding is hashed too. A change to either
  // would give every display a new UUID.
  unsigned char input[16 + 64];
  std::copy(kDnsNamespace.begin(), kDnsNamespace.end(), input);
  std::copy(bytes.begin(), bytes.end(), input + 16);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(input, sizeof input, digest);
  Uuid uuid;
  std::copy(digest, digest + 16, uuid.begin());
  // Only the first 16 of SHA-1's 20 bytes are kept. The high half of byte 6 then becomes version 5
  // (0xC7 turns into 0x57), and the top two bits of byte 8 become the variant 10 (0xFF turns into
  // 0xBF).
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x50);
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);
  return uuid;
}

std::string uuid_string(const Uuid& uuid) {
  // 32 hex digits, four hyphens and the terminating NUL make 37.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid[0],
                uuid[1], uuid[2], uuid[3], uuid[4], uuid[5], uuid[6], uuid[7], uuid[8], uuid[9], uuid[10], uuid[11],
                uuid[12], uuid[13], uuid[14], uuid[15]);
  return text;
}

DisplayInfo display_info(DisplayId id, const RawDisplay& raw, float scale) {
  DisplayInfo info;
  info.id = id;
  info.name = raw.name;
  info.uuid = display_uuid(raw.name);
  info.scale_factor = scale;
  info.bounds = logical(raw.x, raw.y, raw.w, raw.h, scale);
  info.visible_bounds = logical(raw.ux, raw.uy, raw.uw, raw.uh, scale);
  using loom::geometry::DevicePixels;
  info.physical_bounds = {{DevicePixels(raw.x), DevicePixels(raw.y)}, {DevicePixels(raw.w), DevicePixels(raw.h)}};
  return info;
}

std::vector<std::shared_ptr<loom::platform::PlatformDisplay>> sdl_displays(float scale) {
  std::vector<std::shared_ptr<loom::platform::PlatformDisplay>> out;
  // SDL answers a negative number on failure, so the loop does not run and the list stays empty.
  const int count = SDL_GetNumVideoDisplays();
  for (int index = 0; index < count; ++index) {
    auto raw = read_display(index);
    if (!raw) continue;  // later displays keep their own index
    out.push_back(std::make_shared<SdlDisplay>(
        display_info(DisplayId {static_cast<std::uint32_t>(index)}, *raw, scale)));
  }
  return out;
}

std::shared_ptr<loom::platform::PlatformDisplay> sdl_primary_display(float scale) {
  auto displays = sdl_displays(scale);
  for (const auto& display : displays) {
    const auto b = display->bounds();
    // The right and bottom sides are exclusive: a display at x = -1920 that is 1920 wide ends at 0
    // and does not hold the point, while its neighbour starting at 0 does.
    if (b.origin.x.value <= 0 && b.origin.y.value <= 0 && b.origin.x.value + b.size.width.value > 0 &&
        b.origin.y.value + b.size.height.value > 0) {
      return display;
    }
  }
  if (displays.empty()) {
    XLOG_ERROR(kDisplayLog, "can not find the primary monitor: {}", SDL_GetError());
    return nullptr;
  }
  return displays.front();
}

}  // namespace loom_linux::platform
