#pragma once
// Codec<T>: how one kind of value reads from an xjson::Value, writes to the
// compact writer and prints in the diagnostic form. Built-in kinds (bool,
// integers, floats, texts, JSON values, optional, vector, map) are here;
// records, enumerations and tagged unions get theirs from their description
// (xjson/record.h) through the hooks that XJSON_DECLARE_* declares beside
// the type:
//
//   // usage.h
//   struct Usage { std::uint32_t input_tokens { 0 }; std::optional<std::string> note; };
//   XJSON_DECLARE_RECORD(Usage);
//
//   auto usage = TRY(xjson::from_str<Usage>(R"({"input_tokens":3})"));
//   std::string text = xjson::to_json(usage);   // {"input_tokens":3,"note":null}
//   std::string shown = xjson::to_debug(usage); // Usage { input_tokens: 3, note: None }

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "xjson/debug.h"
#include "xjson/parse.h"
#include "xjson/read.h"
#include "xjson/tokenizer.h"
#include "xjson/value.h"
#include "xjson/writer.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

// Hooks of a described type, declared in the type's own namespace so that
// argument-dependent lookup finds them.
#define XJSON_DECLARE(Type)                                               \
  bool xjson_read(const ::xjson::Value& value, Type& out, ::xjson::Cx& cx); \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out);                  \
  void xjson_write(::xjson::Writer& writer, const Type& value);           \
  void xjson_debug(::xjson::DebugWriter& writer, const Type& value)

#define XJSON_DECLARE_RECORD(Type)                                                                             \
  XJSON_DECLARE(Type);                                                                                         \
  bool xjson_read_fields(const ::xjson::Value& object, Type& out, ::xjson::Cx& cx, std::string_view skip_key); \
  bool xjson_read_elements(const ::xjson::Value& array, std::size_t first, Type& out, ::xjson::Cx& cx,         \
                           std::string_view expecting);                                                        \
  bool xjson_scan_fields(::xjson::Scanner& scanner, Type& out, std::string_view skip_key);                    \
  void xjson_write_fields(::xjson::Writer& writer, const Type& value, std::string_view skip_key);              \
  void xjson_debug_named(::xjson::DebugWriter& writer, const Type& value, std::string_view name)

// The straight-from-text reader of a type whose xjson_read is written by
// hand: the value is read as a tree, then by that xjson_read.
#define XJSON_SCAN_THROUGH_TREE(Type) \
  bool xjson_scan(::xjson::Scanner& scanner, Type& out) { return ::xjson::detail::scan_through_tree(scanner, out); }

#define XJSON_DECLARE_ENUM(Type) \
  XJSON_DECLARE(Type);           \
  std::string_view xjson_wire_name(Type value)

