/*
 * Turns single settings values into JSON and back: enumerations through tables of spellings, the
 * window placement as a tagged rectangle, and the sidebar width as a 32-bit float. The
 * read_optional and write_optional functions are thin adapters that deal with null and hand a
 * present value to an xjson codec or to the 32-bit float functions. The codecs for the two theme
 * enumerations and the window placement are defined at the end and share the same tables, so one
 * table row settles how a value is read, written and shown in diagnostics.
 */
#include "app/app_config_state/settings_values.h"

#include <array>
#include <cmath>
#include <span>

#include "xjson/record.h"

namespace quorvel_ai_chat::app::app_config_state {

namespace {

// Wire spelling and diagnostic name, in declaration order.
constexpr xjson::EnumName kThemeVariants[] = { { "Radicle", "Radicle" }, { "Shadow UI", "ShadowUI" } };
// A row's position is the enumerator's number in both directions: "DARK" is row 1, so it reads as
// enumerator 1 and enumerator 1 is written as "DARK". A change to the enumeration's order must be
// made here too.
constexpr xjson::EnumName kThemeModes[] = { { "LIGHT", "LIGHT" }, { "DARK", "DARK" }, { "SYSTEM", "SYSTEM" } };
// Rows follow the order of WindowBoundsKind, since the codec casts between the row index and the
// kind.
constexpr xjson::Alt kWindowKinds[] = { xjson::fields("windowed", "Windowed"), xjson::fields("maximized", "Maximized"),
                                        xjson::fields("fullscreen", "Fullscreen") };

// A string spelling, or the one-member object form whose value is null.
bool read_spelling(const xjson::Value& value, std::span<const xjson::EnumName> table, std::size_t& index,
                   xjson::Cx& cx) {
  // This has to come first: the check below takes member 0 of an object without a size test,
  // relying on this call having accepted only the one-member form. When that check then fails,
  // `index` may already be set, so callers use it only on success.
  if (!xjson::detail::read_enum(value, table, index, cx)) return false;
  // The shared reader also takes {"DARK": {}}; a settings value is stricter.
  if (value.is_object() && !value.as_object()[0].value.is_null()) return cx.invalid_type(value.as_object()[0].value, "unit");
  return true;
}

template <class E>
bool read_optional_enum(const xjson::Value& value, std::optional<E>& out, xjson::Cx& cx) {
  // Null is settled here because the enumeration codecs know only spellings; it clears any earlier
  // value and counts as a successful read.
  if (value.is_null()) {
    out.reset();
    return true;
  }
  // Reading into a local leaves `out` as it was when the value is refused.
  E e {};
  if (!xjson::Codec<E>::read(value, e, cx)) return false;
  out = e;
  return true;
}

template <class T>
void write_optional(xjson::Writer& writer, const std::optional<T>& value) {
  if (value)
    xjson::Codec<T>::write(writer, *value);
  else
    writer.null();
}

}  // namespace

// These three index their table without a range check, so the argument must be a declared
// enumerator that has a row.
std::string_view theme_variant_spelling(ThemeVariant variant) { return kThemeVariants[static_cast<std::size_t>(variant)].wire; }
std::string_view theme_mode_spelling(xstd::AppThemeMode mode) { return kThemeModes[static_cast<std::size_t>(mode)].wire; }
std::string_view window_bounds_kind_spelling(WindowBoundsKind kind) { return kWindowKinds[static_cast<std::size_t>(kind)].tag; }

bool read_optional_theme_variant(const xjson::Value& value, std::optional<ThemeVariant>& out, xjson::Cx& cx) {
  return read_optional_enum(value, out, cx);
}
bool read_optional_theme_mode(const xjson::Value& value, std::optional<xstd::AppThemeMode>& out, xjson::Cx& cx) {
  return read_optional_enum(value, out, cx);
}
bool read_optional_window_bounds(const xjson::Value& value, std::optional<WindowBounds>& out, xjson::Cx& cx) {
  return xjson::Codec<std::optional<WindowBounds>>::read(value, out, cx);
}
bool read_optional_display_id(const xjson::Value& value, std::optional<std::uint32_t>& out, xjson::Cx& cx) {
  return xjson::Codec<std::optional<std::uint32_t>>::read(value, out, cx);
}
bool read_optional_width(const xjson::Value& value, std::optional<float>& out, xjson::Cx& cx) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  // A refused value leaves `out` untouched. A number past the float range is not refused: 1e39 is
  // stored as infinity.
  float width = 0;
  if (!read_f32(value, width, cx)) return false;
  out = width;
  return true;
}
bool read_optional_text(const xjson::Value& value, std::optional<xstd::SharedString>& out, xjson::Cx& cx) {
  return xjson::Codec<std::optional<xstd::SharedString>>::read(value, out, cx);
}
bool read_optional_flag(const xjson::Value& value, std::optional<bool>& out, xjson::Cx& cx) {
  return xjson::Codec<std::optional<bool>>::read(value, out, cx);
}

void write_window_bounds(xjson::Writer& writer, const WindowBounds& bounds) {
  xjson::Codec<WindowBounds>::write(writer, bounds);
}

