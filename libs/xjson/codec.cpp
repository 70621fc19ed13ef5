#include "xjson/codec.h"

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
  for (const Member& m : v.as_object()) {
    Member* seen = nullptr;
    for (Member& kept : members)
      if (kept.key == m.key) seen = &kept;
    if (seen)
      seen->value = without_repeats(m.value);
    else
      members.push_back(Member { m.key, without_repeats(m.value), m.key_end });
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