namespace xjson {

// Every Codec reads a value two ways: `read` from a Value tree, with the
// system's error texts; `scan` straight from the text through a Scanner,
// without a tree and without error texts. A scan succeeds only where the
// tree reader would, and then with the same value; where it fails (or
// declines a rare form, such as a record in its array form) the caller reads
// the text again as a tree, which gives the value or words the error. A
// Codec without `scan` (one written elsewhere by hand) is read through the
// tree for its own value only.
namespace detail {
template <class T>
bool scan_through_tree(Scanner& s, T& out);
}  // namespace detail

template <class T>
struct Codec {
  using primary = void;
  static bool read(const Value& v, T& out, Cx& cx) { return xjson_read(v, out, cx); }
  // Hooks declared by hand, without XJSON_DECLARE, have no scan of their own.
  static bool scan(Scanner& s, T& out) {
    if constexpr (requires { xjson_scan(s, out); })
      return xjson_scan(s, out);
    else
      return detail::scan_through_tree(s, out);
  }
  static void write(Writer& w, const T& v) { xjson_write(w, v); }
  static void debug(DebugWriter& d, const T& v) { xjson_debug(d, v); }
};

template <class T>
bool read(const Value& v, T& out, Cx& cx) {
  return Codec<T>::read(v, out, cx);
}

namespace detail {
// One value read as a tree at the scanner's place, then by its Codec's read
// (positioned as the tree reader would be there).
template <class T, class Read>
bool scan_read_tree(Scanner& s, T& out, Read&& read_tree) {
  Value v;
  if (!read_value(s, v, true)) return false;
  Cx cx(s.text());
  if (!s.buffered()) return read_tree(v, out, cx);
  Cx::Buffered buffered(cx);
  return read_tree(v, out, cx);
}
}  // namespace detail

template <class T>
bool scan(Scanner& s, T& out) {
  if constexpr (requires { Codec<T>::scan(s, out); })
    return Codec<T>::scan(s, out);
  else
    return detail::scan_through_tree(s, out);
}

namespace detail {
template <class T>
bool scan_through_tree(Scanner& s, T& out) {
  return scan_read_tree(s, out, [](const Value& v, T& o, Cx& cx) { return Codec<T>::read(v, o, cx); });
}
}  // namespace detail
template <class T>
void write(Writer& w, const T& v) {
  Codec<T>::write(w, v);
}
template <class T>
void debug(DebugWriter& d, const T& v) {
  Codec<T>::debug(d, v);
}

// The wire string of an enumeration value.
template <class E>
  requires std::is_enum_v<E>
std::string_view wire_name(E value) {
  return xjson_wire_name(value);
}

template <>
struct Codec<bool> {
  static bool read(const Value& v, bool& out, Cx& cx) {
    if (!v.is_bool()) return cx.invalid_type(v, "a boolean");
    out = v.as_bool();
    return true;
  }
  static bool scan(Scanner& s, bool& out) {
    s.skip_blanks();
    if (s.peek() == 't') {
      out = true;
      return s.literal("true");
    }
    if (s.peek() == 'f') {
      out = false;
      return s.literal("false");
    }
    return false;
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
  static void debug(DebugWriter& d, bool v) { d.boolean(v); }
};

namespace detail {
// A number at the scanner's place (blanks before it skipped); false for
// anything else.
inline bool scan_number(Scanner& s, Number& out) {
  s.skip_blanks();
  const char c = s.peek();
  if (c != '-' && (c < '0' || c > '9')) return false;
  return s.number(out);
}

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_signed_v<I>) {
    switch (sizeof(I)) {
      case 1: return "i8";
      case 2: return "i16";
      case 4: return "i32";
      default: return "i64";
    }
  } else {
    switch (sizeof(I)) {
      case 1: return "u8";
      case 2: return "u16";
      case 4: return "u32";
      default: return "u64";
    }
  }
}
}  // namespace detail

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> {
  static bool read(const Value& v, I& out, Cx& cx) {
    constexpr std::string_view name = detail::integer_name<I>();
    if (v.kind() == Value::Kind::Unsigned) {
      std::uint64_t n = v.as_u64();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return cx.invalid_value(v, name);
      out = static_cast<I>(n);
      return true;
    }
    if (v.kind() == Value::Kind::Signed) {
      std::int64_t n = v.as_i64();
      if constexpr (std::is_unsigned_v<I>) {
        return cx.invalid_value(v, name);
      } else {
        if (n < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return cx.invalid_value(v, name);
        out = static_cast<I>(n);
        return true;
      }
    }
    return cx.invalid_type(v, name);
  }
  static bool scan(Scanner& s, I& out) {
    Number n;
    if (!detail::scan_number(s, n)) return false;
    if (n.kind == Number::Kind::Unsigned) {
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(n.u);
      return true;
    }
    if constexpr (std::is_signed_v<I>) {
      if (n.kind == Number::Kind::Signed && n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
        out = static_cast<I>(n.i);
        return true;
      }
    }
    return false;
  }
  static void write(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>)
      w.i64(v);
    else
      w.u64(v);
  }
  static void debug(DebugWriter& d, I v) {
    if constexpr (std::is_signed_v<I>)
      d.i64(v);
    else
      d.u64(v);
  }
};

// Any JSON number as the nearest 32-bit float: integers straight to float
// (through a double they could round twice), and a value beyond the float
// range an infinity of its sign rather than an undefined conversion. False
// with the invalid-type error expecting "f32" for anything else.
bool read_f32(const Value& v, float& out, Cx& cx);
// The same nearest float of a number read by the scanner.
float number_f32(const Number& n);

template <class F>
  requires std::is_floating_point_v<F>
