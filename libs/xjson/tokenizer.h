#pragma once
// Tokenizer: the JSON reader's cursor over a text. It reads one token at a
// time (literals, strings, numbers, brackets) and checks each as the reader
// does, so that the tree reader (xjson::parse) and the record reader that
// fills records straight from the text (Codec<T>::scan) accept exactly the
// same texts and word their syntax errors alike.
//
//   xjson::Tokenizer t(text);
//   t.skip_blanks();
//   std::string s;
//   if (t.peek() == '"' && !t.string(s)) report(t.error_text());
//
// A failing call records the error (its message and the byte offset it
// names) and returns false; the caller passes the false up.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xjson {

namespace detail {
// The end of the run of bytes from `i` that a string holds as they are (no
// quote, backslash, control character or non-ASCII byte), eight at a time.
// NOTE: each test below flags no byte before the first one that matches, so
// the lowest flag is the exact place.
[[gnu::always_inline]] inline std::size_t plain_run_end(std::string_view text, std::size_t i) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  const char* p = text.data();
  const std::size_t n = text.size();
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t slash = w ^ (ones * '\\');
    const std::uint64_t special =
        (((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((w - ones * 0x20) & ~w) | w) & highs;
    if (special) return i + static_cast<std::size_t>(std::countr_zero(special) / 8);
  }
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
  }
  return i;
}
}  // namespace detail

// A number as read: an unsigned or a negative integer when it fits 64 bits
// and has no fraction or exponent, otherwise a float.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind { Kind::Unsigned };
  std::uint64_t u { 0 };
  std::int64_t i { 0 };
  double f { 0 };
};

class Tokenizer {
 public:
  static constexpr int kMaxDepth = 128;

  explicit Tokenizer(std::string_view text) : m_text(text) {}

  std::string_view text() const { return m_text; }
  std::size_t offset() const { return m_i; }
  // Back to an offset already read (to read a value a second time).
  void seek(std::size_t offset) { m_i = offset; }
  int depth() const { return m_depth; }
  void set_depth(int depth) { m_depth = depth; }

  bool at_end() const { return m_i >= m_text.size(); }
  // The next byte; 0 at the end.
  char peek() const { return m_i < m_text.size() ? m_text[m_i] : '\0'; }
  void advance() { ++m_i; }
  [[gnu::always_inline]] void skip_blanks() {
    while (m_i < m_text.size()) {
      const char c = m_text[m_i];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++m_i;
    }
  }

  // At its first letter: "null", "true" or "false".
  bool literal(std::string_view word);
  // At the opening quote: the decoded text is appended to `out`.
  bool string(std::string& out) {
    ++m_i;
    return string_rest(out);
  }
  // At the opening quote: `out` views the text itself when the string has no
  // escapes, else `scratch` holding the decoded text.
  [[gnu::always_inline]] bool string_view(std::string_view& out, std::string& scratch) {
    const std::size_t begin = ++m_i;
    const std::size_t end = detail::plain_run_end(m_text, begin);
    if (end < m_text.size() && m_text[end] == '"') {
      out = m_text.substr(begin, end - begin);
      m_i = end + 1;
      return true;
    }
    return string_view_slow(out, scratch, begin, end);
  }
  // At '-' or a digit.
  bool number(Number& out);
  // At '[' or '{': counts one level (failing past kMaxDepth) and consumes it.
  bool enter();
  void leave() { --m_depth; }
  // After an element or member: true with `more` set at ',' or the closing
  // bracket (consumed); fails at anything else, and at a trailing comma.
  [[gnu::always_inline]] bool next_item(char close, bool& more) {
    skip_blanks();
    const char c = peek();
    if (c == ',') {
      ++m_i;
      skip_blanks();
      if (peek() == close) return fail_peek("trailing comma");
      more = true;
      return true;
    }
    if (c == close) {
      ++m_i;
      more = false;
      return true;
    }
    if (at_end()) return fail_peek(close == ']' ? "EOF while parsing a list" : "EOF while parsing an object");
    return fail_peek(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
  }
  // Any value, checked as the tree reader checks it, without keeping it.
  bool skip_value();

  // Errors at the byte looked at (not yet consumed), after the bytes
  // consumed so far, or at a given offset.
  bool fail_peek(std::string_view message) { return fail_at(message, m_i + 1 < m_text.size() ? m_i + 1 : m_text.size()); }
  bool fail_here(std::string_view message) { return fail_at(message, m_i); }
  bool fail_at(std::string_view message, std::size_t offset) {
    m_error.assign(message);
    m_error_offset = offset;
    return false;
  }
  const std::string& error_message() const { return m_error; }
  std::size_t error_offset() const { return m_error_offset; }
  // "<message> at line L column C".
  std::string error_text() const;

 private:
  bool hex4(unsigned& out);
  bool string_view_slow(std::string_view& out, std::string& scratch, std::size_t begin, std::size_t end);
  // Decodes from m_i (inside the string, after a run without escapes was
  // copied) to the closing quote.
  bool string_rest(std::string& out);
  bool skip_string();
  bool skip_number();

  std::string_view m_text;
  std::size_t m_i { 0 };
  int m_depth { 0 };
  std::string m_error;
  std::size_t m_error_offset { 0 };
};

// The record reader's cursor (Codec<T>::scan): a tokenizer that also knows
// whether the values it reads stand inside a buffered value (tagged and
// untagged unions, flattened records), where the tree reader reads with
// Cx::Buffered, and keeps a scratch text for keys with escapes.
class Scanner : public Tokenizer {
 public:
  using Tokenizer::Tokenizer;

  bool buffered() const { return m_buffered; }
  void set_buffered(bool buffered) { m_buffered = buffered; }

  // At '{': consumes it (counting a level); `empty` when '}' follows, which
  // is then consumed too (and the level left).
  bool begin_object(bool& empty);
  // The next member's key and its ':' (blanks around them skipped); the key
  // is valid until the next key is read.
  [[gnu::always_inline]] bool member_key(std::string_view& key) {
    skip_blanks();
    if (peek() != '"') return fail_peek(at_end() ? "EOF while parsing an object" : "key must be a string");
    if (!string_view(key, m_scratch)) return false;
    skip_blanks();
    if (peek() != ':') return fail_peek(at_end() ? "EOF while parsing an object" : "expected `:`");
    advance();
    return true;
  }
  // Nothing but blanks left.
  bool finish() {
    skip_blanks();
    return at_end();
  }

 private:
  bool m_buffered { false };
  std::string m_scratch;
};

}  // namespace xjson
