/*
 * Reads, writes and prints records and unions from description tables, with records handled as raw
 * bytes plus field offsets. RecordDesc and UnionDesc supply the names, codecs and function
 * pointers that the generic loops call. Reading comes in two forms: the read functions walk a
 * Value and explain failures through Cx, while the scan functions work on the text and just return
 * false for whatever they do not take. Where both succeed they must agree, so a rule changed in
 * one form has to change in the other. Flattened records and unions go over the same input more
 * than once, which is why scanner offset, depth and buffered state are saved and restored.
 */
#include "xjson/record.h"

#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace xjson::detail {

// Takes the plain string or an object with that string as its one key. `index` is written when a
// name matches and is otherwise left alone.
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
    // The error helper wants a Value, so the key is wrapped in one. Both offsets are the key's
    // end, which makes unknown_variant() point there instead of behind the object.
    Value key(m.key);
    key.set_offsets(m.key_end, m.key_end);
    if (!lookup(m.key, key, [&](const Value& at, std::span<const std::string_view> names) { return cx.unknown_variant(at, names); }))
      return false;
    // Null and `{}` both count as no payload; anything else under the key is refused.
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
  // The catch-all is merely remembered while the loop goes on, so an exact tag listed after it
  // still wins.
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
    // Reached just for unions without a catch-all, since with one tag_index() accepts any string.
    for (const Alt& a : alts)
      if (a.style != AltStyle::Other && a.style != AltStyle::Never) names.push_back(a.tag);
    return cx.unknown_variant(tag, names);
  }
  // Inside a buffered value a variant may also be named by its position.
  if (!cx.positioned() && tag.kind() == Value::Kind::Unsigned) {
    std::size_t readable = 0;
    for (const Alt& a : alts)
      if (a.style != AltStyle::Never) ++readable;
    // With three readable alternatives the numbers 0 to 2 pass, and 3 fails with "variant index 0
    // <= i < 3".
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
    // In the array form the tag is the first element, so an empty array lacks its tag.
    if (v.size() == 0) return cx.missing_field(tag_key, v);
    return resolve_tag(v.as_array()[0], alts, index, cx);
  }
  if (!v.is_object()) return cx.invalid_type(v, fmt::format("internally tagged enum {}", union_name));
  const Member* tag = nullptr;
  for (const Member& m : v.as_object()) {
    if (m.key != tag_key) continue;
    // The loop runs on after the tag is found so that a second one is refused. As each tag is
    // resolved on the spot, an unknown first tag is reported before a later repetition.
    if (tag) return cx.duplicate_field(tag_key, m);
    tag = &m;
    if (!resolve_tag(m.value, alts, index, cx)) return false;
  }
  if (!tag) return cx.missing_field(tag_key, v);
  return true;
}

// Takes the string form alone. The one-key object that read_enum() accepts returns false here, as
// does an unknown name.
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

// Goes through the whole object, because the tag may stand after other members. On success the
// scanner is behind the closing brace, and a caller that wants the fields has to seek back.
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

// ---------------------------------------------------------------------------
// Records

std::ptrdiff_t member_offset(const void* member_pointer) {
  std::ptrdiff_t offset = 0;
  // `member_pointer` is the address of a pointer to data member, whose bytes are taken as the
  // offset. This rests on an ABI that stores such pointers as a ptrdiff_t, as the Itanium C++ ABI
  // does.
  std::memcpy(&offset, member_pointer, sizeof offset);
  return offset;
}

namespace {

void* member_of(void* record, const FieldDesc& f) { return static_cast<char*>(record) + f.offset; }
const void* member_of(const void* record, const FieldDesc& f) { return static_cast<const char*>(record) + f.offset; }

// Which fields a read met; on the stack for any record of ordinary size.
class SeenFields {
 public:
  explicit SeenFields(std::size_t n) {
    if (n > kInline) {
      // make_unique clears the array, so the flags start out false here just as they do inline.
      m_heap = std::make_unique<bool[]>(n);
      m_seen = m_heap.get();
    }
  }
  bool& operator[](std::size_t i) { return m_seen[i]; }

