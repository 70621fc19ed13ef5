#pragma once
// The JSON spellings of the values inside the settings file
// "app_config.json", as readers and writers that the settings record uses
// for its fields. Every reader gives none for null (an absent key is the
// record's own rule) and otherwise the value or a clear JSON error; none of
// them logs or stops the program.
//
//   theme_variant                     "Radicle" | "Shadow UI" | null
//   app_theme_mode                    "LIGHT" | "DARK" | "SYSTEM" | null
//   ai_chat_window_bounds             {"type":"windowed"|"maximized"|"fullscreen","origin":{..},"size":{..}} | null
//   ai_chat_window_display_id         integer 0..4294967295 | null
//   ai_chat_sidebar_width             number, as a 32-bit float | null
//   names and server addresses        string | null
//   is_onboard_conversations_created  true | false | null
//
// The enumerations compare case-sensitively ("System" and "Shadow ui"
// fail with the unknown-variant error naming the spellings) and also take
// the one-member object form {"DARK": null}. The readers fit a described
// record's field:
//   XJSON_FIELD(theme_variant).with(read_optional_theme_variant, write_optional_theme_variant)

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app_config_state/window_geometry.h"
#include "loom/platform/platform_window.h"
#include "theme/theme_variant.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "xstd/theme_mode.h"

namespace quorvel_ai_chat::app::app_config_state {

using theme::ThemeVariant;

using loom::platform::WindowBounds;
using loom::platform::WindowBoundsKind;

// The file's spellings: "Radicle", "Shadow UI"; "LIGHT", "DARK", "SYSTEM";
// "windowed", "maximized", "fullscreen".
std::string_view theme_variant_spelling(ThemeVariant variant);
std::string_view theme_mode_spelling(xstd::AppThemeMode mode);
std::string_view window_bounds_kind_spelling(WindowBoundsKind kind);

bool read_optional_theme_variant(const xjson::Value& value, std::optional<ThemeVariant>& out, xjson::Cx& cx);
bool read_optional_theme_mode(const xjson::Value& value, std::optional<xstd::AppThemeMode>& out, xjson::Cx& cx);
bool read_optional_window_bounds(const xjson::Value& value, std::optional<WindowBounds>& out, xjson::Cx& cx);
bool read_optional_display_id(const xjson::Value& value, std::optional<std::uint32_t>& out, xjson::Cx& cx);
bool read_optional_width(const xjson::Value& value, std::optional<float>& out, xjson::Cx& cx);
bool read_optional_text(const xjson::Value& value, std::optional<xstd::SharedString>& out, xjson::Cx& cx);
bool read_optional_flag(const xjson::Value& value, std::optional<bool>& out, xjson::Cx& cx);

// The window placement as one compact object, members "type", "origin"
// ("x", "y") and "size" ("width", "height"), numbers in their shortest
// float form ("100.0"), a number that is not finite as null.
void write_window_bounds(xjson::Writer& writer, const WindowBounds& bounds);

// Writers of the optional values: the spelling, or null when none.
void write_optional_theme_variant(xjson::Writer& writer, const std::optional<ThemeVariant>& value);
void write_optional_theme_mode(xjson::Writer& writer, const std::optional<xstd::AppThemeMode>& value);
// A placement with a coordinate that is not finite is written as null too:
// written as it stands it would make the whole file unreadable.
void write_optional_window_bounds(xjson::Writer& writer, const std::optional<WindowBounds>& value);
void write_optional_width(xjson::Writer& writer, const std::optional<float>& value);

}  // namespace quorvel_ai_chat::app::app_config_state

// The diagnostic forms: Radicle, ShadowUI; Light, Dark, System;
// Maximized(Bounds { origin: Point { x: 10.0, y: 20.0 }, size: Size { .. } }).
// Reading and writing go through the same spellings as above.
namespace xjson {

template <>
struct Codec<quorvel_ai_chat::app::app_config_state::ThemeVariant> {
  using Type = quorvel_ai_chat::app::app_config_state::ThemeVariant;
  static bool read(const Value& v, Type& out, Cx& cx);
  static void write(Writer& w, const Type& v);
  static void debug(DebugWriter& d, const Type& v);
};

template <>
struct Codec<xstd::AppThemeMode> {
  static bool read(const Value& v, xstd::AppThemeMode& out, Cx& cx);
  static void write(Writer& w, const xstd::AppThemeMode& v);
  static void debug(DebugWriter& d, const xstd::AppThemeMode& v);
};

template <>
struct Codec<loom::platform::WindowBounds> {
  static bool read(const Value& v, loom::platform::WindowBounds& out, Cx& cx);
  static void write(Writer& w, const loom::platform::WindowBounds& v);
  static void debug(DebugWriter& d, const loom::platform::WindowBounds& v);
};

}  // namespace xjson
