/*
 * Turns the desktop's settings text into one drawing scale. The parsers share a strict number
 * reader and a range check, so a malformed or out-of-range value becomes an empty optional, not a
 * scale. desktop_scale tries its two sources in order and falls through an empty answer to the
 * next, ending at 1. It reads neither the environment nor the X server itself: the caller passes
 * both texts in, the second fetched by read_root_resources.
 */
#include "loom-linux/platform/desktop_scale.h"

#include <xcb/xcb.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace loom_linux::platform {

namespace {

std::string_view resource_trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<float> scale_in_range(double value) {
  // NaN compares false with both bounds, so without the finiteness test it would pass as a scale.
  if (!std::isfinite(value) || value < kSmallestScale || value > kLargestScale) return std::nullopt;
  return static_cast<float>(value);
}

// The whole text as a decimal number.
std::optional<double> decimal_number(std::string_view text) {
  text = resource_trimmed(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "1.5x".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The resource database's own bound: a desktop's is a few kilobytes.
constexpr std::uint32_t kResourceWords = 1 << 16;

}  // namespace

std::optional<float> parse_scale(std::string_view text) {
  if (auto value = decimal_number(text)) return scale_in_range(*value);
  return std::nullopt;
}

std::optional<float> gdk_scale(std::string_view value) {
  const auto number_value = decimal_number(value);
  // The value is tested, not the spelling: "2.0" passes as 2, "1.5" gives none. Infinity equals
  // its own floor and is left to the range check.
  if (!number_value || *number_value != std::floor(*number_value)) return std::nullopt;
  return scale_in_range(*number_value);
}

std::optional<float> xft_dpi_scale(std::string_view resources) {
  std::optional<float> found;
  // Each line is "name:\tvalue"; a later line of the same name wins, as in
  // the resource manager.
  while (!resources.empty()) {
    const auto newline = resources.find('\n');
    const std::string_view line = resources.substr(0, newline);
    // A last line without a newline consumes the rest, which ends the loop.
    resources.remove_prefix(newline == std::string_view::npos ? resources.size() : newline + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || resource_trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const auto dpi = decimal_number(line.substr(colon + 1));
    // The last Xft.dpi line decides even when unusable: it resets an earlier good value to none.
    // 192 gives 2; 480 gives 5, beyond the range, so none.
    found = dpi ? scale_in_range(*dpi / 96.0) : std::nullopt;
  }
  return found;
}

float desktop_scale(const char* gdk_scale_value, const std::optional<std::string>& resources) {
  if (gdk_scale_value && *gdk_scale_value) {
    if (auto scale = gdk_scale(gdk_scale_value)) return *scale;
  }
  if (resources) {
    if (auto scale = xft_dpi_scale(*resources)) return *scale;
  }
  return 1.0f;
}

xstd::Result<std::optional<std::string>> read_root_resources() {
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
  // xcb_connect returns an object even when it fails, so the error has to be asked for; a null
  // test would miss it.
  if (xcb_connection_has_error(connection.get())) return xstd::error("unable to connect to the X server");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  if (!screen) return xstd::error("the X server has no screen");
  // The length is counted in 32-bit words, so at most 256 KiB of text is returned.
  auto* reply = xcb_get_property_reply(
      connection.get(),
      xcb_get_property(connection.get(), 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kResourceWords),
      nullptr);
  if (!reply) return xstd::error("unable to read the root window's resources");
  std::optional<std::string> text;
  // An unset property still gets a reply, with type None, so it leaves the text empty instead of
  // being an error.
  if (reply->type == XCB_ATOM_STRING && reply->format == 8) {
    // The value lies inside the reply without a terminating NUL, so it is copied by length before
    // the reply is freed.
    text.emplace(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return text;
}

}  // namespace loom_linux::platform
