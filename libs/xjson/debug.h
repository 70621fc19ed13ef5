#pragma once
// The diagnostic text form of values, for log lines only:
//   Usage { input_tokens: 3, cached: None, tags: ["a"] }
// Records write their type name and their fields under their in-memory
// names; a variant of a record family writes its variant name; optional
// values write None or Some(..); texts are quoted with \" \\ \t \r \n \0
// and \u{..} for other control, non-printable and combining characters.

#include <cstdint>
#include <string>
#include <string_view>

#include "xjson/value.h"

namespace xjson {

class DebugWriter {
 public:
  explicit DebugWriter(std::string& out) : m_out(out) {}
  DebugWriter(const DebugWriter&) = delete;
  DebugWriter& operator=(const DebugWriter&) = delete;

  void raw(std::string_view s) { m_out += s; }
  void text(std::string_view s);
  void u64(std::uint64_t n);
  void i64(std::int64_t n);
  void f64(double d);
  void f32(float f);
  void boolean(bool b) { m_out += b ? "true" : "false"; }
  // A JSON value in its own diagnostic form: Null, Bool(true), Number(5),
  // String("x"), Array [..], Object {"k": ..}.
  void value(const Value& v);

  std::string& out() { return m_out; }

 private:
  std::string& m_out;
};

// The quoted diagnostic form of a text.
std::string debug_quoted(std::string_view s);

}  // namespace xjson
