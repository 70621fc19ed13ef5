#pragma once
// The scale the desktop asks programs to draw at, as GTK and Qt programs
// read it on X11: GDK_SCALE (a whole number) when it is set, else the
// Xft.dpi resource of the root window divided by 96, else 1. X11 knows no
// scale per display, so every display has this one.
//
//   float scale = desktop_scale(std::getenv("GDK_SCALE"), TRY(read_root_resources()));

#include <optional>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace loom_linux::platform {

// Scales outside this range are typing mistakes, not a desktop's wish.
inline constexpr float kSmallestScale = 0.5f;
inline constexpr float kLargestScale = 4.0f;

// A scale written as a decimal number ("1.5"); none when it is not one or
// lies outside the range.
std::optional<float> parse_scale(std::string_view text);

// GDK_SCALE's value: a whole number within the range; none otherwise.
std::optional<float> gdk_scale(std::string_view value);

// Xft.dpi / 96 from a resource database's text ("Xft.dpi:\t192\n..."); none
// when it names no usable Xft.dpi.
std::optional<float> xft_dpi_scale(std::string_view resources);

// GDK_SCALE when valid, else Xft.dpi's scale, else 1.
float desktop_scale(const char* gdk_scale_value, const std::optional<std::string>& resources);

// The RESOURCE_MANAGER text of the root window of the display in DISPLAY
// (what xrdb loads), on a connection of its own; none when it is unset.
xstd::Result<std::optional<std::string>> read_root_resources();

}  // namespace loom_linux::platform
