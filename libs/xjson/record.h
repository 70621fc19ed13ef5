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
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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

// NOTE: the records are walked at run time over descriptions of their
// fields, so that a record costs the compiler a table, not a reader, a
// writer and a printer of its own. What depends on a member's type is in
// the few functions below, made once per type.

// How one kind of member reads, scans, writes and prints, through its Codec.
struct MemberCodec {
  bool (*read)(const Value&, void*, Cx&);
  bool (*scan)(Scanner&, void*);
  void (*write)(Writer&, const void*);
  void (*debug)(DebugWriter&, const void*);
};
template <class M>
bool read_member(const Value& v, void* out, Cx& cx) {
  return Codec<M>::read(v, *static_cast<M*>(out), cx);
}
template <class M>
bool scan_member(Scanner& s, void* out) {
  return xjson::scan(s, *static_cast<M*>(out));
}
template <class M>
void write_member(Writer& w, const void* v) {
  Codec<M>::write(w, *static_cast<const M*>(v));
}
template <class M>
void debug_member(DebugWriter& d, const void* v) {
  Codec<M>::debug(d, *static_cast<const M*>(v));
}
template <class M>
inline constexpr MemberCodec member_codec { &read_member<M>, &scan_member<M>, &write_member<M>, &debug_member<M> };
// The same without the diagnostic form, which an alternative of a union
// gives only when it has one.
template <class M>
inline constexpr MemberCodec whole_codec { &read_member<M>, &scan_member<M>, &write_member<M>, nullptr };

// The field hooks of a record type (XJSON_DECLARE_RECORD), for flattened
// members and the alternatives of unions.
struct RecordHooks {
  bool (*read_fields)(const Value&, void*, Cx&, std::string_view);
  bool (*read_elements)(const Value&, std::size_t, void*, Cx&, std::string_view);
  bool (*scan_fields)(Scanner&, void*, std::string_view);
  void (*write_fields)(Writer&, const void*, std::string_view);
  void (*debug_named)(DebugWriter&, const void*, std::string_view);
};
template <class R>
bool read_record_fields(const Value& v, void* out, Cx& cx, std::string_view skip_key) {
  return xjson_read_fields(v, *static_cast<R*>(out), cx, skip_key);
}
template <class R>
bool read_record_elements(const Value& v, std::size_t first, void* out, Cx& cx, std::string_view expecting) {
  return xjson_read_elements(v, first, *static_cast<R*>(out), cx, expecting);
}
template <class R>
bool scan_record_fields(Scanner& s, void* out, std::string_view skip_key) {
  return xjson_scan_fields(s, *static_cast<R*>(out), skip_key);
}
template <class R>
void write_record_fields(Writer& w, const void* v, std::string_view skip_key) {
  xjson_write_fields(w, *static_cast<const R*>(v), skip_key);
}
template <class R>
void debug_record_named(DebugWriter& d, const void* v, std::string_view name) {
  xjson_debug_named(d, *static_cast<const R*>(v), name);
}
template <class R>
inline constexpr RecordHooks record_hooks { &read_record_fields<R>, &read_record_elements<R>, &scan_record_fields<R>,
                                            &write_record_fields<R>, &debug_record_named<R> };

// The helpers of the field rules, made only for the fields that use them.
template <class M>
void reset_member(void* p) {
  *static_cast<M*>(p) = M {};
}
template <class M>
bool member_is_none(const void* p) {
  return !*static_cast<const M*>(p);
}
template <class M>
bool member_is_empty(const void* p) {
  return is_empty_value(*static_cast<const M*>(p));
}

// A callback of a field's own type, kept as a plain function pointer and
// called back as its own type by the thunk made for that type.
using AnyFn = void (*)();
template <class M>
void call_make_default(AnyFn fn, void* p) {
  reinterpret_cast<void (*)(M&)>(fn)(*static_cast<M*>(p));
}
template <class M>
bool call_skip_when(AnyFn fn, const void* p) {
  return reinterpret_cast<bool (*)(const M&)>(fn)(*static_cast<const M*>(p));
}
template <class M>
void call_debug_with(AnyFn fn, DebugWriter& d, const void* p) {
  reinterpret_cast<void (*)(DebugWriter&, const M&)>(fn)(d, *static_cast<const M*>(p));
}
template <class M>
bool call_read_with(AnyFn fn, const Value& v, void* p, Cx& cx) {
  return reinterpret_cast<bool (*)(const Value&, M&, Cx&)>(fn)(v, *static_cast<M*>(p), cx);
}
template <class M>
void call_write_with(AnyFn fn, Writer& w, const void* p) {
  reinterpret_cast<void (*)(Writer&, const M&)>(fn)(w, *static_cast<const M*>(p));
}

