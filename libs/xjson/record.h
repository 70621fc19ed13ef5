#pragma once
// Descriptions of records, enumerations and tagged unions: written once, in
// the .cpp beside the type, and used by one generic mechanism that reads,
// writes and debug-prints every value of the type.
//
//   // usage.h
//   struct Usage {
//     std::uint32_t input_tokens { 0 };
//     std::optional<std::string> note;
//     std::vector<std::string> tags;
//   };
//   XJSON_DECLARE_RECORD(Usage);
//
//   // usage.cpp
//   XJSON_RECORD(Usage, "Usage",
//       XJSON_FIELD(input_tokens),
//       XJSON_FIELD(note).skip_if_none(),
//       XJSON_FIELD(tags).rename("labels").defaulted())
//
// Field rules:
//   - a std::optional member is optional: absent and null both read as none;
//     it is written as null unless skip_if_none();
//   - any other member is required, unless defaulted(): absent then takes
//     the default (value-initialised, or the given function's value), while
//     null is read as the member's kind;
//   - rename(json) gives the JSON name when it differs from the member name,
//     debug_as(name) the diagnostic form's name, debug_hide() none;
//   - flatten() reads and writes the fields of a member record inline;
//   - debug_with(f) replaces the diagnostic form of one member: debug_cut<N>
//     (and its _optional and _list forms) for bulky texts, debug_masked,
//     debug_masked_optional and debug_masked_values(_optional) for secrets.
//
// Tagged unions are a struct deriving from std::variant, one alternative per
// variant, read by their tag member ("type" unless told otherwise):
//
//   struct Block : std::variant<TextBlock, ImageBlock, Stop> { using variant::variant; };
//   XJSON_DECLARE(Block);
//   XJSON_TAGGED(Block, "Block", "type",
//       xjson::wraps("text", "Text"),      // Text(TextBlock { .. })
//       xjson::fields("image", "Image"),   // Image { .. }
//       xjson::unit("stop", "Stop"))       // Stop
//
// An unknown tag fails with the unknown-variant error unless one
// alternative is xjson::other("Unknown"), which takes every unknown tag.
// XJSON_UNTAGGED tries the alternatives in order. XJSON_ENUM maps the
// values of an enum class, in order, to their wire strings and diagnostic
// names.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "xjson/codec.h"
#include "xstd/string_utf.h"

namespace xjson {

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A kind with a diagnostic form: a built-in Codec or a described type.
template <class T>
concept Debuggable = !requires { typename Codec<T>::primary; } || requires(DebugWriter& d, const T& t) { xjson_debug(d, t); };

template <class T>
concept HasEmpty = requires(const T& t) { t.empty(); };

template <class T>
concept Record = requires(const Value& v, T& t, Cx& cx, Writer& w, DebugWriter& d) {
  xjson_read_fields(v, t, cx, std::string_view());
  xjson_read_elements(v, std::size_t(), t, cx, std::string_view());
  xjson_write_fields(w, std::as_const(t), std::string_view());
  xjson_debug_named(d, std::as_const(t), std::string_view());
};
}  // namespace detail

template <class C, class M>
struct Field {
  using Class = C;
  using Type = M;

  std::string_view json_name;
  std::string_view debug_name;
  M C::*member;
  bool skip_none { false };
  bool skip_empty { false };
  bool has_default { false };
  bool flat { false };
  bool debug_hidden { false };
  void (*make_default)(M&) { nullptr };
  bool (*skip_when)(const M&) { nullptr };
  void (*debug_fn)(DebugWriter&, const M&) { nullptr };
  bool (*read_fn)(const Value&, M&, Cx&) { nullptr };
  void (*write_fn)(Writer&, const M&) { nullptr };

