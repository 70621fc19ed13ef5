#pragma once
// SdlDisplay: one display as SDL reports it, with a stable identity made
// from its name. X11 has no per-display scale: every display has the
// desktop's (desktop_scale.h) or the one the program is told to use.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/platform/platform_window.h"

namespace loom_linux::platform {

using loom::platform::DisplayId;

using Uuid = std::array<std::uint8_t, 16>;

// The 64 bytes a display name is identified by: its first 32 UTF-16 code
// units (zero-padded), each big-endian. Invalid UTF-8 becomes U+FFFD.
std::array<std::uint8_t, 64> display_name_bytes(std::string_view name);

// A version-5 UUID (SHA-1) in the DNS namespace over the name's 64 bytes.
Uuid display_uuid(std::string_view name);

// "6ba7b810-9dad-11d1-80b4-00c04fd430c8" form.
std::string uuid_string(const Uuid& uuid);

struct DisplayInfo {
  DisplayId id;
  std::string name;
  Uuid uuid {};
  float scale_factor { 1.0f };
  loom::platform::Bounds<loom::platform::Pixels> bounds {};
  loom::platform::Bounds<loom::platform::Pixels> visible_bounds {};
  loom::platform::Bounds<loom::geometry::DevicePixels> physical_bounds {};
};

class SdlDisplay final : public loom::platform::PlatformDisplay {
 public:
  explicit SdlDisplay(DisplayInfo info) : m_info(std::move(info)) {}
  DisplayId id() const override { return m_info.id; }
  loom::platform::Bounds<loom::platform::Pixels> bounds() const override { return m_info.bounds; }
  loom::platform::Bounds<loom::platform::Pixels> visible_bounds() const override { return m_info.visible_bounds; }
  const DisplayInfo& info() const { return m_info; }
  const Uuid& uuid() const { return m_info.uuid; }
  float scale_factor() const { return m_info.scale_factor; }

 private:
  DisplayInfo m_info;
};

// Device-pixel rectangles of one display, as the display list reads them.
struct RawDisplay {
  std::string name;
  std::int32_t x, y, w, h;          // full bounds
  std::int32_t ux, uy, uw, uh;      // usable bounds
};

// Builds a display from raw device rectangles at `scale`: logical bounds
// are the device bounds divided by the scale.
DisplayInfo display_info(DisplayId id, const RawDisplay& raw, float scale);

// Every display SDL can describe, with its enumeration index as id: an
// index whose bounds cannot be read is skipped, and the later ones keep
// their own indexes; each at `scale`.
std::vector<std::shared_ptr<loom::platform::PlatformDisplay>> sdl_displays(float scale);

// The display holding the point (0, 0), else the first one; null when SDL
// knows none.
std::shared_ptr<loom::platform::PlatformDisplay> sdl_primary_display(float scale);

}  // namespace loom_linux::platform
