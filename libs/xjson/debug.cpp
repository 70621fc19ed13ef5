/*
 * Appends the diagnostic text to the caller's string, while a stack of open containers decides
 * where separators, braces and indentation go. The begin calls push a frame; field(), item() and
 * entry() go through next(), which reads the top frame to choose what comes before the new part;
 * the end calls pop the frame again. value() drives the same calls for a JSON tree, so a tree
 * nested in a record is laid out like the record itself. Begin and end calls must pair up, since a
 * frame left open makes later text separate and indent as part of it.
 */
#include "xjson/debug.h"

#include <charconv>

#include "xjson/number_text.h"
#include "xstd/shared_string.h"

namespace xjson {

void DebugWriter::text(std::string_view s) {
  m_out += xstd::debug_quote(s, m_detail == Detail::Whole ? xstd::QuoteMarks::Unchanged : xstd::QuoteMarks::Escaped);
}

void DebugWriter::u64(std::uint64_t n) {
  // A 64-bit integer takes at most 20 characters, sign included, so to_chars cannot run out of
  // room and its error code needs no look.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
}

void DebugWriter::i64(std::int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  m_out.append(buf, r.ptr);
}

void DebugWriter::f64(double d) { m_out += debug_number_text(d); }
void DebugWriter::f32(float f) { m_out += debug_number_text(f); }

void DebugWriter::value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: raw("Null"); break;
    case Value::Kind::Bool: raw(v.as_bool() ? "Bool(true)" : "Bool(false)"); break;
    case Value::Kind::Unsigned: raw("Number("); u64(v.as_u64()); raw(")"); break;
    case Value::Kind::Signed: raw("Number("); i64(v.as_i64()); raw(")"); break;
    case Value::Kind::Float: raw("Number("); f64(v.as_f64()); raw(")"); break;
    case Value::Kind::String: raw("String("); text(v.as_string()); raw(")"); break;
    case Value::Kind::Array:
      raw("Array ");
      begin_list();
      for (const Value& element : v.as_array()) {
        item();
        value(element);
      }
      end_list();
      break;
    case Value::Kind::Object:
      raw("Object ");
      begin_map();
      for (const Member& m : v.as_object()) {
        entry(m.key);
        value(m.value);
      }
      end_map();
      break;
  }
}

void DebugWriter::begin_record(std::string_view name) {
  raw(name);
  // The brace is left to next() on the first field, so that end_record() can still finish a record
  // without fields as a bare name.
  m_frames.push_back(Frame { Kind::Record });
}

void DebugWriter::field(std::string_view name) {
  next();
  raw(name);
  raw(": ");
}

void DebugWriter::end_record() {
  if (m_frames.empty()) return;
  if (m_frames.back().count == 0) {
    m_frames.pop_back();  // no fields: the name alone
    return;
  }
  close(m_layout == Layout::OneLine ? " }" : "}");
}

void DebugWriter::begin_tuple(std::string_view name) {
  raw(name);
  open(Kind::Tuple, "(");
}
void DebugWriter::item() { next(); }
void DebugWriter::end_tuple() { close(")"); }

void DebugWriter::begin_list() { open(Kind::List, "["); }
void DebugWriter::end_list() { close("]"); }

void DebugWriter::begin_map() { open(Kind::Map, "{"); }
void DebugWriter::entry(std::string_view key) {
  next();
  text(key);
  raw(": ");
}
void DebugWriter::end_map() { close("}"); }

void DebugWriter::open(Kind kind, std::string_view opener) {
  raw(opener);
  m_frames.push_back(Frame { kind });
}

// Before each field, element or entry: the record's brace on the first one,
// then the separator of the layout.
void DebugWriter::next() {
  if (m_frames.empty()) return;  // a bare value needs no separator
  Frame& frame = m_frames.back();
  bool one_line = m_layout == Layout::OneLine;
  if (frame.kind == Kind::Record && frame.count == 0) raw(one_line ? " { " : " {");
  if (one_line) {
    if (frame.count > 0) raw(", ");
  } else {
    if (frame.count > 0) raw(",");
    // The frame being filled is already on the stack, so its parts stand one level deeper than its
    // closer: a field of the outermost record gets 4 blanks, an element of a list in that record
    // 8.
    newline(m_frames.size());
  }
  ++frame.count;
}

void DebugWriter::close(std::string_view closer) {
  if (m_frames.empty()) return;
  // An empty container skips this and stays together as `[]` or `{}`. The frame is still on the
  // stack here, hence the minus one for the closer's depth.
  if (m_layout == Layout::MultiLine && m_frames.back().count > 0) {
    raw(",");
    newline(m_frames.size() - 1);
  }
  m_frames.pop_back();
  raw(closer);
}

void DebugWriter::newline(std::size_t depth) {
  m_out += '\n';
  m_out.append(depth * 4, ' ');
}

}  // namespace xjson
