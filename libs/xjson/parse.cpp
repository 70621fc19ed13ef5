#include "xjson/parse.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

namespace xjson {

Position position_of(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  Position p;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = static_cast<std::uint32_t>(offset - line_start);
  return p;
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, ParseOptions options) : m_text(text), m_options(options) {}

  xstd::Result<Value> run() {
    Value out;
    if (!value(out)) return take_error();
    if (m_options.consumed) {
      *m_options.consumed = m_i;
      return out;
    }
    skip_blanks();
    if (m_i < m_text.size()) {
      fail_peek("trailing characters");
      return take_error();
    }
    return out;
  }

 private:
  // An error at the character the reader looks at (not yet consumed).
  bool fail_peek(std::string_view message) { return fail_at(message, std::min(m_text.size(), m_i + 1)); }
  // An error after the characters consumed so far.
  bool fail_here(std::string_view message) { return fail_at(message, m_i); }
  bool fail_at(std::string_view message, std::size_t offset) {
    m_error = std::string(message);
    m_error_offset = offset;
    return false;
  }
  xstd::Error take_error() {
    Position p = position_of(m_text, m_error_offset);
    return xstd::error(fmt::format("{} at line {} column {}", m_error, p.line, p.column));
  }

  bool at_end() const { return m_i >= m_text.size(); }
  char peek() const { return m_text[m_i]; }
  void skip_blanks() {
    while (m_i < m_text.size()) {
      char c = m_text[m_i];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++m_i;
    }
  }

  bool value(Value& out) {
    skip_blanks();
    if (at_end()) return fail_peek("EOF while parsing a value");
    std::size_t begin = m_i;
    bool ok = true;
    switch (peek()) {
      case 'n': ok = ident("null"); break;
      case 't': ok = ident("true"); if (ok) out = Value(true); break;
      case 'f': ok = ident("false"); if (ok) out = Value(false); break;
      case '"': {
        std::string s;
        ok = string(s);
        if (ok) out = Value(std::move(s));
        break;
      }
      case '[': ok = array(out); break;
      case '{': ok = object(out); break;
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
          ok = number(out);
        else
          return fail_peek("expected value");
    }
    if (!ok) return false;
    out.set_offsets(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(m_i));
    return true;
  }