struct Codec<F> {
  static bool read(const Value& v, F& out, Cx& cx) {
    if constexpr (sizeof(F) == 4) {
      return read_f32(v, out, cx);
    } else {
      if (!v.is_number()) return cx.invalid_type(v, "f64");
      out = static_cast<F>(v.as_f64());
      return true;
    }
  }
  static bool scan(Scanner& s, F& out) {
    Number n;
    if (!detail::scan_number(s, n)) return false;
    if constexpr (sizeof(F) == 4) {
      out = number_f32(n);
    } else {
      switch (n.kind) {
        case Number::Kind::Unsigned: out = static_cast<F>(static_cast<double>(n.u)); break;
        case Number::Kind::Signed: out = static_cast<F>(static_cast<double>(n.i)); break;
        case Number::Kind::Float: out = static_cast<F>(n.f); break;
      }
    }
    return true;
  }
  static void write(Writer& w, F v) {
    if constexpr (sizeof(F) == 4)
      w.f32(v);
    else
      w.f64(static_cast<double>(v));
  }
  static void debug(DebugWriter& d, F v) {
    if constexpr (sizeof(F) == 4)
      d.f32(v);
    else
      d.f64(static_cast<double>(v));
  }
};

template <>
struct Codec<std::string> {
  static bool read(const Value& v, std::string& out, Cx& cx) {
    if (!v.is_string()) return cx.invalid_type(v, "a string");
    out = v.as_string();
    return true;
  }
  static bool scan(Scanner& s, std::string& out) {
    s.skip_blanks();
    if (s.peek() != '"') return false;
    out.clear();
    return s.string(out);
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
  static void debug(DebugWriter& d, const std::string& v) { d.text(v); }
};

template <>
struct Codec<xstd::SharedString> {
  static bool read(const Value& v, xstd::SharedString& out, Cx& cx) {
    if (!v.is_string()) return cx.invalid_type(v, "a string");
    out = xstd::SharedString(v.as_string());
    return true;
  }
  static bool scan(Scanner& s, xstd::SharedString& out) {
    s.skip_blanks();
    if (s.peek() != '"') return false;
    std::string text;
    if (!s.string(text)) return false;
    out = xstd::SharedString(std::move(text));
    return true;
  }
  static void write(Writer& w, const xstd::SharedString& v) { w.string(v.view()); }
  static void debug(DebugWriter& d, const xstd::SharedString& v) { d.text(v.view()); }
};

// Any JSON, kept as it is; a key given twice in an object keeps its first
// place and its later value.
template <>
struct Codec<Value> {
  static bool read(const Value& v, Value& out, Cx& cx);
  static bool scan(Scanner& s, Value& out) { return detail::scan_read_tree(s, out, read); }
  static void write(Writer& w, const Value& v) { w.value(v); }
  static void debug(DebugWriter& d, const Value& v) { d.value(v); }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool read(const Value& v, std::optional<T>& out, Cx& cx) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (!Codec<T>::read(v, out.emplace(), cx)) {
      out.reset();
      return false;
    }
    return true;
  }
  static bool scan(Scanner& s, std::optional<T>& out) {
    s.skip_blanks();
    if (s.peek() == 'n') {
      out.reset();
      return s.literal("null");
    }
    return xjson::scan(s, out.emplace());
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v)
      Codec<T>::write(w, *v);
    else
      w.null();
  }
  static void debug(DebugWriter& d, const std::optional<T>& v) {
    if (!v) {
      d.raw("None");
      return;
    }
    d.wrapped("Some", [&] { Codec<T>::debug(d, *v); });
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool read(const Value& v, std::vector<T>& out, Cx& cx) {
    if (!v.is_array()) return cx.invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const Value& item : v.as_array()) {
      if (!Codec<T>::read(item, out.emplace_back(), cx)) return cx.child_failed(item);
    }
    return true;
  }
  static bool scan(Scanner& s, std::vector<T>& out) {
    s.skip_blanks();
    if (s.peek() != '[' || !s.enter()) return false;
    out.clear();
    s.skip_blanks();
    if (s.peek() == ']') {
      s.advance();
      s.leave();
      return true;
    }
    for (bool more = true; more;) {
      if (!xjson::scan(s, out.emplace_back()) || !s.next_item(']', more)) return false;
    }
    s.leave();
    return true;
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const T& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
  static void debug(DebugWriter& d, const std::vector<T>& v) {
    d.begin_list();
    for (const T& item : v) {
      d.item();
      Codec<T>::debug(d, item);
    }
    d.end_list();
  }
};

