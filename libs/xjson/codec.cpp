#include "xjson/codec.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace xjson {

namespace {

// A copy in which a key given twice in an object keeps its first place and
// its later value, as a JSON value holds it.
Value without_repeats(const Value& v) {
  if (v.is_array()) {
    Value::Array items;
    items.reserve(v.size());
    for (const Value& item : v.as_array()) items.push_back(without_repeats(item));
    Value out(std::move(items));
    out.set_offsets(v.begin_offset(), v.end_offset());
    return out;
  }
  if (!v.is_object()) return v;
  Value::Object members;
  members.reserve(v.size());
  std::unordered_map<std::string_view, std::size_t> places;
  for (const Member& m : v.as_object()) {
    auto [it, first] = places.try_emplace(m.key, members.size());
    if (first)
      members.push_back(Member { m.key, without_repeats(m.value), m.key_end });
    else
      members[it->second].value = without_repeats(m.value);
  }
  Value out(std::move(members));
  out.set_offsets(v.begin_offset(), v.end_offset());
  return out;
}

// Rounds to the nearest float as IEEE arithmetic does: beyond the largest
// float by half a step or more is an infinity of the value's sign.
float nearest_f32(double d) {
  constexpr double max = std::numeric_limits<float>::max();
  if (std::fabs(d) <= max) return static_cast<float>(d);
  constexpr double overflow = max + 0x1p103;  // halfway between the largest float and 2^128
  if (std::fabs(d) < overflow) return static_cast<float>(std::copysign(max, d));
  constexpr float inf = std::numeric_limits<float>::infinity();
  return d > 0 ? inf : -inf;
}

}  // namespace

bool read_f32(const Value& v, float& out, Cx& cx) {
  switch (v.kind()) {
    case Value::Kind::Unsigned: out = static_cast<float>(v.as_u64()); return true;
    case Value::Kind::Signed: out = static_cast<float>(v.as_i64()); return true;
    case Value::Kind::Float: out = nearest_f32(v.as_f64()); return true;
    default: return cx.invalid_type(v, "f32");
  }
}

float number_f32(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned: return static_cast<float>(n.u);
    case Number::Kind::Signed: return static_cast<float>(n.i);
    case Number::Kind::Float: return nearest_f32(n.f);
  }
  return 0;
}

bool Codec<Value>::read(const Value& v, Value& out, Cx&) {
  out = without_repeats(v);
  return true;
}

}  // namespace xjson
