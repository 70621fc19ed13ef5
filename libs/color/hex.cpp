/*
 * Turns hex colour text into floating-point colours, one at a time or twelve as a scale. The text
 * is trimmed, its length after the '#' picks one or two digits a channel, and each channel is cut
 * out, checked for split UTF-8 letters and parsed. Bad text comes back as an error from the single
 * parser, while the scale builder turns the same error into a panic.
 */
#include "color/hex.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace color {

namespace {

constexpr std::string_view kUnicode = "invalid unicode characters in color";

xstd::Error format_error(std::string_view text) {
  return xstd::error(fmt::format("invalid RGBA hex color: '{}'. {}", text, "Expected #rgb, #rgba, #rrggbb, or #rrggbbaa"));
}

// UTF-8 continuation bytes look like 10xxxxxx, so a cut just before one would split a letter.
bool is_char_boundary(std::string_view s, std::size_t i) {
  return i == 0 || i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An unsigned base-16 number as the standard integer parser reads it: an
// optional leading plus sign, then at least one digit.
std::optional<std::uint8_t> parse_component(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  // Callers pass at most two characters, so the value is at most 0xff = 255 and the cast loses
  // nothing.
  return static_cast<std::uint8_t>(value);
}

}  // namespace

xstd::Result<Rgba> color_from_hex(std::string_view text) {
  std::string_view trimmed = xstd::string_utf::trim_white_space(text);
  std::size_t sign = trimmed.find('#');
  // Also catches a missing '#', since npos is not 0.
  if (sign != 0) return format_error(text);
  std::string_view hex = trimmed.substr(1);
  bool short_form = hex.size() == 3 || hex.size() == 4;
  bool long_form = hex.size() == 6 || hex.size() == 8;
  if (!short_form && !long_form) return format_error(text);
  std::size_t width = short_form ? 1 : 2;
  std::size_t count = hex.size() / width;
  static constexpr std::string_view kShortWhat[] = { "r component of #rgb/#rgba", "g component of #rgb/#rgba",
                                                     "b component of #rgb/#rgba", "a component of #rgba" };
  static constexpr std::string_view kLongWhat[] = { "r component of #rrggbb/#rrggbbaa", "g component of #rrggbb/#rrggbbaa",
                                                    "b component of #rrggbb/#rrggbbaa", "a component of #rrggbbaa" };
  // Alpha stays 255, opaque, when the text has only three channels.
  std::uint8_t bytes[4] = { 0, 0, 0, 255 };
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t begin = k * width;
    // Checked before the digits are read, so a cut letter gets the Unicode message and not the
    // invalid-digit one.
    if (!is_char_boundary(hex, begin) || !is_char_boundary(hex, begin + width)) {
      std::string_view what = short_form ? kShortWhat[k] : kLongWhat[k];
      return xstd::error(fmt::format("{}: {} for value: '{}'", kUnicode, what, text));
    }
    std::optional<std::uint8_t> value = parse_component(hex.substr(begin, width));
    if (!value) return xstd::error("invalid digit found in string");
    // Times 17 doubles the digit: 8 becomes 136 = 0x88 and f becomes 255.
    bytes[k] = short_form ? static_cast<std::uint8_t>(*value * 17) : *value;
  }
  return Rgba { bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f };
}

HslaScale color_scale_from_hex(const std::array<std::string_view, 12>& texts) {
  HslaScale out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    xstd::Result<Rgba> parsed = color_from_hex(texts[i]);
    if (!parsed) xstd::panic("Hex color should be valid: " + parsed.error().debug());
    out[i] = parsed->to_hsla();
  }
  return out;
}

}  // namespace color
