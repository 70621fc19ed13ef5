/*
 * Gives points, sizes and rectangles of pixels their JSON form. Each shape has a descriptor that
 * lists its fields once, and the codecs pass that descriptor to the shared record functions for
 * reading, writing and diagnostics. A rectangle is built from the point and size codecs, and those
 * from the one for a single coordinate, which is a bare 32-bit float.
 */
#include "app/app_config_state/window_geometry.h"

#include "xjson/record.h"

namespace quorvel_ai_chat::app::app_config_state {

namespace {

struct PointDesc {
  using Self = PixelPoint;
  static constexpr std::string_view name = "Point";
  // The order here is the order of the written keys and of the array form: [10, -20] reads as x 10
  // and y -20.
  static constexpr auto fields = std::make_tuple(XJSON_FIELD(x), XJSON_FIELD(y));
};

struct SizeDesc {
  using Self = PixelSize;
  static constexpr std::string_view name = "Size";
  static constexpr auto fields = std::make_tuple(XJSON_FIELD(width), XJSON_FIELD(height));
};

struct BoundsDesc {
  using Self = PixelBounds;
  static constexpr std::string_view name = "Bounds";
  // Origin stands before size, which the array form of a window placement also depends on.
  static constexpr auto fields = std::make_tuple(XJSON_FIELD(origin), XJSON_FIELD(size));
};

}  // namespace

}  // namespace quorvel_ai_chat::app::app_config_state

namespace xjson {

namespace geometry = quorvel_ai_chat::app::app_config_state;

// A coordinate is a plain number in the file, with no object around it.
bool Codec<loom::geometry::Pixels>::read(const Value& v, loom::geometry::Pixels& out, Cx& cx) {
  return read_f32(v, out.value, cx);
}
void Codec<loom::geometry::Pixels>::write(Writer& w, const loom::geometry::Pixels& v) { w.f32(v.value); }
void Codec<loom::geometry::Pixels>::debug(DebugWriter& d, const loom::geometry::Pixels& v) { d.f32(v.value); }

bool Codec<geometry::PixelPoint>::read(const Value& v, Type& out, Cx& cx) {
  return detail::read_record<geometry::PointDesc>(v, out, cx);
}
void Codec<geometry::PixelPoint>::write(Writer& w, const Type& v) { detail::write_record<geometry::PointDesc>(w, v); }
void Codec<geometry::PixelPoint>::debug(DebugWriter& d, const Type& v) {
  detail::debug_record<geometry::PointDesc>(d, v, geometry::PointDesc::name);
}

bool Codec<geometry::PixelSize>::read(const Value& v, Type& out, Cx& cx) {
  return detail::read_record<geometry::SizeDesc>(v, out, cx);
}
void Codec<geometry::PixelSize>::write(Writer& w, const Type& v) { detail::write_record<geometry::SizeDesc>(w, v); }
void Codec<geometry::PixelSize>::debug(DebugWriter& d, const Type& v) {
  detail::debug_record<geometry::SizeDesc>(d, v, geometry::SizeDesc::name);
}

bool Codec<geometry::PixelBounds>::read(const Value& v, Type& out, Cx& cx) {
  return detail::read_record<geometry::BoundsDesc>(v, out, cx);
}
void Codec<geometry::PixelBounds>::write(Writer& w, const Type& v) { detail::write_record<geometry::BoundsDesc>(w, v); }
void Codec<geometry::PixelBounds>::debug(DebugWriter& d, const Type& v) {
  detail::debug_record<geometry::BoundsDesc>(d, v, geometry::BoundsDesc::name);
}
// Unlike read(), this lets the caller keep a key of its own in the same object.
bool Codec<geometry::PixelBounds>::read_fields(const Value& object, Type& out, Cx& cx, std::string_view skip_key) {
  return detail::read_fields<geometry::BoundsDesc>(object, out, cx, skip_key);
}
// With `first` 1, origin is taken from element 1 and size from element 2.
bool Codec<geometry::PixelBounds>::read_elements(const Value& array, std::size_t first, Type& out, Cx& cx) {
  return detail::read_elements<geometry::BoundsDesc>(array, first, out, cx, {});
}
// Writes only the members; the caller must have opened the object and must close it.
void Codec<geometry::PixelBounds>::write_fields(Writer& w, const Type& v) {
  detail::write_fields<geometry::BoundsDesc>(w, v, {});
}

}  // namespace xjson
