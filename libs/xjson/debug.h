#pragma once
// The diagnostic text form of values, for log lines only:
//   Usage { input_tokens: 3, cached: None, tags: ["a"] }
// Records write their type name and their fields under their in-memory
// names; a variant of a record family writes its variant name; optional
// values write None or Some(..); texts are quoted with \" \\ \t \r \n \0
// and \u{..} for other control, non-printable and (but in the whole form)
// combining characters; floats, JSON numbers too, as 1.0, 1e-5 and 1e16.
//
// The same calls also write the multi-line form, where every field, element
// and entry stands on a line of its own, four blanks deeper than its
// container and followed by a comma:
//   Usage {
//       input_tokens: 3,
//       tags: [
//           "a",
//       ],
//   }
//
// Printers describe structure, never separators:
//   d.begin_record("Usage");
//   d.field("input_tokens"); d.u64(3);
//   d.end_record();
//   d.wrapped("Some", [&] { d.text("x"); });   // Some("x")

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xjson/value.h"

namespace xjson {

class DebugWriter {
 public:
  enum class Layout : std::uint8_t { OneLine, MultiLine };
  // Cut shortens the members described as bulky (debug_cut); Whole prints
  // them as they are, for request lines that must show every byte sent,
  // and leaves combining marks in texts unescaped.
  enum class Detail : std::uint8_t { Cut, Whole };

  explicit DebugWriter(std::string& out, Layout layout = Layout::OneLine, Detail detail = Detail::Cut)
      : m_out(out), m_layout(layout), m_detail(detail) {}
  DebugWriter(const DebugWriter&) = delete;
  DebugWriter& operator=(const DebugWriter&) = delete;

  Layout layout() const { return m_layout; }
  Detail detail() const { return m_detail; }

  // Text written as it is: names and fixed words (None, NaN, Local).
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

  // Name { a: .., b: .. }; a record without fields writes its name alone.
  void begin_record(std::string_view name);
  void field(std::string_view name);
  void end_record();

  // Name(..): a variant that wraps one value, Some(..).
  void begin_tuple(std::string_view name);
  void item();  // before each value of a tuple or a list
  void end_tuple();
  template <class F>
  void wrapped(std::string_view name, F&& inner) {
    begin_tuple(name);
    item();
    inner();
    end_tuple();
  }

  // [a, b]
  void begin_list();
  void end_list();

  // {"k": v}; entry() writes the quoted key and ": ".
  void begin_map();
  void entry(std::string_view key);
  void end_map();

  std::string& out() { return m_out; }

 private:
  enum class Kind : std::uint8_t { Record, Tuple, List, Map };
  struct Frame {
    Kind kind;
    std::size_t count { 0 };
  };

  void open(Kind kind, std::string_view opener);
  void next();
  void close(std::string_view closer);
  void newline(std::size_t depth);

  std::string& m_out;
  Layout m_layout;
  Detail m_detail;
  std::vector<Frame> m_frames;
};

}  // namespace xjson
