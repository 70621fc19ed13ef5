#include "xjson/codec.h"

namespace xjson {

namespace {
bool check_unique(const Value& v, Cx& cx) {
  if (v.is_array()) {
    for (const Value& item : v.as_array())
      if (!check_unique(item, cx)) return false;
  } else if (v.is_object()) {
    const auto& members = v.as_object();
    for (std::size_t i = 0; i < members.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j)
        if (members[j].key == members[i].key) return cx.fail_at("duplicate key `" + members[i].key + "`", members[i].key_end);
      if (!check_unique(members[i].value, cx)) return false;
    }
  }
  return true;
}
}  // namespace

bool Codec<Value>::read(const Value& v, Value& out, Cx& cx) {
  if (!check_unique(v, cx)) return false;
  out = v;
  return true;
}

}  // namespace xjson
