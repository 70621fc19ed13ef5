/*
 * Words the errors of reading records and keeps the latest one in Cx until take_error() hands it
 * out. The specific helpers compose a message, choose an offset and end in fail_at(), which stores
 * the offset just while the Cx is positioned; child_failed() can add one later, as the false
 * travels up. All of them return false, so that a reader can record an error and give up in one
 * return statement. Line and column are worked out in take_error(), so errors that get cleared
 * cost no line counting.
 */
#include "xjson/read.h"

#include <fmt/format.h>

#include "xjson/number_text.h"
#include "xjson/parse.h"
#include "xstd/shared_string.h"

namespace xjson {

std::string unexpected_text(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Unsigned: return fmt::format("integer `{}`", v.as_u64());
    case Value::Kind::Signed: return fmt::format("integer `{}`", v.as_i64());
    // Written through json_number_text so that 3.0 keeps its fraction and cannot be mistaken for
    // the integer 3.
    case Value::Kind::Float: return fmt::format("floating point `{}`", json_number_text(v.as_f64()));
    case Value::Kind::String: return "string " + xstd::debug_quote(v.as_string());
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "value";
}

std::string expected_list(std::span<const std::string_view> names) {
  if (names.empty()) return "nothing";
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

bool Cx::fail(std::string message) {
  // Replaces any earlier error together with its offset.
  m_error = ReadError { std::move(message), std::nullopt };
  return false;
}

bool Cx::fail_at(std::string message, std::uint32_t offset) {
  m_error = ReadError { std::move(message), std::nullopt };
  // Inside a Buffered scope the offset is dropped; child_failed() may then give the error the end
  // of an enclosing value.
  if (m_positioned) m_error.offset = offset;
  return false;
}

bool Cx::invalid_type(const Value& found, std::string_view expected) {
  // A streaming reader reports a scalar after consuming it, a container
  // when it sees its opening bracket.
  std::uint32_t at = (found.is_array() || found.is_object()) ? found.begin_offset() : found.end_offset();
  return fail_at(fmt::format("invalid type: {}, expected {}", unexpected_text(found), expected), at);
}

// Placed as in invalid_type: for the string in `{"a": "x"}` that is offset 9, just after its
// closing quote, and so column 9.
bool Cx::invalid_value(const Value& found, std::string_view expected) {
  std::uint32_t at = (found.is_array() || found.is_object()) ? found.begin_offset() : found.end_offset();
  return fail_at(fmt::format("invalid value: {}, expected {}", unexpected_text(found), expected), at);
}

bool Cx::missing_field(std::string_view name, const Value& object) {
  // That a field is absent is known once the object has closed, hence the offset behind its
  // closing brace.
  return fail_at(fmt::format("missing field `{}`", name), object.end_offset());
}

bool Cx::duplicate_field(std::string_view name, const Member& member) {
  return fail_at(fmt::format("duplicate field `{}`", name), member.key_end);
}

bool Cx::unknown_variant(const Value& found, std::span<const std::string_view> expected) {
  std::string text = found.is_string() ? found.as_string() : std::string();
  if (expected.empty()) return fail_at(fmt::format("unknown variant `{}`, there are no variants", text), found.end_offset());
  return fail_at(fmt::format("unknown variant `{}`, expected {}", text, expected_list(expected)), found.end_offset());
}

bool Cx::unknown_field(const Member& member, std::span<const std::string_view> expected) {
  if (expected.empty()) return fail_at(fmt::format("unknown field `{}`, there are no fields", member.key), member.key_end);
  return fail_at(fmt::format("unknown field `{}`, expected {}", member.key, expected_list(expected)), member.key_end);
}

bool Cx::invalid_length(std::size_t found, std::string_view expected, const Value& at) {
  return fail_at(fmt::format("invalid length {}, expected {}", found, expected), at.end_offset());
}

bool Cx::child_failed(const Value& child) {
  // An offset already set came from deeper inside and is more exact, so it stays.
  if (m_positioned && !m_error.offset) m_error.offset = child.end_offset();
  return false;
}

xstd::Error Cx::take_error() const {
  if (!m_error.offset) return xstd::error(m_error.message);
  // Reads the source text again, so the text behind m_source must still be alive when the error is
  // taken.
  Position p = position_of(m_source, *m_error.offset);
  return xstd::error(fmt::format("{} at line {} column {}", m_error.message, p.line, p.column));
}

}  // namespace xjson
