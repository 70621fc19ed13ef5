/*
 * Appends JSON text to the caller's string, with a single flag, m_need_comma, deciding where
 * separators go. Scalars and opening brackets go through before_value, which writes a due comma;
 * opening a container or writing a key clears the flag, and closing one sets it. Nesting is not
 * checked, so the caller must pair begins with ends and write a key before each member's value.
 * Whole Value trees are written by recursion through the same methods.
 */
#include "xjson/writer.h"

#include <charconv>
#include <cmath>

#include "xjson/number_text.h"

namespace xjson {

void write_escaped(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // First byte not yet copied. For a"b, the quote at 1 flushes "a" and moves run to 2; the tail
  // append after the loop adds "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the 0x20 test, and
    // so be escaped as control characters.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void Writer::null() {
  before_value();
  m_out += "null";
}

void Writer::boolean(bool b) {
  before_value();
  m_out += b ? "true" : "false";
}

void Writer::u64(std::uint64_t n) {
  before_value();
  // The longest 64-bit values, signed or unsigned, take 20 characters, so the conversion cannot
  // run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
}

void Writer::i64(std::int64_t n) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
}

void Writer::f64(double d) {
  before_value();
  m_out += std::isfinite(d) ? json_number_text(d) : "null";
}

void Writer::f32(float f) {
  before_value();
  m_out += std::isfinite(f) ? json_number_text(f) : "null";
}

void Writer::string(std::string_view s) {
  before_value();
  write_escaped(m_out, s);
}

void Writer::raw(std::string_view json) {
  before_value();
  m_out += json;
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: null(); break;
    case Value::Kind::Bool: boolean(v.as_bool()); break;
    case Value::Kind::Unsigned: u64(v.as_u64()); break;
    case Value::Kind::Signed: i64(v.as_i64()); break;
    case Value::Kind::Float: f64(v.as_f64()); break;
    case Value::Kind::String: string(v.as_string()); break;
    case Value::Kind::Array:
      begin_array();
      for (const Value& item : v.as_array()) value(item);
      end_array();
      break;
    case Value::Kind::Object:
      begin_object();
      for (const Member& m : v.as_object()) {
        key(m.key);
        value(m.value);
      }
      end_object();
      break;
  }
}

void Writer::begin_object() {
  before_value();
  m_out += '{';
  m_need_comma = false;
}

void Writer::key(std::string_view k) {
  if (m_need_comma) m_out += ',';
  write_escaped(m_out, k);
  m_out += ':';
  // The value after the colon must not get a comma. Its own before_value sets the flag again, so
  // the next key writes one.
  m_need_comma = false;
}

void Writer::end_object() {
  m_out += '}';
  m_need_comma = true;
}

void Writer::begin_array() {
  before_value();
  m_out += '[';
  m_need_comma = false;
}

void Writer::end_array() {
  m_out += ']';
  // The closed array is itself an item of its parent. Without this, an empty array would leave the
  // flag cleared and [[],1] would lose its comma.
  m_need_comma = true;
}

std::string to_string(const Value& v) {
  std::string out;
  Writer w(out);
  w.value(v);
  return out;
}

}  // namespace xjson
