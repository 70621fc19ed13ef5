/*
 * Walks JSON text with a single cursor, m_i, decoding strings and numbers or stepping over whole
 * values. Reading and skipping share the string decoder and the number parser, so a skipped value
 * is held to the same rules as one that is kept. A routine that succeeds leaves the cursor just
 * past what it consumed; one that fails returns false, and callers pass that straight up. Nesting
 * is counted by enter and leave, which have to be paired on every successful path.
 */
#include "xjson/tokenizer.h"

#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "xjson/parse.h"
#include "xstd/string_utf.h"

namespace xjson {

namespace {

// Accepts both letter cases; -1 marks a non-digit, so the sign must be tested before the result is
// used.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  char32_t c = 0;
  const std::size_t length = xstd::string_utf::decode_char(text, i, c);
  return xstd::string_utf::is_ill_formed(c, length) ? 0 : length;
}

// Where decoded string bytes go: a text, or nowhere (a string skipped).
struct Discard {
  // Offers the same two calls as std::string, so the decoder template compiles unchanged for
  // either sink.
  void append(const char*, std::size_t) {}
  void push_back(char) {}
};
void append_code_point(std::string& s, unsigned cp) { xstd::string_utf::append_char(s, cp); }
void append_code_point(Discard&, unsigned) {}

}  // namespace

// Parsing records just a byte offset; line and column are worked out here, when the message is
// wanted.
std::string Tokenizer::error_text() const {
  Position p = position_of(m_text, m_error_offset);
  return fmt::format("{} at line {} column {}", m_error, p.line, p.column);
}

// The caller has already matched the first letter, so it is stepped over unchecked. What follows
// the word is not examined: for "nullx" this succeeds and leaves the x to the caller.
bool Tokenizer::literal(std::string_view word) {
  ++m_i;
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (at_end()) return fail_peek("EOF while parsing a value");
    const char c = m_text[m_i++];
    if (c != word[k]) return fail_here("expected ident");
  }
  return true;
}

// Consumes the opening bracket and adds a level. The limit is tested before anything changes, and
// it bounds the recursion of skip_value.
bool Tokenizer::enter() {
  if (m_depth >= kMaxDepth) return fail_peek("recursion limit exceeded");
  ++m_depth;
  ++m_i;
  return true;
}

// Builds the value digit by digit: "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233. It advances m_i
// itself, so the string decoder resumes after the fourth digit.
bool Tokenizer::hex4(unsigned& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (at_end()) return fail_peek("EOF while parsing a string");
    const int d = hex_digit(m_text[m_i++]);
    if (d < 0) return fail_here("invalid escape");
    out = out * 16 + static_cast<unsigned>(d);
  }
  return true;
}

namespace {

// The string decoder shared by reading and skipping: from inside the string
// to one past its closing quote.
template <class Sink, class Hex, class Fail>
bool decode_string_rest(std::string_view text, std::size_t& i, Sink& out, Hex&& hex4, Fail&& fail) {
  while (true) {
    const std::size_t run = i;
    // Ordinary bytes are copied as one run. The run has to stop at a quote, control byte,
    // non-ASCII byte or backslash, because whatever passes the three tests below is taken for a
    // backslash without a check.
    i = detail::plain_run_end(text, i);
    out.append(text.data() + run, i - run);
    if (i >= text.size()) return fail.peek("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    if (c < 0x20) {
      ++i;
      return fail.here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      const std::size_t n = utf8_length(text, i);
      if (n == 0) {
        ++i;
        return fail.here("invalid unicode code point");
      }
      out.append(text.data() + i, n);
      i += n;
      continue;
    }
    // A backslash escape.
    ++i;
    if (i >= text.size()) return fail.peek("EOF while parsing a string");
    const char e = text[i++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail.here("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (i >= text.size()) return fail.peek("EOF while parsing a string");
          if (text[i] != '\\') return fail.here("unexpected end of hex escape");
          ++i;
          if (i >= text.size()) return fail.peek("EOF while parsing a string");
          if (text[i] != 'u') return fail.here("unexpected end of hex escape");
          ++i;
          unsigned low = 0;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail.here("lone leading surrogate in hex escape");
          // Joins the two halves, ten bits each: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
          // = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_code_point(out, cp);
        break;
      }
      default: return fail.here("invalid escape");
    }
  }
}

}  // namespace