 private:
  static constexpr std::size_t kInline = 64;
  bool m_inline[kInline] {};
  std::unique_ptr<bool[]> m_heap;
  // Points into the object itself for up to 64 fields, so a SeenFields has to stay where it was
  // built; moving it would leave this pointing at the old one.
  bool* m_seen { m_inline };
};

bool read_member_value(const FieldDesc& f, const Value& v, void* target, Cx& cx) {
  // A field's own reader goes before its codec; scan_fields() and the write and debug loops choose
  // in the same order.
  return f.read_fn ? f.call_read_fn(f.read_fn, v, target, cx) : f.codec->read(v, target, cx);
}

void make_default(const FieldDesc& f, void* target) {
  if (f.make_default)
    f.call_make_default(f.make_default, target);
  else
    f.reset(target);
}

// A field absent from the object: its default, or none for an optional;
// false for a required field.
bool fill_absent(const FieldDesc& f, void* target) {
  // Asked before `optional`, so an optional field that also has a default gets the default and not
  // none.
  if (f.has_default) {
    make_default(f, target);
    return true;
  }
  if (f.optional) {
    f.reset(target);
    return true;
  }
  return false;
}

std::string elements_text(std::size_t n) { return fmt::format("{} element{}", n, n == 1 ? "" : "s"); }

// Key against field name; short names compare faster in line than through memcmp.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// A member with its own reader: read as a tree at the scanner's place, then
// by that reader (positioned as the tree reader would be there).
bool scan_through_reader(Scanner& s, const FieldDesc& f, void* target) {
  Value v;
  // The `true` keeps repeated keys, leaving it to the member's reader to accept or refuse them.
  if (!read_value(s, v, true)) return false;
  Cx cx(s.text());
  // More than error positions hangs on this: resolve_tag() accepts a numeric tag just when the Cx
  // is not positioned. Taking the wrong branch would make scan and tree accept different inputs.
  if (!s.buffered()) return f.call_read_fn(f.read_fn, v, target, cx);
  Cx::Buffered buffered(cx);
  return f.call_read_fn(f.read_fn, v, target, cx);
}

}  // namespace

// Works in two passes: the members are matched to fields first, then the fields not met are filled
// or reported. Members that match no field are ignored. `skip_key` is the tag of a surrounding
// union, which is not a field of this record; when empty, nothing is skipped.
bool read_fields(const RecordDesc& r, const Value& object, void* out, Cx& cx, std::string_view skip_key) {
  const std::size_t n = r.fields.size();
  SeenFields seen(n);
  for (const Member& m : object.as_object()) {
    if (!skip_key.empty() && m.key == skip_key) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const FieldDesc& f = r.fields[i];
      // A flattened field has no key of its own, so it is left to the second pass.
      if (f.flat || f.json_name != m.key) continue;
      if (seen[i]) return cx.duplicate_field(f.json_name, m);
      seen[i] = true;
      if (!read_member_value(f, m.value, member_of(out, f), cx)) return cx.child_failed(m.value);
      break;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const FieldDesc& f = r.fields[i];
    void* target = member_of(out, f);
    if (f.flat) {
      // The flattened record gets the whole object and passes over keys it does not know. The
      // inner scope has to end before child_failed(), which adds the object's end as position just
      // when the Cx is positioned again.
      bool ok = true;
      {
        Cx::Buffered buffered(cx);
        ok = f.flat->read_fields(object, target, cx, skip_key);
      }
      if (!ok) return cx.child_failed(object);
      continue;
    }
    if (seen[i]) continue;
    if (!fill_absent(f, target)) return cx.missing_field(f.json_name, object);
  }
  return true;
}