  constexpr Field rename(std::string_view json) const {
    Field f = *this;
    f.json_name = json;
    return f;
  }
  // The name the diagnostic form gives the member, when not its own.
  constexpr Field debug_as(std::string_view name) const {
    Field f = *this;
    f.debug_name = name;
    return f;
  }
  // Written and read, but left out of the diagnostic form: a wire-only
  // member such as a fixed tag.
  constexpr Field debug_hide() const {
    Field f = *this;
    f.debug_hidden = true;
    return f;
  }
  // Left out of the written object when none.
  constexpr Field skip_if_none() const {
    static_assert(detail::is_optional<M>::value, "skip_if_none() needs a std::optional member");
    Field f = *this;
    f.skip_none = true;
    return f;
  }
  // Left out when empty (or none, for an optional container).
  constexpr Field skip_if_empty() const {
    Field f = *this;
    f.skip_empty = true;
    return f;
  }
  constexpr Field skip_if(bool (*when)(const M&)) const {
    Field f = *this;
    f.skip_when = when;
    return f;
  }
  constexpr Field defaulted(void (*make)(M&) = nullptr) const {
    Field f = *this;
    f.has_default = true;
    f.make_default = make;
    return f;
  }
  constexpr Field flatten() const {
    Field f = *this;
    f.flat = true;
    return f;
  }
  constexpr Field debug_with(void (*fn)(DebugWriter&, const M&)) const {
    Field f = *this;
    f.debug_fn = fn;
    return f;
  }
  constexpr Field with(bool (*read)(const Value&, M&, Cx&), void (*write)(Writer&, const M&)) const {
    Field f = *this;
    f.read_fn = read;
    f.write_fn = write;
    return f;
  }
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view name, M C::*member) {
  return Field<C, M> { name, name, member };
}

// Diagnostic helpers for debug_with(), for bulky and secret values.
//
// A text cut to N characters (code points), followed by "..." when longer;
// only the first N characters are copied. A writer for the whole form
// prints the text as it is.
template <std::size_t N, class S>
void debug_cut(DebugWriter& d, const S& s) {
  if (d.detail() == DebugWriter::Detail::Whole) {
    d.text(std::string_view(s));
    return;
  }
  d.text(xstd::string_utf::truncate_chars_ellipsis(std::string_view(s), N));
}
template <std::size_t N, class S>
void debug_cut_optional(DebugWriter& d, const std::optional<S>& s) {
  if (!s) {
    d.raw("None");
    return;
  }
  d.wrapped("Some", [&] { debug_cut<N>(d, *s); });
}
template <std::size_t N, class S>
void debug_cut_list(DebugWriter& d, const std::vector<S>& list) {
  d.begin_list();
  for (const S& s : list) {
    d.item();
    debug_cut<N>(d, s);
  }
  d.end_list();
}
// A secret or an attachment's bytes: the quoted text "..." whatever the
// value, so that not even its length shows.
template <class M>
void debug_masked(DebugWriter& d, const M&) {
  d.text("...");
}
// None, or Some("...") for a present secret.
template <class M>
void debug_masked_optional(DebugWriter& d, const std::optional<M>& v) {
  if (!v) {
    d.raw("None");
    return;
  }
  d.wrapped("Some", [&] { debug_masked(d, *v); });
}
// A map of secrets (request headers): each key with "..." for its value.
template <class Map>
void debug_masked_values(DebugWriter& d, const Map& map) {
  d.begin_map();
  for (const auto& entry : map) {
    d.entry(std::string_view(entry.first));
    debug_masked(d, entry.second);
  }
  d.end_map();
}
template <class Map>
void debug_masked_values_optional(DebugWriter& d, const std::optional<Map>& map) {
  if (!map) {
    d.raw("None");
    return;
  }
  d.wrapped("Some", [&] { debug_masked_values(d, *map); });
}

