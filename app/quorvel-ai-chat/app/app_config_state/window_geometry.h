#pragma once
// The JSON form of the window geometry that the settings file keeps: a
// point {"x", "y"}, a size {"width", "height"} and a rectangle
// {"origin": point, "size": size}, every coordinate a number held as a
// 32-bit float in logical pixels. No range is checked.
//
//   auto bounds = TRY(xjson::from_str<PixelBounds>(R"({"origin":{"x":10,"y":-20},"size":[800.5,600]})"));
//   xjson::to_json(bounds);   // {"origin":{"x":10.0,"y":-20.0},"size":{"width":800.5,"height":600.0}}
//
// Reading follows the wire record rules: an object (unknown keys skipped, a
// repeated key refused, the first missing field named) or an array of
// exactly two values in declaration order. A coordinate is any JSON number:
// an integer becomes the nearest float, a fraction is rounded to the
// nearest float, and a value beyond the float range becomes an infinity of
// its sign; anything else fails with "expected f32".
//
// Writing: keys in declaration order, each coordinate in its shortest form
// that reads back to the same float, whole numbers with ".0", a value that
// is not finite as null.
//
// The codecs are specialisations of xjson::Codec, so these types serve as
// fields of described records wherever this header is included.

#include "loom/geometry/geometry.h"
#include "loom/geometry/units.h"
#include "xjson/codec.h"

namespace quorvel_ai_chat::app::app_config_state {

using PixelPoint = loom::geometry::Point<loom::geometry::Pixels>;
using PixelSize = loom::geometry::Size<loom::geometry::Pixels>;
using PixelBounds = loom::geometry::Bounds<loom::geometry::Pixels>;

using xjson::read_f32;

}  // namespace quorvel_ai_chat::app::app_config_state

namespace xjson {

template <>
struct Codec<loom::geometry::Pixels> {
  static bool read(const Value& v, loom::geometry::Pixels& out, Cx& cx);
  static void write(Writer& w, const loom::geometry::Pixels& v);
  static void debug(DebugWriter& d, const loom::geometry::Pixels& v);
};

template <>
struct Codec<quorvel_ai_chat::app::app_config_state::PixelPoint> {
  using Type = quorvel_ai_chat::app::app_config_state::PixelPoint;
  static bool read(const Value& v, Type& out, Cx& cx);
  static void write(Writer& w, const Type& v);
  static void debug(DebugWriter& d, const Type& v);
};

template <>
struct Codec<quorvel_ai_chat::app::app_config_state::PixelSize> {
  using Type = quorvel_ai_chat::app::app_config_state::PixelSize;
  static bool read(const Value& v, Type& out, Cx& cx);
  static void write(Writer& w, const Type& v);
  static void debug(DebugWriter& d, const Type& v);
};

template <>
struct Codec<quorvel_ai_chat::app::app_config_state::PixelBounds> {
  using Type = quorvel_ai_chat::app::app_config_state::PixelBounds;
  static bool read(const Value& v, Type& out, Cx& cx);
  static void write(Writer& w, const Type& v);
  static void debug(DebugWriter& d, const Type& v);
  // The members of a bounds object that also holds other keys (the tag of
  // the window placement); `skip_key` is passed over.
  static bool read_fields(const Value& object, Type& out, Cx& cx, std::string_view skip_key);
  // The array form from element `first` on.
  static bool read_elements(const Value& array, std::size_t first, Type& out, Cx& cx);
  static void write_fields(Writer& w, const Type& v);
};

}  // namespace xjson