// Matches elements to fields by order, starting at `first`, which is 1 when a tag takes the first
// place. `expecting` replaces the usual "struct Name" in error texts when not empty.
bool read_elements(const RecordDesc& r, const Value& array, std::size_t first, void* out, Cx& cx,
                   std::string_view expecting) {
  const std::size_t n = r.fields.size();
  std::string expected = expecting.empty() ? fmt::format("struct {}", r.name) : std::string(expecting);
  // A flattened field has no place of its own in a sequence, so such records are refused in array
  // form before anything is read.
  for (const FieldDesc& f : r.fields)
    if (f.flat) return cx.invalid_type(array, expected);
  const auto& items = array.as_array();
  std::size_t pos = first;
  for (const FieldDesc& f : r.fields) {
    void* target = member_of(out, f);
    if (pos >= items.size()) {
      // A short array is stricter than an object: being optional is not enough here, the field
      // needs a default. Four elements for five fields give "invalid length 4, expected struct
      // Usage with 5 elements".
      if (!f.has_default) return cx.invalid_length(pos - first, fmt::format("{} with {}", expected, elements_text(n)), array);
      make_default(f, target);
      continue;
    }
    const Value& item = items[pos++];
    if (!read_member_value(f, item, target, cx)) return cx.child_failed(item);
  }
  // The tag is left out of the count: two fields, `first` 1 and an array of four give "invalid
  // length 3, expected 2 elements in sequence".
  if (pos < items.size()) return cx.invalid_length(items.size() - first, elements_text(n) + " in sequence", array);
  return true;
}

bool read_record(const RecordDesc& r, const Value& v, void* out, Cx& cx) {
  if (v.is_array()) return read_elements(r, v, 0, out, cx, {});
  if (!v.is_object()) return cx.invalid_type(v, fmt::format("struct {}", r.name));
  return read_fields(r, v, out, cx, {});
}

// The counterpart of read_fields() on the text itself, with the same matching, skipping and
// filling. `out` may be partly filled when it returns false.
bool scan_fields(const RecordDesc& r, Scanner& s, void* out, std::string_view skip_key) {
  const std::size_t n = r.fields.size();
  // Offset and depth from before the opening brace, needed to read the object again for flattened
  // fields.
  const std::size_t start = s.offset();
  const int depth = s.depth();
  SeenFields seen(n);
  bool empty = false;
  if (!s.begin_object(empty)) return false;
  for (bool more = !empty; more;) {
    std::string_view key;
    if (!s.member_key(key)) return false;
    bool matched = false;
    if (skip_key.empty() || !same_name(key, skip_key)) {
      for (std::size_t i = 0; i < n; ++i) {
        const FieldDesc& f = r.fields[i];
        if (f.flat || !same_name(f.json_name, key)) continue;
        matched = true;
        // A repeated field just gives false; the wording of that error belongs to read_fields().
        if (seen[i]) return false;
        seen[i] = true;
        void* target = member_of(out, f);
        if (!(f.read_fn ? scan_through_reader(s, f, target) : f.codec->scan(s, target))) return false;
        break;
      }
    }
    // Passes over unknown members and the skipped tag alike, and also those that belong to a
    // flattened record, which finds them in its own pass.
    if (!matched && !s.skip_value()) return false;
    if (!s.next_item('}', more)) return false;
  }
  if (!empty) s.leave();
  const std::size_t end = s.offset();
  for (std::size_t i = 0; i < n; ++i) {
    const FieldDesc& f = r.fields[i];
    void* target = member_of(out, f);
    if (f.flat) {
      // The flattened record reads the same object again, as a buffered value.
      const bool saved = s.buffered();
      // Offset and depth go back together, so that the second pass counts nesting as the first
      // did. Afterwards the buffered state and the end offset are put back whatever the outcome,
      // leaving the scanner behind the object for the next field or the caller.
      s.seek(start);
      s.set_depth(depth);
      s.set_buffered(true);
      const bool ok = f.flat->scan_fields(s, target, skip_key);
      s.set_buffered(saved);
      s.seek(end);
      if (!ok) return false;
      continue;
    }
    if (seen[i]) continue;
    if (!fill_absent(f, target)) return false;
  }
  return true;
}