// One field as the record walkers see it: where the member lies in the
// record and how it is read, written and printed.
struct FieldDesc {
  std::string_view json_name;
  std::string_view debug_name;
  std::ptrdiff_t offset { 0 };
  const MemberCodec* codec { nullptr };
  const RecordHooks* flat { nullptr };  // flatten(): the member record's fields, inline
  bool optional { false };
  bool skip_none { false };
  bool skip_empty { false };
  bool has_default { false };
  bool debug_hidden { false };
  void (*reset)(void*) { nullptr };
  bool (*is_none)(const void*) { nullptr };
  bool (*is_empty)(const void*) { nullptr };
  AnyFn make_default { nullptr };
  void (*call_make_default)(AnyFn, void*) { nullptr };
  AnyFn skip_when { nullptr };
  bool (*call_skip_when)(AnyFn, const void*) { nullptr };
  AnyFn debug_fn { nullptr };
  void (*call_debug_fn)(AnyFn, DebugWriter&, const void*) { nullptr };
  AnyFn read_fn { nullptr };
  bool (*call_read_fn)(AnyFn, const Value&, void*, Cx&) { nullptr };
  AnyFn write_fn { nullptr };
  void (*call_write_fn)(AnyFn, Writer&, const void*) { nullptr };
};

struct RecordDesc {
  std::string_view name;
  std::span<const FieldDesc> fields;
};

// A field's description with its callbacks still of the member's own type,
// as the field rules below build it.
template <class M>
struct TypedField : FieldDesc {
  void (*typed_make_default)(M&) { nullptr };
  bool (*typed_skip_when)(const M&) { nullptr };
  void (*typed_debug_fn)(DebugWriter&, const M&) { nullptr };
  bool (*typed_read_fn)(const Value&, M&, Cx&) { nullptr };
  void (*typed_write_fn)(Writer&, const M&) { nullptr };
};

template <class M>
FieldDesc describe(const TypedField<M>& f, std::ptrdiff_t offset) {
  FieldDesc d = f;
  d.offset = offset;
  if (f.typed_make_default) d.make_default = reinterpret_cast<AnyFn>(f.typed_make_default);
  if (f.typed_skip_when) d.skip_when = reinterpret_cast<AnyFn>(f.typed_skip_when);
  if (f.typed_debug_fn) d.debug_fn = reinterpret_cast<AnyFn>(f.typed_debug_fn);
  if (f.typed_read_fn) d.read_fn = reinterpret_cast<AnyFn>(f.typed_read_fn);
  if (f.typed_write_fn) d.write_fn = reinterpret_cast<AnyFn>(f.typed_write_fn);
  return d;
}

// The offset of a data member from its member pointer, which the Itanium
// C++ ABI (gcc and clang on Linux) represents as just that offset.
std::ptrdiff_t member_offset(const void* member_pointer);
}  // namespace detail

// A field of record C, with its rules.
template <class C, class M>
struct Field : detail::TypedField<M> {
  using Class = C;
  using Type = M;

  M C::*member { nullptr };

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
    f.is_none = &detail::member_is_none<M>;
    return f;
  }
  // Left out when empty (or none, for an optional container).
  constexpr Field skip_if_empty() const {
    Field f = *this;
    f.skip_empty = true;
    f.is_empty = &detail::member_is_empty<M>;
    return f;
  }
  constexpr Field skip_if(bool (*when)(const M&)) const {
    Field f = *this;
    f.typed_skip_when = when;
    f.call_skip_when = &detail::call_skip_when<M>;
    return f;
  }
  constexpr Field defaulted(void (*make)(M&) = nullptr) const {
    Field f = *this;
    f.has_default = true;
    f.reset = &detail::reset_member<M>;
    if (make) {
      f.typed_make_default = make;
      f.call_make_default = &detail::call_make_default<M>;
    }
    return f;
  }
  constexpr Field flatten() const {
    static_assert(detail::Record<M>, "flatten() needs a record member");
    Field f = *this;
    f.flat = &detail::record_hooks<M>;
    return f;
  }
  constexpr Field debug_with(void (*fn)(DebugWriter&, const M&)) const {
    Field f = *this;
    f.typed_debug_fn = fn;
    f.call_debug_fn = &detail::call_debug_with<M>;
    return f;
  }
  constexpr Field with(bool (*read)(const Value&, M&, Cx&), void (*write)(Writer&, const M&)) const {
    Field f = *this;
    f.typed_read_fn = read;
    f.typed_write_fn = write;
    f.call_read_fn = &detail::call_read_with<M>;
    f.call_write_fn = &detail::call_write_with<M>;
    return f;
  }
};