// Starts past the opening quote and appends to out without clearing it, which string_view_slow
// relies on.
bool Tokenizer::string_rest(std::string& out) {
  struct Fail {
    Tokenizer& t;
    bool peek(std::string_view m) { return t.fail_peek(m); }
    bool here(std::string_view m) { return t.fail_here(m); }
  } fail { *this };
  // m_i goes in by reference, so the decoder, hex4 and the fail callbacks all work on the same
  // cursor.
  return decode_string_rest(m_text, m_i, out, [this](unsigned& cp) { return hex4(cp); }, fail);
}

// Takes over when a string cannot be viewed in place: the bytes from begin to end are copied as
// they are, and decoding resumes at end. The resulting view points into scratch, so it lasts only
// while scratch is left unchanged. On failure out is not touched.
bool Tokenizer::string_view_slow(std::string_view& out, std::string& scratch, std::size_t begin, std::size_t end) {
  scratch.assign(m_text.data() + begin, end - begin);
  m_i = end;
  if (!string_rest(scratch)) return false;
  out = scratch;
  return true;
}

// Unlike string_rest, this starts on the opening quote. The full decoder still runs, so a bad
// escape or ill-formed UTF-8 fails even in an ignored string.
bool Tokenizer::skip_string() {
  ++m_i;
  struct Fail {
    Tokenizer& t;
    bool peek(std::string_view m) { return t.fail_peek(m); }
    bool here(std::string_view m) { return t.fail_here(m); }
  } fail { *this };
  Discard sink;
  return decode_string_rest(m_text, m_i, sink, [this](unsigned& cp) { return hex4(cp); }, fail);
}

// Checks the JSON grammar by hand first, then converts. Non-negative integers become Unsigned,
// negative ones Signed, and anything with a fraction or exponent Float. out is written only on
// success.
bool Tokenizer::number(Number& out) {
  auto digits_follow = [&] { return !at_end() && m_text[m_i] >= '0' && m_text[m_i] <= '9'; };
  const std::size_t begin = m_i;
  bool negative = false;
  if (peek() == '-') {
    negative = true;
    ++m_i;
    if (at_end()) return fail_peek("EOF while parsing a value");
  }
  if (peek() == '0') {
    ++m_i;
    // A leading zero must stand alone: "0" and "0.5" pass, "01" fails.
    if (digits_follow()) return fail_peek("invalid number");
  } else if (peek() >= '1' && peek() <= '9') {
    while (digits_follow()) ++m_i;
  } else {
    ++m_i;
    return fail_here("invalid number");
  }
  const std::size_t int_end = m_i;
  bool is_float = false;
  if (!at_end() && peek() == '.') {
    is_float = true;
    ++m_i;
    if (at_end()) return fail_peek("EOF while parsing a value");
    if (!digits_follow()) {
      ++m_i;
      return fail_here("invalid number");
    }
    while (digits_follow()) ++m_i;
  }
  long long exponent = 0;
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    is_float = true;
    ++m_i;
    bool exp_negative = false;
    if (!at_end() && (peek() == '+' || peek() == '-')) {
      exp_negative = peek() == '-';
      ++m_i;
    }
    if (at_end()) return fail_peek("EOF while parsing a value");
    if (!digits_follow()) {
      ++m_i;
      return fail_here("invalid number");
    }
    while (digits_follow()) {
      // Growth stops once 100000 is reached, so the value never exceeds 999999 however many digits
      // follow. It serves only the estimate below; the conversion reads the text itself.
      if (exponent < 100000) exponent = exponent * 10 + (peek() - '0');
      ++m_i;
    }
    if (exp_negative) exponent = -exponent;
  }
  const std::size_t digits_begin = negative ? begin + 1 : begin;
  if (!is_float) {
    const std::size_t count = int_end - digits_begin;
    // Up to 19 digits always fit 64 bits: summed here, the usual short counts cost no library call.
    if (count <= 19) {
      std::uint64_t magnitude = 0;
      for (std::size_t k = digits_begin; k < int_end; ++k) magnitude = magnitude * 10 + static_cast<unsigned>(m_text[k] - '0');
      if (!negative) {
        out.kind = Number::Kind::Unsigned;
        out.u = magnitude;
        return true;
      }
      // The bound is 2^63 because the smallest int64 is -2^63. Zero is left out so that "-0"
      // becomes a float and keeps its sign.
      if (magnitude != 0 && magnitude <= (std::uint64_t(1) << 63)) {
        out.kind = Number::Kind::Signed;
        // Negating while unsigned wraps instead of overflowing, so even a magnitude of 2^63
        // converts to the minimum.
        out.i = static_cast<std::int64_t>(0 - magnitude);
        return true;
      }
    } else {
      std::uint64_t magnitude = 0;
      // Twenty digits may still fit, up to 18446744073709551615; beyond that from_chars reports an
      // error and the float path takes over.
      auto [p, ec] = std::from_chars(m_text.data() + digits_begin, m_text.data() + int_end, magnitude);
      (void)p;
      if (ec == std::errc()) {
        if (!negative) {
          out.kind = Number::Kind::Unsigned;
          out.u = magnitude;
          return true;
        }
        if (magnitude <= (std::uint64_t(1) << 63)) {
          out.kind = Number::Kind::Signed;
          out.i = static_cast<std::int64_t>(0 - magnitude);
          return true;
        }
      }
    }
    // Beyond 64 bits, or "-0": a float, as the reader holds no bigger integer.
  }
  const std::string_view text = m_text.substr(begin, m_i - begin);
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  (void)p;
  // from_chars gives the same error for too large and too small and leaves d unset, so the size is
  // judged from the digits. "1e400" estimates 400 + 1 = 401 and is refused; "0.001e-400" estimates
  // -400 - 2 = -402 and becomes zero.
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: estimate the decimal exponent of the value.
    long long est = exponent;
    std::size_t leading = 0;
    bool seen = false;
    for (std::size_t j = digits_begin; j < int_end; ++j) {
      if (m_text[j] != '0') seen = true;
      if (seen) ++leading;
    }
    if (seen) {
      est += static_cast<long long>(leading);
    } else if (int_end < m_text.size() && m_text[int_end] == '.') {
      std::size_t j = int_end + 1;
      while (j < m_i && m_text[j] == '0') {
        --est;
        ++j;
      }
    }
    if (est > 0) return fail_here("number out of range");
    // Underflow is not an error, and the sign survives: "-1e-400" reads as -0.0.
    d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return fail_here("invalid number");
  }
  out.kind = Number::Kind::Float;
  out.f = d;
  return true;
}