bool scan_record(const RecordDesc& r, Scanner& s, void* out) {
  s.skip_blanks();
  // The array form is left to the tree reader.
  if (s.peek() != '{') return false;
  return scan_fields(r, s, out, {});
}

// Writes members without the surrounding braces, so that a record, the records flattened into it
// and a union's tag can share one object.
void write_fields(const RecordDesc& r, Writer& w, const void* value, std::string_view skip_key) {
  for (const FieldDesc& f : r.fields) {
    const void* member = member_of(value, f);
    if (f.flat) {
      f.flat->write_fields(w, member, skip_key);
      continue;
    }
    // write_tagged() has already written this key, so a field of the same name would repeat it.
    if (!skip_key.empty() && f.json_name == skip_key) continue;
    if (f.skip_none && f.is_none(member)) continue;
    if (f.skip_empty && f.is_empty(member)) continue;
    if (f.skip_when && f.call_skip_when(f.skip_when, member)) continue;
    w.key(f.json_name);
    if (f.write_fn)
      f.call_write_fn(f.write_fn, w, member);
    else
      f.codec->write(w, member);
  }
}

void write_record(const RecordDesc& r, Writer& w, const void* value) {
  w.begin_object();
  write_fields(r, w, value, {});
  w.end_object();
}

// The name comes from the caller and not from the description, so that a variant can print under
// its own. Flattened fields are not merged here: each prints as a field under its debug name.
void debug_record(const RecordDesc& r, DebugWriter& d, const void* value, std::string_view name) {
  d.begin_record(name);
  for (const FieldDesc& f : r.fields) {
    if (f.debug_hidden) continue;
    d.field(f.debug_name);
    const void* member = member_of(value, f);
    if (f.debug_fn)
      f.call_debug_fn(f.debug_fn, d, member);
    else
      f.codec->debug(d, member);
  }
  d.end_record();
}

// ---------------------------------------------------------------------------
// Unions

namespace {
// Tells the styles whose payload shares the object or array with the tag; for the others the tag
// is all that gets read.
bool carries_fields(AltStyle style) {
  return style == AltStyle::Wraps || style == AltStyle::Fields || style == AltStyle::Never;
}
}  // namespace

// Resolves the tag first, then reads the payload from the same value with the tag left out.
bool read_tagged(const UnionDesc& u, const Value& v, void* out, Cx& cx) {
  std::size_t index = 0;
  if (!select_tag(v, u.name, u.tag_key, u.alts, index, cx)) return false;
  // Makes the chosen alternative current before its fields are read, so after a failure `out`
  // holds a partly read alternative and must not be used.
  void* alt = u.emplace(out, index);
  const Alt& chosen = u.alts[index];
  // Starts after select_tag(), so errors in the tag keep their own position while errors in the
  // payload carry none.
  Cx::Buffered buffered(cx);
  const bool carries = carries_fields(chosen.style);
  if (v.is_array() && !carries) {
    // An alternative without fields allows nothing after its tag: `["a", 1]` fails with invalid
    // length 1.
    if (v.size() > 1) return cx.invalid_length(v.size() - 1, "0 elements in sequence", v);
    return true;
  }
  const RecordHooks* record = u.codecs[index].record;
  if (!record || !carries) return true;
  if (v.is_object()) return record->read_fields(v, alt, cx, u.tag_key);
  std::string expecting;
  if (chosen.style == AltStyle::Fields) expecting = fmt::format("struct variant {}::{}", u.name, chosen.name);
  return record->read_elements(v, 1, alt, cx, expecting);
}

