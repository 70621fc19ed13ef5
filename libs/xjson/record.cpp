#include "xjson/record.h"

namespace xjson::detail {

bool read_enum(const Value& v, std::span<const EnumName> table, std::size_t& index, Cx& cx) {
  auto lookup = [&](const std::string& text, const Value& where, auto&& fail_at) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].wire == text) {
        index = i;
        return true;
      }
    }
    std::vector<std::string_view> names;
    names.reserve(table.size());
    for (const EnumName& e : table) names.push_back(e.wire);
    return fail_at(where, names);
  };
  if (v.is_string())
    return lookup(v.as_string(), v, [&](const Value& at, std::span<const std::string_view> names) { return cx.unknown_variant(at, names); });
  if (v.is_object()) {
    // The one-key form {"value": null} of a plain variant.
    const auto& members = v.as_object();
    if (members.size() != 1) return cx.invalid_value(v, "map with a single key");
    const Member& m = members[0];
    Value key(m.key);
    key.set_offsets(m.key_end, m.key_end);
    if (!lookup(m.key, key, [&](const Value& at, std::span<const std::string_view> names) { return cx.unknown_variant(at, names); }))
      return false;
    if (m.value.is_null() || (m.value.is_object() && m.value.size() == 0)) return true;
    return cx.invalid_type(m.value, "unit variant");
  }
  // A streaming reader stops at the first character of anything else.
  if (cx.positioned()) return cx.fail_at("expected value", v.begin_offset() + 1);
  return cx.invalid_type(v, "string or map");
}

namespace {

// The alternative a tag string names; the catch-all for any other tag.
bool tag_index(std::string_view text, std::span<const Alt> alts, std::size_t& index) {
  std::optional<std::size_t> other;
  for (std::size_t i = 0; i < alts.size(); ++i) {
    if (alts[i].style == AltStyle::Never) continue;
    if (alts[i].style == AltStyle::Other) {
      other = i;
    } else if (alts[i].tag == text) {
      index = i;
      return true;
    }
  }
  if (!other) return false;
  index = *other;
  return true;
}

// Resolves one tag value to its alternative.
bool resolve_tag(const Value& tag, std::span<const Alt> alts, std::size_t& index, Cx& cx) {
  if (tag.is_string()) {
    if (tag_index(tag.as_string(), alts, index)) return true;
    std::vector<std::string_view> names;
    for (const Alt& a : alts)
      if (a.style != AltStyle::Other && a.style != AltStyle::Never) names.push_back(a.tag);
    return cx.unknown_variant(tag, names);
  }
  // Inside a buffered value a variant may also be named by its position.
  if (!cx.positioned() && tag.kind() == Value::Kind::Unsigned) {
    std::size_t readable = 0;
    for (const Alt& a : alts)
      if (a.style != AltStyle::Never) ++readable;
    if (tag.as_u64() >= readable) return cx.invalid_value(tag, fmt::format("variant index 0 <= i < {}", readable));
    index = static_cast<std::size_t>(tag.as_u64());
    return true;
  }
  return cx.invalid_type(tag, "variant identifier");
}

}  // namespace

bool select_tag(const Value& v, std::string_view union_name, std::string_view tag_key, std::span<const Alt> alts,
                std::size_t& index, Cx& cx) {
  if (v.is_array()) {
    if (v.size() == 0) return cx.missing_field(tag_key, v);
    return resolve_tag(v.as_array()[0], alts, index, cx);
  }
  if (!v.is_object()) return cx.invalid_type(v, fmt::format("internally tagged enum {}", union_name));
  const Member* tag = nullptr;
  for (const Member& m : v.as_object()) {
    if (m.key != tag_key) continue;
    if (tag) return cx.duplicate_field(tag_key, m);
    tag = &m;
    if (!resolve_tag(m.value, alts, index, cx)) return false;
  }
  if (!tag) return cx.missing_field(tag_key, v);
  return true;
}

bool scan_enum(Scanner& s, std::span<const EnumName> table, std::size_t& index) {
  s.skip_blanks();
  if (s.peek() != '"') return false;
  std::string_view text;
  std::string scratch;
  if (!s.string_view(text, scratch)) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].wire == text) {
      index = i;
      return true;
    }
  }
  return false;
}

bool scan_tag(Scanner& s, std::string_view tag_key, std::span<const Alt> alts, std::size_t& index) {
  bool empty = false;
  if (!s.begin_object(empty)) return false;
  bool found = false;
  for (bool more = !empty; more;) {
    std::string_view key;
    if (!s.member_key(key)) return false;
    if (key == tag_key) {
      if (found) return false;
      found = true;
      s.skip_blanks();
      if (s.peek() != '"') return false;
      std::string_view text;
      std::string scratch;
      if (!s.string_view(text, scratch) || !tag_index(text, alts, index)) return false;
    } else if (!s.skip_value()) {
      return false;
    }
    if (!s.next_item('}', more)) return false;
  }
  if (!empty) s.leave();
  return found;
}

}  // namespace xjson::detail