bool Tokenizer::skip_number() {
  Number ignored;
  return number(ignored);
}

// Picks the routine by the first character and recurses for nested values, with blanks before the
// value skipped here.
bool Tokenizer::skip_value() {
  skip_blanks();
  if (at_end()) return fail_peek("EOF while parsing a value");
  switch (peek()) {
    case 'n': return literal("null");
    case 't': return literal("true");
    case 'f': return literal("false");
    case '"': return skip_string();
    case '[': {
      if (!enter()) return false;
      skip_blanks();
      // An empty array must be caught before the loop, which demands a value on its first pass.
      if (peek() == ']') {
        ++m_i;
        leave();
        return true;
      }
      for (bool more = true; more;) {
        if (!skip_value()) return false;
        if (!next_item(']', more)) return false;
      }
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      skip_blanks();
      if (peek() == '}') {
        ++m_i;
        leave();
        return true;
      }
      for (bool more = true; more;) {
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing an object");
        if (peek() != '"') return fail_peek("key must be a string");
        if (!skip_string()) return false;
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing an object");
        if (peek() != ':') return fail_peek("expected `:`");
        // Only the colon is consumed; skip_value deals with any blanks after it.
        ++m_i;
        if (!skip_value()) return false;
        if (!next_item('}', more)) return false;
      }
      leave();
      return true;
    }
    default:
      if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return skip_number();
      return fail_peek("expected value");
  }
}

// An empty object is finished here, closing brace and depth included, so the caller must not close
// it again. Otherwise the level stays open and the cursor rests where the first key should begin.
bool Scanner::begin_object(bool& empty) {
  if (!enter()) return false;
  skip_blanks();
  empty = peek() == '}';
  if (empty) {
    advance();
    leave();
  }
  return true;
}

}  // namespace xjson