// A field of record C named `name`; a member of a base class of C is
// reached from C.
template <class C, class B, class M>
constexpr Field<C, M> field(std::string_view name, M B::*member) {
  Field<C, M> f;
  f.json_name = name;
  f.debug_name = name;
  f.codec = &detail::member_codec<M>;
  f.member = member;
  if constexpr (detail::is_optional<M>::value) {
    f.optional = true;
    f.reset = &detail::reset_member<M>;
  }
  return f;
}

namespace detail {
// The descriptions of a record's fields, in declaration order.
template <class C, class... M>
std::array<FieldDesc, sizeof...(M)> describe_fields(const Field<C, M>&... fields) {
  static_assert(((sizeof(M C::*) == sizeof(std::ptrdiff_t)) && ...), "a data member pointer is its offset");
  return { describe<M>(fields, member_offset(&fields.member))... };
}

// The walkers (record.cpp): `out` and `value` are the record's place.
bool read_record(const RecordDesc& r, const Value& v, void* out, Cx& cx);
bool read_fields(const RecordDesc& r, const Value& object, void* out, Cx& cx, std::string_view skip_key);
// The array form: the field values in declaration order, from array[first].
bool read_elements(const RecordDesc& r, const Value& array, std::size_t first, void* out, Cx& cx,
                   std::string_view expecting);
// The straight-from-text forms of read_fields and read_record: the same
// matching of members to fields, defaults and flattened records, with no
// tree and no error texts (see Codec). At the object's '{'; the array form
// is left to the tree reader.
bool scan_record(const RecordDesc& r, Scanner& s, void* out);
bool scan_fields(const RecordDesc& r, Scanner& s, void* out, std::string_view skip_key);
// The fields of a record inside an object; a field named `skip_key` (the
// tag of the enclosing tagged object) is left out, so that the tag stays
// the only member of that name.
void write_fields(const RecordDesc& r, Writer& w, const void* value, std::string_view skip_key);
void write_record(const RecordDesc& r, Writer& w, const void* value);
void debug_record(const RecordDesc& r, DebugWriter& d, const void* value, std::string_view name);

// A record described by hand, for a type that the macros cannot name (an
// instance of a template): Desc holds `Self`, `name` and `fields`, a tuple
// of its XJSON_FIELDs.
template <class Desc>
RecordDesc hand_record() {
  static const auto fields = std::apply(
      [](const auto&... f) { return describe_fields<typename Desc::Self>(f...); }, Desc::fields);
  return { Desc::name, fields };
}
template <class Desc, class C>
bool read_record(const Value& v, C& out, Cx& cx) {
  return read_record(hand_record<Desc>(), v, &out, cx);
}
template <class Desc, class C>
bool read_fields(const Value& object, C& out, Cx& cx, std::string_view skip_key) {
  return read_fields(hand_record<Desc>(), object, &out, cx, skip_key);
}
template <class Desc, class C>
bool read_elements(const Value& array, std::size_t first, C& out, Cx& cx, std::string_view expecting) {
  return read_elements(hand_record<Desc>(), array, first, &out, cx, expecting);
}
template <class Desc, class C>
void write_record(Writer& w, const C& value) {
  write_record(hand_record<Desc>(), w, &value);
}
template <class Desc, class C>
void write_fields(Writer& w, const C& value, std::string_view skip_key) {
  write_fields(hand_record<Desc>(), w, &value, skip_key);
}
template <class Desc, class C>
void debug_record(DebugWriter& d, const C& value, std::string_view name) {
  debug_record(hand_record<Desc>(), d, &value, name);
}
}  // namespace detail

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

// Finds and resolves the tag of the object at the scanner's place, leaving
// the scanner after the object; numeric tags are left to the tree reader.
bool scan_tag(Scanner& s, std::string_view tag_key, std::span<const Alt> alts, std::size_t& index);

