#include "xjson/codec.h"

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

}  // namespace

bool Codec<Value>::read(const Value& v, Value& out, Cx&) {
  out = without_repeats(v);
  return true;
}

}  // namespace xjson