namespace detail {

template <class Tuple, class F>
constexpr void for_each_indexed(const Tuple& t, F&& f) {
  std::apply(
      [&](const auto&... fs) {
        std::size_t i = 0;
        (f(fs, i++), ...);
      },
      t);
}

template <class M>
bool is_empty_value(const M& v) {
  if constexpr (is_optional<M>::value) {
    if (!v) return true;
    if constexpr (HasEmpty<typename M::value_type>) return v->empty();
    return false;
  } else if constexpr (HasEmpty<M>) {
    return v.empty();
  } else {
    return false;
  }
}

// A field absent from the object: its default, or none for an optional;
// false for a required field.
template <class F, class M>
bool fill_absent(const F& f, M& target) {
  if (f.has_default) {
    if (f.make_default)
      f.make_default(target);
    else
      target = M {};
    return true;
  }
  if constexpr (is_optional<M>::value) {
    target.reset();
    return true;
  }
  return false;
}

template <class Desc, class C>
bool read_fields(const Value& object, C& out, Cx& cx, std::string_view skip_key) {
  constexpr auto& fields = Desc::fields;
  constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  std::array<bool, n + 1> seen {};
  for (const Member& m : object.as_object()) {
    if (!skip_key.empty() && m.key == skip_key) continue;
    bool matched = false;
    bool ok = true;
    for_each_indexed(fields, [&](const auto& f, std::size_t i) {
      if (matched || f.flat || f.json_name != m.key) return;
      matched = true;
      if (seen[i]) {
        ok = cx.duplicate_field(f.json_name, m);
        return;
      }
      seen[i] = true;
      using M = typename std::remove_cvref_t<decltype(f)>::Type;
      M& target = out.*(f.member);
      bool read_ok = f.read_fn ? f.read_fn(m.value, target, cx) : Codec<M>::read(m.value, target, cx);
      if (!read_ok) ok = cx.child_failed(m.value);
    });
    if (!ok) return false;
  }
  bool ok = true;
  for_each_indexed(fields, [&](const auto& f, std::size_t i) {
    if (!ok) return;
    using M = typename std::remove_cvref_t<decltype(f)>::Type;
    M& target = out.*(f.member);
    if (f.flat) {
      if constexpr (Record<M>) {
        Cx::Buffered buffered(cx);
        if (!xjson_read_fields(object, target, cx, skip_key)) ok = false;
      }
      if (!ok) cx.child_failed(object);
      return;
    }
    if (seen[i]) return;
    if (!fill_absent(f, target)) ok = cx.missing_field(f.json_name, object);
  });
  return ok;
}

inline std::string elements_text(std::size_t n) { return fmt::format("{} element{}", n, n == 1 ? "" : "s"); }

// The array form: the field values in declaration order, from array[first].
template <class Desc, class C>
bool read_elements(const Value& array, std::size_t first, C& out, Cx& cx, std::string_view expecting) {
  constexpr auto& fields = Desc::fields;
  constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  std::string expected = expecting.empty() ? fmt::format("struct {}", Desc::name) : std::string(expecting);
  bool flat = false;
  for_each_indexed(fields, [&](const auto& f, std::size_t) { flat = flat || f.flat; });
  if (flat) return cx.invalid_type(array, expected);
  const auto& items = array.as_array();
  std::size_t pos = first;
  bool ok = true;
  for_each_indexed(fields, [&](const auto& f, std::size_t) {
    if (!ok) return;
    using M = typename std::remove_cvref_t<decltype(f)>::Type;
    M& target = out.*(f.member);
    if (pos >= items.size()) {
      if (f.has_default) {
        if (f.make_default)
          f.make_default(target);
        else
          target = M {};
        return;
      }
      ok = cx.invalid_length(pos - first, fmt::format("{} with {}", expected, elements_text(n)), array);
      return;
    }
    const Value& item = items[pos++];
    bool read_ok = f.read_fn ? f.read_fn(item, target, cx) : Codec<M>::read(item, target, cx);
    if (!read_ok) ok = cx.child_failed(item);
  });
  if (!ok) return false;
  if (pos < items.size()) return cx.invalid_length(items.size() - first, elements_text(n) + " in sequence", array);
  return true;
}

template <class Desc, class C>
bool read_record(const Value& v, C& out, Cx& cx) {
  if (v.is_array()) return read_elements<Desc>(v, 0, out, cx, {});
  if (!v.is_object()) return cx.invalid_type(v, fmt::format("struct {}", Desc::name));
  return read_fields<Desc>(v, out, cx, {});
}

// Key against field name; short names compare faster in line than through memcmp.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// The straight-from-text forms of read_fields and read_record: the same
// matching of members to fields, defaults and flattened records, with no
// tree and no error texts (see Codec). At the object's '{'.
template <class Desc, class C>
bool scan_fields(Scanner& s, C& out, std::string_view skip_key) {
  constexpr auto& fields = Desc::fields;
  constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  const std::size_t start = s.offset();
  const int depth = s.depth();
  std::array<bool, n + 1> seen {};
  bool empty = false;
  if (!s.begin_object(empty)) return false;
  for (bool more = !empty; more;) {
    std::string_view key;
    if (!s.member_key(key)) return false;
    bool matched = false;
    bool ok = true;
    if (skip_key.empty() || !same_name(key, skip_key)) {
      for_each_indexed(fields, [&](const auto& f, std::size_t i) {
        if (matched || f.flat || !same_name(f.json_name, key)) return;
        matched = true;
        if (seen[i]) {
          ok = false;
          return;
        }
        seen[i] = true;
        using M = typename std::remove_cvref_t<decltype(f)>::Type;
        M& target = out.*(f.member);
        ok = f.read_fn ? scan_read_tree(s, target, f.read_fn) : xjson::scan(s, target);
      });
    }
    if (!ok || (!matched && !s.skip_value())) return false;
    if (!s.next_item('}', more)) return false;
  }
  if (!empty) s.leave();
  const std::size_t end = s.offset();
  bool ok = true;
  for_each_indexed(fields, [&](const auto& f, std::size_t i) {
    if (!ok) return;
    using M = typename std::remove_cvref_t<decltype(f)>::Type;
    M& target = out.*(f.member);
    if (f.flat) {
      if constexpr (Record<M>) {
        // The flattened record reads the same object again, as a buffered value.
        const bool saved = s.buffered();
        s.seek(start);
        s.set_depth(depth);
        s.set_buffered(true);
        ok = xjson_scan_fields(s, target, skip_key);
        s.set_buffered(saved);
        s.seek(end);
      }
      return;
    }
    if (seen[i]) return;
    ok = fill_absent(f, target);
  });
  return ok;
}

template <class Desc, class C>
bool scan_record(Scanner& s, C& out) {
  s.skip_blanks();
  // The array form is left to the tree reader.
  if (s.peek() != '{') return false;
  return scan_fields<Desc>(s, out, {});
}

// The fields of a record inside an object; a field named `skip_key` (the
// tag of the enclosing tagged object) is left out, so that the tag stays
// the only member of that name.
template <class Desc, class C>
void write_fields(Writer& w, const C& v, std::string_view skip_key) {
  for_each_indexed(Desc::fields, [&](const auto& f, std::size_t) {
    using M = typename std::remove_cvref_t<decltype(f)>::Type;
    const M& value = v.*(f.member);
    if (f.flat) {
      if constexpr (Record<M>) xjson_write_fields(w, value, skip_key);
      return;
    }
    if (!skip_key.empty() && f.json_name == skip_key) return;
    if constexpr (is_optional<M>::value) {
      if (f.skip_none && !value) return;
    }
    if (f.skip_empty && is_empty_value(value)) return;
    if (f.skip_when && f.skip_when(value)) return;
    w.key(f.json_name);
    if (f.write_fn)
      f.write_fn(w, value);
    else
      Codec<M>::write(w, value);
  });
}

template <class Desc, class C>
void write_record(Writer& w, const C& v) {
  w.begin_object();
  write_fields<Desc>(w, v, {});
  w.end_object();
}

template <class Desc, class C>
void debug_record(DebugWriter& d, const C& v, std::string_view name) {
  d.begin_record(name);
  for_each_indexed(Desc::fields, [&](const auto& f, std::size_t) {
    using M = typename std::remove_cvref_t<decltype(f)>::Type;
    if (f.debug_hidden) return;
    d.field(f.debug_name);
    if (f.debug_fn)
      f.debug_fn(d, v.*(f.member));
    else
      Codec<M>::debug(d, v.*(f.member));
  });
  d.end_record();
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Enumerations

struct EnumName {
  std::string_view wire;
  std::string_view name;  // diagnostic name
};

namespace detail {
bool read_enum(const Value& v, std::span<const EnumName> table, std::size_t& index, Cx& cx);
// The wire string form only; the one-key object form is left to the tree reader.
bool scan_enum(Scanner& s, std::span<const EnumName> table, std::size_t& index);
}  // namespace detail

// ---------------------------------------------------------------------------
// Tagged and untagged unions

enum class AltStyle : std::uint8_t {
  Wraps,   // a variant wrapping one record: Name(Record { .. })
  Fields,  // a variant with named fields: Name { .. }
  Unit,    // a variant without data: Name
  Other,   // the catch-all of unknown tags: Name
  Never,   // an in-memory-only variant: never read (it has no tag)
};

struct Alt {
  std::string_view tag;
  std::string_view name;
  AltStyle style;
};

constexpr Alt wraps(std::string_view tag, std::string_view name) { return Alt { tag, name, AltStyle::Wraps }; }
constexpr Alt fields(std::string_view tag, std::string_view name) { return Alt { tag, name, AltStyle::Fields }; }
constexpr Alt unit(std::string_view tag, std::string_view name) { return Alt { tag, name, AltStyle::Unit }; }
constexpr Alt other(std::string_view name) { return Alt { {}, name, AltStyle::Other }; }
// A variant with fields that exists only in memory (listed last).
constexpr Alt never(std::string_view name) { return Alt { {}, name, AltStyle::Never }; }

namespace detail {

template <class... A>
std::variant<A...>& as_variant(std::variant<A...>& v) {
  return v;
}
template <class... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) {
  return v;
}

// Selects the alternative of a tagged object; false with the error set.
bool select_tag(const Value& v, std::string_view union_name, std::string_view tag_key, std::span<const Alt> alts,
                std::size_t& index, Cx& cx);

template <class V, std::size_t I = 0>
void emplace_index(V& v, std::size_t index) {
  if constexpr (I < std::variant_size_v<V>) {
    if (index == I)
      v.template emplace<I>();
    else
      emplace_index<V, I + 1>(v, index);
  }
}

template <class Desc, class U>
bool read_tagged(const Value& v, U& out, Cx& cx) {
  auto& var = as_variant(out);
  using V = std::remove_reference_t<decltype(var)>;
  static_assert(std::size(Desc::alts) == std::variant_size_v<V>, "one Alt per alternative");
  std::size_t index = 0;
  if (!select_tag(v, Desc::name, Desc::tag_key, Desc::alts, index, cx)) return false;
  emplace_index(var, index);
  const Alt& chosen = Desc::alts[index];
  Cx::Buffered buffered(cx);
  bool carries = chosen.style == AltStyle::Wraps || chosen.style == AltStyle::Fields || chosen.style == AltStyle::Never;
  if (v.is_array() && !carries) {
    if (v.size() > 1) return cx.invalid_length(v.size() - 1, "0 elements in sequence", v);
    return true;
  }
  return std::visit(
      [&](auto& alt) {
        using A = std::remove_cvref_t<decltype(alt)>;
        if constexpr (Record<A>) {
          if (!carries) return true;
          if (v.is_object()) return xjson_read_fields(v, alt, cx, Desc::tag_key);
          std::string expecting;
          if (chosen.style == AltStyle::Fields) expecting = fmt::format("struct variant {}::{}", Desc::name, chosen.name);
          return xjson_read_elements(v, 1, alt, cx, expecting);
        } else {
          static_assert(std::is_empty_v<A>, "a tagged alternative is a record or an empty struct");
          return true;
        }
      },
      var);
}

// Finds and resolves the tag of the object at the scanner's place, leaving
// the scanner after the object; numeric tags are left to the tree reader.
bool scan_tag(Scanner& s, std::string_view tag_key, std::span<const Alt> alts, std::size_t& index);

template <class Desc, class U>
bool scan_tagged(Scanner& s, U& out) {
  auto& var = as_variant(out);
  s.skip_blanks();
  if (s.peek() != '{') return false;
  const std::size_t start = s.offset();
  const int depth = s.depth();
  std::size_t index = 0;
  if (!scan_tag(s, Desc::tag_key, Desc::alts, index)) return false;
  const std::size_t end = s.offset();
  emplace_index(var, index);
  const Alt& chosen = Desc::alts[index];
  const bool carries = chosen.style == AltStyle::Wraps || chosen.style == AltStyle::Fields || chosen.style == AltStyle::Never;
  if (!carries) return true;
  const bool saved = s.buffered();
  s.set_buffered(true);
  s.seek(start);
  s.set_depth(depth);
  const bool ok = std::visit(
      [&](auto& alt) {
        using A = std::remove_cvref_t<decltype(alt)>;
        if constexpr (Record<A>) {
          return xjson_scan_fields(s, alt, Desc::tag_key);
        } else {
          s.seek(end);
          return true;
        }
      },
      var);
  s.set_buffered(saved);
  return ok;
}

template <class Desc, class U>
void write_tagged(Writer& w, const U& value) {
  const auto& var = as_variant(value);
  const Alt& alt = Desc::alts[var.index()];
  w.begin_object();
  w.key(Desc::tag_key);
  w.string(alt.style == AltStyle::Other || alt.style == AltStyle::Never ? alt.name : alt.tag);
  std::visit(
      [&](const auto& payload) {
        using A = std::remove_cvref_t<decltype(payload)>;
        if constexpr (Record<A>) {
          if (alt.style != AltStyle::Unit && alt.style != AltStyle::Other) xjson_write_fields(w, payload, Desc::tag_key);
        }
      },
      var);
  w.end_object();
}

template <class Desc, class U>
void debug_union(DebugWriter& d, const U& value) {
  const auto& var = as_variant(value);
  const Alt& alt = Desc::alts[var.index()];
  std::visit(
      [&](const auto& payload) {
        using A = std::remove_cvref_t<decltype(payload)>;
        if constexpr (Debuggable<A>) {
          if (alt.style == AltStyle::Wraps) {
            d.wrapped(alt.name, [&] { Codec<A>::debug(d, payload); });
            return;
          }
        }
        if constexpr (Record<A>) {
          if (alt.style == AltStyle::Fields || alt.style == AltStyle::Never) {
            xjson_debug_named(d, payload, alt.name);
            return;
          }
        }
        d.raw(alt.name);
      },
      var);
}

template <class Desc, class U>
bool read_untagged(const Value& v, U& out, Cx& cx) {
  auto& var = as_variant(out);
  using V = std::remove_reference_t<decltype(var)>;
  static_assert(std::size(Desc::alts) == std::variant_size_v<V>, "one Alt per alternative");
  {
    Cx::Buffered buffered(cx);
    for (std::size_t i = 0; i < std::variant_size_v<V>; ++i) {
      emplace_index(var, i);
      bool ok = std::visit([&](auto& alt) { return Codec<std::remove_cvref_t<decltype(alt)>>::read(v, alt, cx); }, var);
      if (ok) return true;
      cx.clear_error();
    }
  }
  return cx.fail(fmt::format("data did not match any variant of untagged enum {}", Desc::name));
}

template <class Desc, class U>
bool scan_untagged(Scanner& s, U& out) {
  auto& var = as_variant(out);
  using V = std::remove_reference_t<decltype(var)>;
  s.skip_blanks();
  const std::size_t start = s.offset();
  const int depth = s.depth();
  const bool saved = s.buffered();
  s.set_buffered(true);
  bool ok = false;
  for (std::size_t i = 0; i < std::variant_size_v<V> && !ok; ++i) {
    emplace_index(var, i);
    s.seek(start);
    s.set_depth(depth);
    ok = std::visit([&](auto& alt) { return xjson::scan(s, alt); }, var);
  }
  s.set_buffered(saved);
  return ok;
}

template <class Desc, class U>
void write_untagged(Writer& w, const U& value) {
  std::visit([&](const auto& alt) { Codec<std::remove_cvref_t<decltype(alt)>>::write(w, alt); }, as_variant(value));
}

}  // namespace detail

}  // namespace xjson