  bool ident(std::string_view word) {
    ++m_i;
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (at_end()) return fail_peek("EOF while parsing a value");
      char c = m_text[m_i++];
      if (c != word[k]) return fail_here("expected ident");
    }
    return true;
  }

  bool enter() {
    if (m_depth >= max_depth) return fail_peek("recursion limit exceeded");
    ++m_depth;
    return true;
  }

  bool array(Value& out) {
    if (!enter()) return false;
    ++m_i;
    Value::Array items;
    skip_blanks();
    if (!at_end() && peek() == ']') {
      ++m_i;
    } else {
      while (true) {
        Value item;
        if (!value(item)) return false;
        items.push_back(std::move(item));
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing a list");
        if (peek() == ',') {
          ++m_i;
          skip_blanks();
          if (!at_end() && peek() == ']') return fail_peek("trailing comma");
          continue;
        }
        if (peek() == ']') {
          ++m_i;
          break;
        }
        return fail_peek("expected `,` or `]`");
      }
    }
    --m_depth;
    out = Value(std::move(items));
    return true;
  }

  bool object(Value& out) {
    if (!enter()) return false;
    ++m_i;
    Value::Object members;
    std::unordered_set<std::string> keys;
    skip_blanks();
    if (!at_end() && peek() == '}') {
      ++m_i;
    } else {
      while (true) {
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing an object");
        if (peek() != '"') return fail_peek("key must be a string");
        Member m;
        if (!string(m.key)) return false;
        m.key_end = static_cast<std::uint32_t>(m_i);
        if (!m_options.keep_duplicate_keys) {
          // NOTE: a set only for large objects keeps small ones allocation-free
          // and large ones linear.
          bool repeated = false;
          if (members.size() < 16) {
            for (const Member& seen : members) repeated = repeated || seen.key == m.key;
          } else {
            if (keys.empty())
              for (const Member& seen : members) keys.insert(seen.key);
            repeated = !keys.insert(m.key).second;
          }
          if (repeated) return fail_here(fmt::format("duplicate key `{}`", m.key));
        }
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing an object");
        if (peek() != ':') return fail_peek("expected `:`");
        ++m_i;
        if (!value(m.value)) return false;
        members.push_back(std::move(m));
        skip_blanks();
        if (at_end()) return fail_peek("EOF while parsing an object");
        if (peek() == ',') {
          ++m_i;
          skip_blanks();
          if (!at_end() && peek() == '}') return fail_peek("trailing comma");
          continue;
        }
        if (peek() == '}') {
          ++m_i;
          break;
        }
        return fail_peek("expected `,` or `}`");
      }
    }
    --m_depth;
    out = Value(std::move(members));
    return true;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) return fail_peek("EOF while parsing a string");
      int d = hex_digit(m_text[m_i++]);
      if (d < 0) return fail_here("invalid escape");
      out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
  }

  static void append_utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Length of the valid UTF-8 sequence at m_i, or 0.
  std::size_t utf8_length() const {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(m_text[m_i + k]); };
    std::size_t left = m_text.size() - m_i;
    unsigned char c = b(0);
    auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) return 0;
      if (c == 0xE0 && b(1) < 0xA0) return 0;
      if (c == 0xED && b(1) >= 0xA0) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return 0;
      if (c == 0xF0 && b(1) < 0x90) return 0;
      if (c == 0xF4 && b(1) >= 0x90) return 0;
      return 4;
    }
    return 0;
  }

  bool string(std::string& out) {
    ++m_i;
    while (true) {
      std::size_t run = m_i;
      while (m_i < m_text.size()) {
        unsigned char c = static_cast<unsigned char>(m_text[m_i]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++m_i;
      }
      out.append(m_text.data() + run, m_i - run);
      if (at_end()) return fail_peek("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++m_i;
        return true;
      }
      if (c < 0x20) {
        ++m_i;
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c >= 0x80) {
        std::size_t n = utf8_length();
        if (n == 0) {
          ++m_i;
          return fail_here("invalid unicode code point");
        }
        out.append(m_text.data() + m_i, n);
        m_i += n;
        continue;
      }
      // A backslash escape.
      ++m_i;
      if (at_end()) return fail_peek("EOF while parsing a string");
      char e = m_text[m_i++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (at_end()) return fail_peek("EOF while parsing a string");
            if (peek() != '\\') return fail_here("unexpected end of hex escape");
            ++m_i;
            if (at_end()) return fail_peek("EOF while parsing a string");
            if (peek() != 'u') return fail_here("unexpected end of hex escape");
            ++m_i;
            unsigned low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: return fail_here("invalid escape");
      }
    }
  }

  bool digits_follow() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

  bool number(Value& out) {
    std::size_t begin = m_i;
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      ++m_i;
      if (at_end()) return fail_peek("EOF while parsing a value");
    }
    if (peek() == '0') {
      ++m_i;
      if (digits_follow()) return fail_peek("invalid number");
    } else if (peek() >= '1' && peek() <= '9') {
      while (digits_follow()) ++m_i;
    } else {
      ++m_i;
      return fail_here("invalid number");
    }
    std::size_t int_end = m_i;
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
        if (exponent < 100000) exponent = exponent * 10 + (peek() - '0');
        ++m_i;
      }
      if (exp_negative) exponent = -exponent;
    }
    std::string_view digits = m_text.substr(negative ? begin + 1 : begin, int_end - (negative ? begin + 1 : begin));
    if (!is_float) {
      std::uint64_t magnitude = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
      (void)p;
      if (ec == std::errc()) {
        if (!negative) {
          out = Value(magnitude);
          return true;
        }
        if (magnitude != 0 && magnitude <= (std::uint64_t(1) << 63)) {
          out = Value(static_cast<std::int64_t>(0 - magnitude));
          return true;
        }
      }
      // Beyond 64 bits, or "-0": a float, as the reader holds no bigger integer.
    }
    std::string_view text = m_text.substr(begin, m_i - begin);
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    (void)p;
    if (ec == std::errc::result_out_of_range) {
      // Overflow or underflow: estimate the decimal exponent of the value.
      long long est = exponent;
      std::size_t k = negative ? begin + 1 : begin;
      std::size_t leading = 0;
      bool seen = false;
      for (std::size_t j = k; j < int_end; ++j) {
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
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
      return fail_here("invalid number");
    }
    out = Value(d);
    return true;
  }

  std::string_view m_text;
  ParseOptions m_options;
  std::size_t m_i { 0 };
  int m_depth { 0 };
  std::string m_error;
  std::size_t m_error_offset { 0 };
};

}  // namespace

xstd::Result<Value> parse(std::string_view text, ParseOptions options) { return Parser(text, options).run(); }

}  // namespace xjson