void write_optional_theme_variant(xjson::Writer& writer, const std::optional<ThemeVariant>& value) {
  write_optional(writer, value);
}
void write_optional_theme_mode(xjson::Writer& writer, const std::optional<xstd::AppThemeMode>& value) {
  write_optional(writer, value);
}
// A coordinate read from a number past the f32 range is infinite, and a
// float that is not finite is written as null, which no coordinate reader
// takes: the whole file would read as bad at the next start. Such a
// placement is written as absent instead, so that only it is lost.
namespace {
// One coordinate that is infinite or not a number is enough to fail the whole placement.
bool has_finite_coordinates(const WindowBounds& value) {
  const auto& b = value.bounds;
  return std::isfinite(b.origin.x.value) && std::isfinite(b.origin.y.value) && std::isfinite(b.size.width.value) &&
         std::isfinite(b.size.height.value);
}
}  // namespace

// The test for a value comes first, as the coordinate check dereferences it.
void write_optional_window_bounds(xjson::Writer& writer, const std::optional<WindowBounds>& value) {
  if (value && has_finite_coordinates(*value))
    write_optional(writer, value);
  else
    writer.null();
}
// Needs no finite check like the placement's: an infinite width comes out as a plain null, which
// read_optional_width takes as absent.
void write_optional_width(xjson::Writer& writer, const std::optional<float>& value) {
  if (value)
    writer.f32(*value);
  else
    writer.null();
}

}  // namespace quorvel_ai_chat::app::app_config_state

namespace xjson {

namespace settings = quorvel_ai_chat::app::app_config_state;

// The spelling's row becomes the enumerator: "Shadow UI" is row 1, so `out` gets the enumerator
// numbered 1. An unknown spelling leaves `out` unchanged.
bool Codec<settings::ThemeVariant>::read(const Value& v, Type& out, Cx& cx) {
  std::size_t index = 0;
  if (!settings::read_spelling(v, settings::kThemeVariants, index, cx)) return false;
  out = static_cast<Type>(index);
  return true;
}
void Codec<settings::ThemeVariant>::write(Writer& w, const Type& v) { w.string(settings::theme_variant_spelling(v)); }
void Codec<settings::ThemeVariant>::debug(DebugWriter& d, const Type& v) {
  // Takes the row's diagnostic name, not its wire spelling: ShadowUI here, "Shadow UI" in the
  // file.
  d.raw(settings::kThemeVariants[static_cast<std::size_t>(v)].name);
}

bool Codec<xstd::AppThemeMode>::read(const Value& v, xstd::AppThemeMode& out, Cx& cx) {
  std::size_t index = 0;
  if (!settings::read_spelling(v, settings::kThemeModes, index, cx)) return false;
  out = static_cast<xstd::AppThemeMode>(index);
  return true;
}
void Codec<xstd::AppThemeMode>::write(Writer& w, const xstd::AppThemeMode& v) { w.string(settings::theme_mode_spelling(v)); }
void Codec<xstd::AppThemeMode>::debug(DebugWriter& d, const xstd::AppThemeMode& v) {
  d.raw(settings::kThemeModes[static_cast<std::size_t>(v)].name);
}

// The kind is taken from "type" (or the first element of the array form);
// the other members, whatever the kind, are the rectangle.
bool Codec<loom::platform::WindowBounds>::read(const Value& v, loom::platform::WindowBounds& out, Cx& cx) {
  std::size_t index = 0;
  // The tag is settled before the rectangle; from here on `out` is filled in place, so a bad
  // rectangle can leave it with the new kind and the caller must drop it on failure.
  if (!detail::select_tag(v, "WindowBounds", "type", settings::kWindowKinds, index, cx)) return false;
  out.kind = static_cast<loom::platform::WindowBoundsKind>(index);
  Cx::Buffered buffered(cx);
  // The rectangle's members sit beside the tag in one object, so "type" is named as the key to
  // pass over.
  if (v.is_object()) return Codec<settings::PixelBounds>::read_fields(v, out.bounds, cx, "type");
  // In the array form element 0 is the tag, so the rectangle starts at 1: ["maximized", origin,
  // size] gives origin from element 1 and size from element 2.
  return Codec<settings::PixelBounds>::read_elements(v, 1, out.bounds, cx);
}

void Codec<loom::platform::WindowBounds>::write(Writer& w, const loom::platform::WindowBounds& v) {
  w.begin_object();
  w.key("type");
  w.string(settings::window_bounds_kind_spelling(v.kind));
  // Adds "origin" and "size" to the object already open, which keeps them level with "type", as
  // the reader expects.
  Codec<settings::PixelBounds>::write_fields(w, v.bounds);
  w.end_object();
}

void Codec<loom::platform::WindowBounds>::debug(DebugWriter& d, const loom::platform::WindowBounds& v) {
  d.wrapped(settings::kWindowKinds[static_cast<std::size_t>(v.kind)].name,
            [&] { Codec<settings::PixelBounds>::debug(d, v.bounds); });
}

}  // namespace xjson
