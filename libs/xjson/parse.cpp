/*
 * Builds a Value tree by recursive descent over a Tokenizer, which holds the place in the text,
 * the nesting depth and the error. Parser::value() chooses by the next character, and array() and
 * object() call it again for what they contain. A false travels up unchanged until parse() turns
 * the tokenizer's error into the result. parse() also decides what may follow the value, while
 * detail::read_value offers the same reading to code that already has a tokenizer under way.
 * position_of() works apart from these, counting lines for error texts.
 */
#include "xjson/parse.h"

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

// The tree reader: values built from the tokenizer's tokens.
class Parser {
 public:
  Parser(Tokenizer& t, bool keep_duplicate_keys) : m_t(t), m_keep_duplicate_keys(keep_duplicate_keys) {}

  // `out` must come in as a fresh Value, since the null case assigns nothing to it.
  bool value(Value& out) {
    m_t.skip_blanks();
    if (m_t.at_end()) return m_t.fail_peek("EOF while parsing a value");
    const std::size_t begin = m_t.offset();
    bool ok = true;
    switch (m_t.peek()) {
      case 'n': ok = m_t.literal("null"); break;
      case 't': ok = m_t.literal("true"); if (ok) out = Value(true); break;
      case 'f': ok = m_t.literal("false"); if (ok) out = Value(false); break;
      case '"': {
        std::string s;
        ok = m_t.string(s);
        if (ok) out = Value(std::move(s));
        break;
      }
      case '[': ok = array(out); break;
      case '{': ok = object(out); break;
      default:
        if (m_t.peek() == '-' || (m_t.peek() >= '0' && m_t.peek() <= '9')) {
          Number n;
          ok = m_t.number(n);
          if (ok) {
            switch (n.kind) {
              case Number::Kind::Unsigned: out = Value(n.u); break;
              case Number::Kind::Signed: out = Value(n.i); break;
              case Number::Kind::Float: out = Value(n.f); break;
            }
          }
        } else {
          return m_t.fail_peek("expected value");
        }
    }
    if (!ok) return false;
    // Set last, because the assignments above replace the whole Value. The begin was taken after
    // the blanks, so the range covers just the value's own text.
    out.set_offsets(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(m_t.offset()));
    return true;
  }

 private:
  bool array(Value& out) {
    if (!m_t.enter()) return false;
    Value::Array items;
    m_t.skip_blanks();
    if (m_t.peek() == ']') {
      m_t.advance();
    } else {
      for (bool more = true; more;) {
        Value item;
        if (!value(item)) return false;
        items.push_back(std::move(item));
        if (!m_t.next_item(']', more)) return false;
      }
    }
    m_t.leave();
    out = Value(std::move(items));
    return true;
  }

  bool object(Value& out) {
    if (!m_t.enter()) return false;
    Value::Object members;
    std::unordered_set<std::string> keys;
    m_t.skip_blanks();
    if (m_t.peek() == '}') {
      m_t.advance();
    } else {
      for (bool more = true; more;) {
        m_t.skip_blanks();
        if (m_t.at_end()) return m_t.fail_peek("EOF while parsing an object");
        if (m_t.peek() != '"') return m_t.fail_peek("key must be a string");
        Member m;
        if (!m_t.string(m.key)) return false;
        // Taken right after the closing quote, before blanks and colon; errors about the key
        // itself are placed here.
        m.key_end = static_cast<std::uint32_t>(m_t.offset());
        if (!m_keep_duplicate_keys) {
          // NOTE: a set only for large objects keeps small ones allocation-free
          // and large ones linear.
          bool repeated = false;
          if (members.size() < 16) {
            for (const Member& seen : members) repeated = repeated || seen.key == m.key;
          } else {
            // The set is still empty when the 17th key arrives, so the 16 keys before it are
            // entered first. From then on a failed insert is what reveals a repeated key.
            if (keys.empty())
              for (const Member& seen : members) keys.insert(seen.key);
            repeated = !keys.insert(m.key).second;
          }
          if (repeated) return m_t.fail_here(fmt::format("duplicate key `{}`", m.key));
        }
        m_t.skip_blanks();
        if (m_t.at_end()) return m_t.fail_peek("EOF while parsing an object");
        if (m_t.peek() != ':') return m_t.fail_peek("expected `:`");
        m_t.advance();
        if (!value(m.value)) return false;
        members.push_back(std::move(m));
        if (!m_t.next_item('}', more)) return false;
      }
    }
    m_t.leave();
    out = Value(std::move(members));
    return true;
  }

  Tokenizer& m_t;
  bool m_keep_duplicate_keys;
};

}  // namespace

namespace detail {

// Works on the caller's tokenizer, which after a success stands right behind the value, ready for
// the caller to go on.
bool read_value(Tokenizer& t, Value& out, bool keep_duplicate_keys) { return Parser(t, keep_duplicate_keys).value(out); }

}  // namespace detail

xstd::Result<Value> parse(std::string_view text, ParseOptions options) {
  Tokenizer t(text);
  Value out;
  if (!Parser(t, options.keep_duplicate_keys).value(out)) return xstd::error(t.error_text());
  // What follows the value is not looked at here: `{"a":1} rest` succeeds with 7 consumed. After a
  // failed read *consumed keeps its former content.
  if (options.consumed) {
    *options.consumed = t.offset();
    return out;
  }
  t.skip_blanks();
  if (!t.at_end()) {
    t.fail_peek("trailing characters");
    return xstd::error(t.error_text());
  }
  return out;
}

}  // namespace xjson
