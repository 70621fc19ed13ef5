#include "xjson/debug.h"

#include <charconv>

#include "xjson/number_text.h"

namespace xjson {

namespace {

// Decodes one UTF-8 sequence at s[i] (input is valid UTF-8 as a rule; a bad
// byte is taken as itself).
char32_t decode(std::string_view s, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + n > s.size()) n = 1;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  i += n;
  return cp;
}

// Combining marks: escaped in log lines, so that a mark never joins the
// quote or the character before it; request lines show them as they are.
bool combining(char32_t cp) {
  return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x483 && cp <= 0x489) || (cp >= 0x591 && cp <= 0x5BD) ||
         (cp >= 0x610 && cp <= 0x61A) || (cp >= 0x64B && cp <= 0x65F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Control, format and other non-printable characters: always escaped.
bool non_printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD) return true;
  if (cp >= 0x200B && cp <= 0x200F) return true;
  if (cp >= 0x2028 && cp <= 0x202E) return true;
  if (cp >= 0x2060 && cp <= 0x2064) return true;
  if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return true;
  if (cp >= 0xE0000 && cp <= 0xE0FFF) return true;
  return false;
}

}  // namespace

std::string debug_quoted(std::string_view s, Marks marks) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t cp = decode(s, i);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (non_printable(cp) || (marks == Marks::Escaped && combining(cp))) {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(cp), 16);
      out += "\\u{";
      out.append(buf, r.ptr);
      out += '}';
    } else {
      out.append(s.data() + start, i - start);
    }
  }
  out += '"';
  return out;
}

void DebugWriter::text(std::string_view s) {
  m_out += debug_quoted(s, m_detail == Detail::Whole ? Marks::Unchanged : Marks::Escaped);
}

void DebugWriter::u64(std::uint64_t n) {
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
    newline(m_frames.size());
  }
  ++frame.count;
}

void DebugWriter::close(std::string_view closer) {
  if (m_frames.empty()) return;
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