bool scan_tagged(const UnionDesc& u, Scanner& s, void* out) {
  s.skip_blanks();
  if (s.peek() != '{') return false;
  const std::size_t start = s.offset();
  const int depth = s.depth();
  std::size_t index = 0;
  // First of two passes: it finds the tag wherever it stands and leaves the scanner behind the
  // object. An alternative without fields is then complete, and the others start over from
  // `start`.
  if (!scan_tag(s, u.tag_key, u.alts, index)) return false;
  const std::size_t end = s.offset();
  void* alt = u.emplace(out, index);
  if (!carries_fields(u.alts[index].style)) return true;
  const RecordHooks* record = u.codecs[index].record;
  const bool saved = s.buffered();
  // The payload is scanned as buffered to match read_tagged(), which reads it inside a Buffered
  // scope.
  s.set_buffered(true);
  s.seek(start);
  s.set_depth(depth);
  bool ok = true;
  if (record)
    ok = record->scan_fields(s, alt, u.tag_key);
  else
    s.seek(end);
  s.set_buffered(saved);
  return ok;
}

void write_tagged(const UnionDesc& u, Writer& w, const void* value) {
  const std::size_t index = u.index(value);
  const Alt& alt = u.alts[index];
  w.begin_object();
  w.key(u.tag_key);
  // The catch-all and Never styles write their name in place of a tag; for the catch-all this is
  // not the text that was read, which is not kept.
  w.string(alt.style == AltStyle::Other || alt.style == AltStyle::Never ? alt.name : alt.tag);
  const RecordHooks* record = u.codecs[index].record;
  if (record && alt.style != AltStyle::Unit && alt.style != AltStyle::Other)
    record->write_fields(w, u.held(value), u.tag_key);
  w.end_object();
}

// Prints Name(payload) for a wrapping alternative, Name { fields } for one with fields of its own,
// and the bare name for the rest.
void debug_union(const UnionDesc& u, DebugWriter& d, const void* value) {
  const std::size_t index = u.index(value);
  const Alt& alt = u.alts[index];
  const AltCodec& codec = u.codecs[index];
  const void* payload = u.held(value);
  if (codec.debug && alt.style == AltStyle::Wraps) {
    d.wrapped(alt.name, [&] { codec.debug(d, payload); });
    return;
  }
  if (codec.record && (alt.style == AltStyle::Fields || alt.style == AltStyle::Never)) {
    codec.record->debug_named(d, payload, alt.name);
    return;
  }
  d.raw(alt.name);
}

// Tries the alternatives in table order and keeps the first that reads, so where two accept the
// same input the earlier one wins and their order is part of the format.
bool read_untagged(const UnionDesc& u, const Value& v, void* out, Cx& cx) {
  {
    Cx::Buffered buffered(cx);
    for (std::size_t i = 0; i < u.codecs.size(); ++i) {
      void* alt = u.emplace(out, i);
      if (u.codecs[i].whole->read(v, alt, cx)) return true;
      // Drops the reason this alternative failed, so that no stale error is left behind when a
      // later one succeeds.
      cx.clear_error();
    }
  }
  // Recorded without an offset; a caller's child_failed() can supply the end of the value.
  return cx.fail(fmt::format("data did not match any variant of untagged enum {}", u.name));
}

bool scan_untagged(const UnionDesc& u, Scanner& s, void* out) {
  s.skip_blanks();
  const std::size_t start = s.offset();
  const int depth = s.depth();
  const bool saved = s.buffered();
  s.set_buffered(true);
  bool ok = false;
  for (std::size_t i = 0; i < u.codecs.size() && !ok; ++i) {
    void* alt = u.emplace(out, i);
    // A failed attempt may have stopped midway with levels still open, so each one starts again
    // from the same offset and depth.
    s.seek(start);
    s.set_depth(depth);
    ok = u.codecs[i].whole->scan(s, alt);
  }
  // Restored on both outcomes. After a failure the scanner's offset stays where the last attempt
  // stopped, so the caller cannot simply go on from there.
  s.set_buffered(saved);
  return ok;
}

void write_untagged(const UnionDesc& u, Writer& w, const void* value) {
  // No tag is written: the alternative's own form is the whole output, and reading it back relies
  // on the order of the table.
  u.codecs[u.index(value)].whole->write(w, u.held(value));
}

}  // namespace xjson::detail