// What the union walkers know of one alternative's type.
struct AltCodec {
  const RecordHooks* record { nullptr };                     // a record's field hooks
  void (*debug)(DebugWriter&, const void*) { nullptr };      // its diagnostic form, when it has one
  const MemberCodec* whole { nullptr };                      // untagged: read and written whole
};

// A union as its walkers see it (record.cpp): `u` is the union's place.
struct UnionDesc {
  std::string_view name;
  std::string_view tag_key;
  std::span<const Alt> alts;
  std::span<const AltCodec> codecs;
  // Makes alternative `index` the held one (value-initialised) and gives its place.
  void* (*emplace)(void* u, std::size_t index);
  std::size_t (*index)(const void* u);
  const void* (*held)(const void* u);
};

template <class A, bool Untagged>
constexpr AltCodec alt_codec() {
  AltCodec c;
  if constexpr (Record<A>) c.record = &record_hooks<A>;
  if constexpr (Debuggable<A>) c.debug = &debug_member<A>;
  if constexpr (Untagged) {
    c.whole = &whole_codec<A>;
  } else {
    static_assert(Record<A> || std::is_empty_v<A>, "a tagged alternative is a record or an empty struct");
  }
  return c;
}

template <class U, bool Untagged>
struct UnionTable {
  using V = std::remove_cvref_t<decltype(as_variant(std::declval<U&>()))>;
  static constexpr std::size_t size = std::variant_size_v<V>;

  template <std::size_t... I>
  static constexpr std::array<AltCodec, size> make_codecs(std::index_sequence<I...>) {
    return { alt_codec<std::variant_alternative_t<I, V>, Untagged>()... };
  }
  static constexpr std::array<AltCodec, size> codecs = make_codecs(std::make_index_sequence<size>());

  template <std::size_t... I>
  static void* emplace_at(V& v, std::size_t index, std::index_sequence<I...>) {
    void* out = nullptr;
    (void)((index == I ? (out = &v.template emplace<I>(), true) : false) || ...);
    return out;
  }
  template <std::size_t... I>
  static const void* held_at(const V& v, std::index_sequence<I...>) {
    const void* out = nullptr;
    (void)((v.index() == I ? (out = std::get_if<I>(&v), true) : false) || ...);
    return out;
  }
  static void* emplace(void* u, std::size_t index) {
    return emplace_at(as_variant(*static_cast<U*>(u)), index, std::make_index_sequence<size>());
  }
  static std::size_t index(const void* u) { return as_variant(*static_cast<const U*>(u)).index(); }
  static const void* held(const void* u) {
    return held_at(as_variant(*static_cast<const U*>(u)), std::make_index_sequence<size>());
  }
};

template <class Desc, class U, bool Untagged>
constexpr UnionDesc union_desc() {
  using Table = UnionTable<U, Untagged>;
  static_assert(std::size(Desc::alts) == Table::size, "one Alt per alternative");
  UnionDesc d { Desc::name, {}, Desc::alts, Table::codecs, &Table::emplace, &Table::index, &Table::held };
  if constexpr (!Untagged) d.tag_key = Desc::tag_key;
  return d;
}

bool read_tagged(const UnionDesc& u, const Value& v, void* out, Cx& cx);
bool scan_tagged(const UnionDesc& u, Scanner& s, void* out);
void write_tagged(const UnionDesc& u, Writer& w, const void* value);
void debug_union(const UnionDesc& u, DebugWriter& d, const void* value);
bool read_untagged(const UnionDesc& u, const Value& v, void* out, Cx& cx);
bool scan_untagged(const UnionDesc& u, Scanner& s, void* out);
void write_untagged(const UnionDesc& u, Writer& w, const void* value);

// An untagged union described by hand: Desc holds `name` and `alts`.
template <class Desc, class U>
inline constexpr UnionDesc untagged_desc = union_desc<Desc, U, true>();
template <class Desc, class U>
bool read_untagged(const Value& v, U& out, Cx& cx) {
  return read_untagged(untagged_desc<Desc, U>, v, &out, cx);
}
template <class Desc, class U>
void write_untagged(Writer& w, const U& value) {
  write_untagged(untagged_desc<Desc, U>, w, &value);
}

}  // namespace detail

}  // namespace xjson

// A field whose JSON name is the member's name.
#define XJSON_FIELD(member) ::xjson::field<Self>(#member, &Self::member)

