/*
 * Converts ThemeMode to and from JSON through one name table, while the diagnostic form comes from
 * theme_mode_fmt instead.
 */
#include "xjson/theme_mode.h"

#include "xjson/record.h"

namespace xstd {

namespace {
// Row order must match the enumerator values: reading casts a row index to ThemeMode, and writing
// indexes the table by the value.
constexpr xjson::EnumName kModes[] = { { "LIGHT", "Light" }, { "DARK", "Dark" } };
}  // namespace

bool xjson_read(const xjson::Value& value, ThemeMode& out, xjson::Cx& cx) {
  std::size_t index = 0;
  if (!xjson::detail::read_enum(value, kModes, index, cx)) return false;
  out = static_cast<ThemeMode>(index);
  return true;
}

bool xjson_scan(xjson::Scanner& scanner, ThemeMode& out) {
  std::size_t index = 0;
  if (!xjson::detail::scan_enum(scanner, kModes, index)) return false;
  out = static_cast<ThemeMode>(index);
  return true;
}

void xjson_write(xjson::Writer& writer, const ThemeMode& value) {
  writer.string(kModes[static_cast<std::size_t>(value)].wire);
}

void xjson_debug(xjson::DebugWriter& writer, const ThemeMode& value) { writer.raw(theme_mode_fmt(value)); }

}  // namespace xstd