// A text-keyed map; a key given twice takes the later value.
template <class T>
struct Codec<std::map<std::string, T>> {
  static bool read(const Value& v, std::map<std::string, T>& out, Cx& cx) {
    if (!v.is_object()) return cx.invalid_type(v, "a map");
    out.clear();
    for (const Member& m : v.as_object()) {
      T item {};
      if (!Codec<T>::read(m.value, item, cx)) return cx.child_failed(m.value);
      out.insert_or_assign(m.key, std::move(item));
    }
    return true;
  }
  static bool scan(Scanner& s, std::map<std::string, T>& out) {
    s.skip_blanks();
    bool empty = false;
    if (s.peek() != '{' || !s.begin_object(empty)) return false;
    out.clear();
    for (bool more = !empty; more;) {
      std::string_view key;
      if (!s.member_key(key)) return false;
      std::string name(key);
      T item {};
      if (!xjson::scan(s, item) || !s.next_item('}', more)) return false;
      out.insert_or_assign(std::move(name), std::move(item));
    }
    if (!empty) s.leave();
    return true;
  }
  static void write(Writer& w, const std::map<std::string, T>& v) {
    w.begin_object();
    for (const auto& [k, item] : v) {
      w.key(k);
      Codec<T>::write(w, item);
    }
    w.end_object();
  }
  static void debug(DebugWriter& d, const std::map<std::string, T>& v) {
    d.begin_map();
    for (const auto& [k, item] : v) {
      d.entry(k);
      Codec<T>::debug(d, item);
    }
    d.end_map();
  }
};

// Reads a whole JSON text (nothing but blanks after the value) as a T;
// errors name the line and column where they were found.
template <class T>
xstd::Result<T> from_str(std::string_view text) {
  {
    Scanner s(text);
    T out {};
    if (xjson::scan(s, out) && s.finish()) return out;
  }
  // Read again as a tree: it words the error (or reads a form the scan declines).
  ParseOptions options;
  options.keep_duplicate_keys = true;
  Value doc = TRY(parse(text, options));
  Cx cx(text);
  T out {};
  if (!Codec<T>::read(doc, out, cx)) return cx.take_error();
  return out;
}

// Reads the T at the front of `text` (blanks before it skipped) and sets
// `consumed` to the bytes it took; blanks after it are left.
template <class T>
xstd::Result<T> from_str_prefix(std::string_view text, std::size_t& consumed) {
  {
    Scanner s(text);
    T out {};
    if (xjson::scan(s, out)) {
      consumed = s.offset();
      return out;
    }
  }
  ParseOptions options;
  options.keep_duplicate_keys = true;
  options.consumed = &consumed;
  Value doc = TRY(parse(text, options));
  Cx cx(text);
  T out {};
  if (!Codec<T>::read(doc, out, cx)) return cx.take_error();
  return out;
}

// Reads a T from a value in memory (errors carry no position).
template <class T>
xstd::Result<T> from_value(const Value& v) {
  Cx cx;
  T out {};
  if (!Codec<T>::read(v, out, cx)) return cx.take_error();
  return out;
}

// The compact JSON text of a value.
template <class T>
std::string to_json(const T& v) {
  std::string out;
  Writer w(out);
  Codec<T>::write(w, v);
  return out;
}

// The JSON value of a T, as it would be written.
template <class T>
Value to_value(const T& v) {
  return parse(to_json(v)).value();
}

// The one-line diagnostic form.
template <class T>
std::string to_debug(const T& v) {
  std::string out;
  DebugWriter d(out);
  Codec<T>::debug(d, v);
  return out;
}

// The one-line diagnostic form with bulky members whole (secrets stay masked).
template <class T>
std::string to_debug_whole(const T& v) {
  std::string out;
  DebugWriter d(out, DebugWriter::Layout::OneLine, DebugWriter::Detail::Whole);
  Codec<T>::debug(d, v);
  return out;
}

// The multi-line diagnostic form (one field, element or entry a line).
template <class T>
std::string to_debug_multiline(const T& v) {
  std::string out;
  DebugWriter d(out, DebugWriter::Layout::MultiLine);
  Codec<T>::debug(d, v);
  return out;
}

}  // namespace xjson