// A field whose JSON name is the member's name.
#define XJSON_FIELD(member) ::xjson::field(#member, &Self::member)

#define XJSON_RECORD(Type, Name, ...)                                                                            \
  namespace {                                                                                                    \
  struct xjson_desc_##Type {                                                                                     \
    using Self = Type;                                                                                           \
    static constexpr std::string_view name = Name;                                                               \
    static constexpr auto fields = std::make_tuple(__VA_ARGS__);                                                 \
  };                                                                                                             \
  }                                                                                                              \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                     \
    return ::xjson::detail::read_record<xjson_desc_##Type>(value, out, cx);                                      \
  }                                                                                                              \
  bool xjson_read_fields(const ::xjson::Value& object, Type& out, ::xjson::Cx& cx, std::string_view skip_key) {  \
    return ::xjson::detail::read_fields<xjson_desc_##Type>(object, out, cx, skip_key);                           \
  }                                                                                                              \
  bool xjson_read_elements(const ::xjson::Value& array, std::size_t first, Type& out, ::xjson::Cx& cx,           \
                           std::string_view expecting) {                                                         \
    return ::xjson::detail::read_elements<xjson_desc_##Type>(array, first, out, cx, expecting);                  \
  }                                                                                                              \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                        \
    return ::xjson::detail::scan_record<xjson_desc_##Type>(scanner, out);                                        \
  }                                                                                                              \
  bool xjson_scan_fields(::xjson::Scanner& scanner, Type& out, std::string_view skip_key) {                      \
    return ::xjson::detail::scan_fields<xjson_desc_##Type>(scanner, out, skip_key);                              \
  }                                                                                                              \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                 \
    ::xjson::detail::write_record<xjson_desc_##Type>(writer, value);                                             \
  }                                                                                                              \
  void xjson_write_fields(::xjson::Writer& writer, const Type& value, std::string_view skip_key) {               \
    ::xjson::detail::write_fields<xjson_desc_##Type>(writer, value, skip_key);                                   \
  }                                                                                                              \
  void xjson_debug_named(::xjson::DebugWriter& writer, const Type& value, std::string_view name) {               \
    ::xjson::detail::debug_record<xjson_desc_##Type>(writer, value, name);                                       \
  }                                                                                                              \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                            \
    ::xjson::detail::debug_record<xjson_desc_##Type>(writer, value, xjson_desc_##Type::name);                    \
  }

