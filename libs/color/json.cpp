/*
 * Connects colours to JSON: reading parses a hex string and converts it to HSL, while writing
 * converts back to RGB and rounds each channel to a byte.
 */
#include "color/json.h"

#include <fmt/format.h>

#include "color/hex.h"
#include "xjson/debug.h"
#include "xjson/read.h"
#include "xjson/writer.h"

namespace color {

namespace {

std::uint32_t channel_byte(float c) {
  // 0.5 becomes 127.5 + 0.5 = 128, so the cast below rounds to nearest.
  float scaled = c * 255.0f + 0.5f;
  // The negated test also catches NaN, which would otherwise reach the cast.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
}

}  // namespace

bool xjson_read(const xjson::Value& value, Hsla& out, xjson::Cx& cx) {
  if (!value.is_string()) return cx.invalid_type(value, "a string in the format #rrggbb or #rrggbbaa");
  xstd::Result<Rgba> parsed = color_from_hex(value.as_string());
  if (!parsed) return cx.fail_at(parsed.error().message(), value.end_offset());
  out = parsed->to_hsla();
  return true;
}

void xjson_write(xjson::Writer& writer, const Hsla& value) { writer.string(hex_text(value.to_rgba())); }

void xjson_debug(xjson::DebugWriter& writer, const Hsla& value) { writer.raw(hsla_debug(value)); }

std::string hex_text(const Rgba& c) {
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", channel_byte(c.r), channel_byte(c.g), channel_byte(c.b), channel_byte(c.a));
}

}  // namespace color
