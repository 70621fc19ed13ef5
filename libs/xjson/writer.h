#pragma once
// Writer: the compact streaming JSON writer. No blanks or line breaks;
// members in the order they are written; floats in their shortest
// round-trip form and null when not finite; strings with quote, backslash
// and control characters escaped (\n \r \t \b \f, else \u00XX) and every
// other character written as raw UTF-8.
//
//   std::string out;
//   xjson::Writer w(out);
//   w.begin_object();
//   w.key("n"); w.u64(1);
//   w.key("s"); w.string("a\"b");
//   w.end_object();   // out == R"({"n":1,"s":"a\"b"})"

#include <cstdint>
#include <string>
#include <string_view>

#include "xjson/value.h"

namespace xjson {

class Writer {
 public:
  explicit Writer(std::string& out) : m_out(out) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void null();
  void boolean(bool b);
  void u64(std::uint64_t n);
  void i64(std::int64_t n);
  void f64(double d);
  void f32(float f);
  void string(std::string_view s);
  // A JSON text written as it is (the caller vouches for it).
  void raw(std::string_view json);
  void value(const Value& v);

  void begin_object();
  void key(std::string_view k);
  void end_object();
  void begin_array();
  void end_array();

  std::string& out() { return m_out; }

 private:
  void before_value() {
    if (m_need_comma) m_out += ',';
    m_need_comma = true;
  }

  std::string& m_out;
  bool m_need_comma { false };
};

// Appends `s` as a quoted JSON string.
void write_escaped(std::string& out, std::string_view s);

// The compact JSON text of a value.
std::string to_string(const Value& v);

}  // namespace xjson
