#pragma once
// Cx: the state of one read of a record from a Value. It carries the first
// error and, when the Value was read straight from a JSON text, that text,
// so that the error can name the line and column where it was found.
//
// Reading functions return false after recording an error with one of the
// fail helpers; the caller passes the false up. Nothing is half-kept: the
// public entry points return either the whole value or the error.
//
// Errors are worded as the system reports them everywhere:
//   missing field `x`
//   duplicate field `x`
//   unknown variant `x`, expected one of `a`, `b`, `c`
//   invalid type: string "x", expected u32
//   invalid value: integer `-1`, expected u32
//   data did not match any variant of untagged enum Content

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "xjson/value.h"
#include "xstd/error.h"

namespace xjson {

struct ReadError {
  std::string message;
  // Byte offset in the source text; none for errors found in buffered values.
  std::optional<std::uint32_t> offset;
};

class Cx {
 public:
  // Reading a value built in code or buffered: errors carry no position.
  Cx() = default;
  // Reading the values of a document parsed from `source`.
  explicit Cx(std::string_view source) : m_source(source), m_positioned(true) {}

  bool positioned() const { return m_positioned; }

  bool fail(std::string message);
  bool fail_at(std::string message, std::uint32_t offset);

  bool invalid_type(const Value& found, std::string_view expected);
  bool invalid_value(const Value& found, std::string_view expected);
  bool missing_field(std::string_view name, const Value& object);
  bool duplicate_field(std::string_view name, const Member& member);
  bool unknown_variant(const Value& found, std::span<const std::string_view> expected);
  bool unknown_field(const Member& member, std::span<const std::string_view> expected);
  // "invalid length 4, expected struct Usage with 5 elements"; `at` is the
  // array that was too short or too long.
  bool invalid_length(std::size_t found, std::string_view expected, const Value& at);

  // After reading `child` failed: an error without position takes the end
  // of the child, as a streaming reader would report it after consuming it.
  bool child_failed(const Value& child);

  // Reads inside a buffered value (tagged and untagged records): errors
  // found inside carry no position of their own.
  class Buffered {
   public:
    explicit Buffered(Cx& cx) : m_cx(cx), m_saved(cx.m_positioned) { cx.m_positioned = false; }
    ~Buffered() { m_cx.m_positioned = m_saved; }
    Buffered(const Buffered&) = delete;
    Buffered& operator=(const Buffered&) = delete;

   private:
    Cx& m_cx;
    bool m_saved;
  };

  const ReadError& error() const { return m_error; }
  void clear_error() { m_error = {}; }
  // The error as the system reports it, with " at line L column C" when it
  // has a position.
  xstd::Error take_error() const;

 private:
  std::string_view m_source;
  bool m_positioned { false };
  ReadError m_error;
};

// What the error texts say was found: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string unexpected_text(const Value& v);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_list(std::span<const std::string_view> names);

}  // namespace xjson