#define XJSON_ENUM(Type, ...)                                                                        \
  namespace {                                                                                        \
  constexpr ::xjson::EnumName xjson_enum_##Type[] = { __VA_ARGS__ };                                 \
  }                                                                                                  \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                         \
    std::size_t index = 0;                                                                           \
    if (!::xjson::detail::read_enum(value, xjson_enum_##Type, index, cx)) return false;              \
    out = static_cast<Type>(index);                                                                  \
    return true;                                                                                     \
  }                                                                                                  \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                            \
    std::size_t index = 0;                                                                           \
    if (!::xjson::detail::scan_enum(scanner, xjson_enum_##Type, index)) return false;                \
    out = static_cast<Type>(index);                                                                  \
    return true;                                                                                     \
  }                                                                                                  \
  std::string_view xjson_wire_name(Type value) { return xjson_enum_##Type[static_cast<std::size_t>(value)].wire; } \
  void xjson_write(::xjson::Writer& writer, const Type& value) { writer.string(xjson_wire_name(value)); } \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                \
    writer.raw(xjson_enum_##Type[static_cast<std::size_t>(value)].name);                             \
  }

#define XJSON_TAGGED(Type, Name, TagKey, ...)                                                                   \
  namespace {                                                                                                   \
  struct xjson_desc_##Type {                                                                                    \
    static constexpr std::string_view name = Name;                                                              \
    static constexpr std::string_view tag_key = TagKey;                                                         \
    static constexpr ::xjson::Alt alts[] = { __VA_ARGS__ };                                                     \
  };                                                                                                            \
  }                                                                                                             \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                    \
    return ::xjson::detail::read_tagged<xjson_desc_##Type>(value, out, cx);                                     \
  }                                                                                                             \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                       \
    return ::xjson::detail::scan_tagged<xjson_desc_##Type>(scanner, out);                                       \
  }                                                                                                             \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                \
    ::xjson::detail::write_tagged<xjson_desc_##Type>(writer, value);                                            \
  }                                                                                                             \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                           \
    ::xjson::detail::debug_union<xjson_desc_##Type>(writer, value);                                             \
  }

#define XJSON_UNTAGGED(Type, Name, ...)                                                                         \
  namespace {                                                                                                   \
  struct xjson_desc_##Type {                                                                                    \
    static constexpr std::string_view name = Name;                                                              \
    static constexpr ::xjson::Alt alts[] = { __VA_ARGS__ };                                                     \
  };                                                                                                            \
  }                                                                                                             \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                    \
    return ::xjson::detail::read_untagged<xjson_desc_##Type>(value, out, cx);                                   \
  }                                                                                                             \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                       \
    return ::xjson::detail::scan_untagged<xjson_desc_##Type>(scanner, out);                                     \
  }                                                                                                             \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                \
    ::xjson::detail::write_untagged<xjson_desc_##Type>(writer, value);                                          \
  }                                                                                                             \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                           \
    ::xjson::detail::debug_union<xjson_desc_##Type>(writer, value);                                             \
  }