#define XJSON_RECORD(Type, Name, ...)                                                                           \
  namespace {                                                                                                   \
  ::xjson::detail::RecordDesc xjson_record_##Type() {                                                           \
    using Self = Type;                                                                                          \
    static const auto fields = ::xjson::detail::describe_fields<Self>(__VA_ARGS__);                             \
    return { Name, fields };                                                                                    \
  }                                                                                                             \
  }                                                                                                             \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                    \
    return ::xjson::detail::read_record(xjson_record_##Type(), value, &out, cx);                                \
  }                                                                                                             \
  bool xjson_read_fields(const ::xjson::Value& object, Type& out, ::xjson::Cx& cx, std::string_view skip_key) { \
    return ::xjson::detail::read_fields(xjson_record_##Type(), object, &out, cx, skip_key);                     \
  }                                                                                                             \
  bool xjson_read_elements(const ::xjson::Value& array, std::size_t first, Type& out, ::xjson::Cx& cx,          \
                           std::string_view expecting) {                                                        \
    return ::xjson::detail::read_elements(xjson_record_##Type(), array, first, &out, cx, expecting);            \
  }                                                                                                             \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                       \
    return ::xjson::detail::scan_record(xjson_record_##Type(), scanner, &out);                                  \
  }                                                                                                             \
  bool xjson_scan_fields(::xjson::Scanner& scanner, Type& out, std::string_view skip_key) {                     \
    return ::xjson::detail::scan_fields(xjson_record_##Type(), scanner, &out, skip_key);                        \
  }                                                                                                             \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                \
    ::xjson::detail::write_record(xjson_record_##Type(), writer, &value);                                       \
  }                                                                                                             \
  void xjson_write_fields(::xjson::Writer& writer, const Type& value, std::string_view skip_key) {              \
    ::xjson::detail::write_fields(xjson_record_##Type(), writer, &value, skip_key);                             \
  }                                                                                                             \
  void xjson_debug_named(::xjson::DebugWriter& writer, const Type& value, std::string_view name) {              \
    ::xjson::detail::debug_record(xjson_record_##Type(), writer, &value, name);                                 \
  }                                                                                                             \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                           \
    ::xjson::detail::debug_record(xjson_record_##Type(), writer, &value, Name);                                 \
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

#define XJSON_UNION_(Type, Untagged)                                                                            \
  namespace {                                                                                                   \
  constexpr ::xjson::detail::UnionDesc xjson_union_##Type =                                                     \
      ::xjson::detail::union_desc<xjson_desc_##Type, Type, Untagged>();                                         \
  }                                                                                                             \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value) {                                           \
    ::xjson::detail::debug_union(xjson_union_##Type, writer, &value);                                           \
  }

#define XJSON_TAGGED(Type, Name, TagKey, ...)                                                                   \
  namespace {                                                                                                   \
  struct xjson_desc_##Type {                                                                                    \
    static constexpr std::string_view name = Name;                                                              \
    static constexpr std::string_view tag_key = TagKey;                                                         \
    static constexpr ::xjson::Alt alts[] = { __VA_ARGS__ };                                                     \
  };                                                                                                            \
  }                                                                                                             \
  XJSON_UNION_(Type, false)                                                                                     \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                    \
    return ::xjson::detail::read_tagged(xjson_union_##Type, value, &out, cx);                                   \
  }                                                                                                             \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                       \
    return ::xjson::detail::scan_tagged(xjson_union_##Type, scanner, &out);                                     \
  }                                                                                                             \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                \
    ::xjson::detail::write_tagged(xjson_union_##Type, writer, &value);                                          \
  }

#define XJSON_UNTAGGED(Type, Name, ...)                                                                         \
  namespace {                                                                                                   \
  struct xjson_desc_##Type {                                                                                    \
    static constexpr std::string_view name = Name;                                                              \
    static constexpr ::xjson::Alt alts[] = { __VA_ARGS__ };                                                     \
  };                                                                                                            \
  }                                                                                                             \
  XJSON_UNION_(Type, true)                                                                                      \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx) {                                    \
    return ::xjson::detail::read_untagged(xjson_union_##Type, value, &out, cx);                                 \
  }                                                                                                             \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) {                                                       \
    return ::xjson::detail::scan_untagged(xjson_union_##Type, scanner, &out);                                   \
  }                                                                                                             \
  void xjson_write(::xjson::Writer& writer, const Type& value) {                                                \
    ::xjson::detail::write_untagged(xjson_union_##Type, writer, &value);                                        \
  }
