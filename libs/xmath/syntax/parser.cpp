#include "xmath/syntax/parser.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cstring>
#include <vector>

#include "xstd/string_utf.h"

namespace xmath::syntax {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_newline(char c) { return c == '\n' || c == '\r'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_start(char c) { return is_ascii_letter(c) || c == '_'; }
bool is_ident_continue(char c) { return is_ident_start(c) || is_digit(c); }
// An identifier against a keyword, the cheap checks first.
bool is_word(std::string_view word, std::string_view keyword) {
  return word.size() == keyword.size() && word[0] == keyword[0] && word == keyword;
}

int precedence(Op op) {
  switch (op) {
    case Op::Or: return 1;
    case Op::And: return 2;
    case Op::Eq:
    case Op::Neq:
    case Op::Lt:
    case Op::Leq:
    case Op::Gt:
    case Op::Geq:
    case Op::In:
    case Op::NotIn: return 4;
    case Op::Add:
    case Op::Sub: return 5;
    case Op::Mul:
    case Op::Div: return 6;
    default: return 0;
  }
}

// Where a math sequence ends besides the closing dollar sign.
struct MathStop {
  bool args { false };  // ',', ';' and ')' end an argument
  char closer { 0 };    // the closing delimiter of a group
};

class Parser {
 public:
  Parser(std::string_view source, std::pmr::memory_resource* arena) : m_src(source), m_arena(arena) {}

  // The root markup from `offset`, after the items already read before it.
  const Node* root(std::span<const Node* const> reused, std::size_t offset) {
    m_pos = offset;
    m_root = true;
    const Node* markup = parse_markup(false);
    if (!m_abort && !at_end()) error(m_pos, m_pos + 1, "unexpected closing bracket");
    if (reused.empty()) return markup;
    std::size_t base = m_stack.size();
    for (const Node* item : reused) push(item);
    for (const Node* item : markup->children) push(item);
    return finish(Kind::Markup, 0, base);
  }

  std::vector<SyntaxError> errors;
  std::vector<ItemExtent> extents;

 private:
  // --- Cursor -------------------------------------------------------------
  // Every look at the text goes through these, so that `m_seen` knows how
  // far the parse of a root item read.
  void note(std::size_t end) const { m_seen = std::max(m_seen, end); }
  bool at_end() const {
    note(m_pos + 1);
    return m_pos >= m_src.size();
  }
  char peek(std::size_t ahead = 0) const {
    note(m_pos + ahead + 1);
    return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0';
  }
  bool starts_with(std::string_view s) const {
    note(m_pos + s.size());
    return m_src.substr(m_pos, s.size()) == s;
  }
  bool eat(char c) {
    if (peek() != c || at_end()) return false;
    ++m_pos;
    return true;
  }
  std::uint32_t pos32() const { return static_cast<std::uint32_t>(m_pos); }
  // The length of the UTF-8 character at the cursor (1 for a stray byte).
  std::size_t char_len() const {
    char32_t c = 0;
    note(m_pos + 4);
    return xstd::string_utf::decode_char(m_src, m_pos, c);
  }

  // --- Errors and nesting ---------------------------------------------------
  void error(std::size_t start, std::size_t end, std::string message) {
    errors.push_back({{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)}, std::move(message)});
  }
  // A code error ends the parse: what follows it cannot be read reliably.
  const Node* fail(std::string message) {
    error(m_pos, m_pos + (at_end() ? 0 : 1), std::move(message));
    m_abort = true;
    return make(Kind::None, m_pos);
  }
  struct Nest {
    Parser& p;
    bool ok;
    explicit Nest(Parser& parser) : p(parser), ok(++parser.m_depth <= kMaxNesting) {
      if (!ok && !p.m_abort) {
        p.error(p.m_pos, p.m_pos + 1, "the markup nests too deeply");
        p.m_abort = true;
      }
    }
    ~Nest() { --p.m_depth; }
  };

  // --- Arena ----------------------------------------------------------------
  Node* make(Kind kind, std::size_t start) {
    void* memory = m_arena->allocate(sizeof(Node), alignof(Node));
    Node* node = new (memory) Node;
    node->kind = kind;
    node->span = {static_cast<std::uint32_t>(start), pos32()};
    return node;
  }
  Node* make_text(Kind kind, std::size_t start, std::string_view text) {
    Node* node = make(kind, start);
    node->text = text;
    return node;
  }
  std::span<const Node* const> take_list(std::size_t base) {
    std::size_t count = m_stack.size() - base;
    if (count == 0) return {};
    void* memory = m_arena->allocate(sizeof(const Node*) * count, alignof(const Node*));
    auto* items = static_cast<const Node**>(memory);
    std::memcpy(items, m_stack.data() + base, sizeof(const Node*) * count);
    m_stack.resize(base);
    return {items, count};
  }
  Node* finish(Kind kind, std::size_t start, std::size_t base) {
    Node* node = make(kind, start);
    node->children = take_list(base);
    return node;
  }
  Node* with_children(Kind kind, std::size_t start, std::initializer_list<const Node*> children) {
    std::size_t base = m_stack.size();
    for (const Node* c : children) m_stack.push_back(c);
    return finish(kind, start, base);
  }
  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    char* memory = static_cast<char*>(m_arena->allocate(text.size(), 1));
    std::memcpy(memory, text.data(), text.size());
    return {memory, text.size()};
  }
  void push(const Node* node) { m_stack.push_back(node); }

  // --- Shared lexing --------------------------------------------------------
  // After "//" or "/*".
  void comment() {
    if (starts_with("//")) {
      while (!at_end() && !is_newline(peek())) ++m_pos;
      return;
    }
    std::size_t start = m_pos;
    m_pos += 2;
    int depth = 1;
    while (!at_end() && depth > 0) {
      if (starts_with("/*")) {
        depth++;
        m_pos += 2;
      } else if (starts_with("*/")) {
        depth--;
        m_pos += 2;
      } else {
        ++m_pos;
      }
    }
    if (depth > 0) error(start, m_pos, "unclosed comment");
  }
  bool at_comment() const { return peek() == '/' && (peek(1) == '/' || peek(1) == '*'); }

  // After the backslash: "u{hex}" or one character. Empty on a bad escape.
  std::string_view escape_char(std::size_t start) {
    if (peek() == 'u' && peek(1) == '{') {
      std::size_t open = m_pos;
      m_pos += 2;
      std::size_t digits = m_pos;
      while (!at_end() && peek() != '}' && m_pos - digits < 8) ++m_pos;
      std::uint32_t value = 0;
      auto [ptr, ec] = std::from_chars(m_src.data() + digits, m_src.data() + m_pos, value, 16);
      bool valid = ec == std::errc() && ptr == m_src.data() + m_pos && m_pos > digits && eat('}') &&
                   value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
      if (!valid) {
        error(start, m_pos, "invalid unicode escape");
        m_pos = std::max(m_pos, open + 2);
        return {};
      }
      char buffer[4];
      std::size_t n = 0;
      if (value < 0x80) {
        buffer[n++] = static_cast<char>(value);
      } else if (value < 0x800) {
        buffer[n++] = static_cast<char>(0xc0 | (value >> 6));
        buffer[n++] = static_cast<char>(0x80 | (value & 0x3f));
      } else if (value < 0x10000) {
        buffer[n++] = static_cast<char>(0xe0 | (value >> 12));
        buffer[n++] = static_cast<char>(0x80 | ((value >> 6) & 0x3f));
        buffer[n++] = static_cast<char>(0x80 | (value & 0x3f));
      } else {
        buffer[n++] = static_cast<char>(0xf0 | (value >> 18));
        buffer[n++] = static_cast<char>(0x80 | ((value >> 12) & 0x3f));
        buffer[n++] = static_cast<char>(0x80 | ((value >> 6) & 0x3f));
        buffer[n++] = static_cast<char>(0x80 | (value & 0x3f));
      }
      return store({buffer, n});
    }
    std::size_t n = char_len();
    std::string_view text = m_src.substr(m_pos, n);
    m_pos += n;
    return text;
  }

  const Node* string_literal() {
    std::size_t start = m_pos;
    ++m_pos;  // "
    std::string decoded;
    bool plain = true;
    std::size_t plain_start = m_pos;
    while (!at_end() && peek() != '"') {
      if (peek() == '\\') {
        if (plain) {
          decoded.assign(m_src.substr(plain_start, m_pos - plain_start));
          plain = false;
        }
        std::size_t escape = m_pos;
        ++m_pos;
        char c = peek();
        if (c == 'n' || c == 't' || c == 'r' || c == '\\' || c == '"') {
          decoded += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
          ++m_pos;
        } else if (c == 'u' && peek(1) == '{') {
          decoded += escape_char(escape);
        } else {
          error(escape, m_pos + 1, "invalid escape sequence");
          if (!at_end()) m_pos += char_len();
        }
        continue;
      }
      std::size_t n = char_len();
      if (!plain) decoded.append(m_src.substr(m_pos, n));
      m_pos += n;
    }
    if (!eat('"')) return fail("unclosed string");
    std::string_view text = plain ? m_src.substr(plain_start, m_pos - 1 - plain_start) : store(decoded);
    return make_text(Kind::Str, start, text);
  }

  const Node* number() {
    std::size_t start = m_pos;
    while (is_digit(peek())) ++m_pos;
    bool is_float = false;
    if (peek() == '.' && is_digit(peek(1))) {
      is_float = true;
      ++m_pos;
      while (is_digit(peek())) ++m_pos;
    }
    if ((peek() == 'e' || peek() == 'E') && (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
      is_float = true;
      m_pos += 2;
      while (is_digit(peek())) ++m_pos;
    }
    std::string_view digits = m_src.substr(start, m_pos - start);
    std::size_t unit_start = m_pos;
    if (peek() == '%') {
      ++m_pos;
    } else {
      while (is_ascii_letter(peek())) ++m_pos;
    }
    std::string_view suffix = m_src.substr(unit_start, m_pos - unit_start);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (suffix.empty() && !is_float) {
      std::int64_t integer = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
      if (ec != std::errc() || ptr != digits.data() + digits.size()) return fail("number is too large");
      Node* node = make(Kind::Int, start);
      node->integer = integer;
      return node;
    }
    Node* node = make(suffix.empty() ? Kind::Float : Kind::Numeric, start);
    node->number = value;
    if (!suffix.empty()) {
      static constexpr std::pair<std::string_view, Unit> kUnits[] {
          {"pt", Unit::Pt}, {"mm", Unit::Mm}, {"cm", Unit::Cm}, {"in", Unit::In},
          {"em", Unit::Em}, {"deg", Unit::Deg}, {"rad", Unit::Rad}, {"%", Unit::Percent},
      };
      for (auto [name, unit] : kUnits)
        if (name == suffix) node->unit = unit;
      if (node->unit == Unit::None) return fail("invalid number suffix: " + std::string(suffix));
    }
    return node;
  }

  std::string_view identifier() {
    std::size_t start = m_pos;
    while (is_ident_continue(peek()) || (peek() == '-' && is_ident_continue(peek(1)) && m_pos > start)) ++m_pos;
    return m_src.substr(start, m_pos - start);
  }

  // --- Markup -----------------------------------------------------------------
  const Node* parse_markup(bool in_brackets) {
    Nest nest(*this);
    std::size_t start = m_pos;
    std::size_t base = m_stack.size();
    bool root = std::exchange(m_root, false);
    std::size_t items = base;
    int brackets = 0;
    while (!at_end() && nest.ok && !m_abort) {
      if (root && m_stack.size() > items) {
        items = m_stack.size();
        extents.push_back({pos32(), static_cast<std::uint32_t>(m_seen)});
      }
      char c = peek();
      if (c == ']' && in_brackets && brackets == 0) break;
      if (is_space(c)) {
        std::size_t space_start = m_pos;
        int newlines = 0;
        while (!at_end() && is_space(peek())) {
          if (peek() == '\n' || (peek() == '\r' && peek(1) != '\n')) newlines++;
          ++m_pos;
        }
        push(make(newlines >= 2 ? Kind::Parbreak : Kind::Space, space_start));
        continue;
      }
      if (at_comment()) {
        comment();
        continue;
      }
      if (c == '\\') {
        std::size_t escape = m_pos++;
        if (at_end() || is_space(peek())) {
          push(make(Kind::Linebreak, escape));
        } else {
          std::string_view text = escape_char(escape);
          push(make_text(Kind::Escape, escape, text));
        }
        continue;
      }
      if (c == '#') {
        push(embedded(true));
        continue;
      }
      if (c == '$') {
        push(equation());
        continue;
      }
      if (c == '[' || c == ']') {
        brackets += c == '[' ? 1 : -1;
        std::size_t text_start = m_pos++;
        push(make_text(Kind::Text, text_start, m_src.substr(text_start, 1)));
        continue;
      }
      std::size_t text_start = m_pos;
      while (!at_end()) {
        char t = peek();
        if (is_space(t) || t == '\\' || t == '#' || t == '$' || t == '[' || t == ']' || at_comment()) break;
        ++m_pos;
      }
      push(make_text(Kind::Text, text_start, m_src.substr(text_start, m_pos - text_start)));
    }
    if (root && m_stack.size() > items) extents.push_back({pos32(), static_cast<std::uint32_t>(m_seen)});
    return finish(Kind::Markup, start, base);
  }

  // After a "#" in markup or math. Markup allows statements, which end at
  // a line break or a semicolon.
  const Node* embedded(bool statements) {
    Nest nest(*this);
    std::size_t start = m_pos++;  // #
    if (!nest.ok) return make(Kind::None, start);
    const Node* node = nullptr;
    bool saved = m_newlines_end;
    m_newlines_end = true;
    if (is_ident_start(peek())) {
      std::size_t word_start = m_pos;
      std::string_view word = identifier();
      if (statements && (is_word(word, "let") || is_word(word, "set"))) {
        node = is_word(word, "let") ? let_binding(word_start) : set_rule(word_start);
        std::size_t after = m_pos;
        skip_inline_trivia();
        if (!eat(';')) m_pos = after;
      } else if (is_word(word, "if")) {
        node = conditional(word_start);
      } else if (is_word(word, "for")) {
        node = for_loop(word_start);
      } else {
        m_pos = word_start;
        node = postfix(atom());
      }
    } else if (peek() == '(' || peek() == '{' || peek() == '[' || peek() == '"' || is_digit(peek()) || peek() == '$') {
      node = postfix(atom());
    } else {
      node = fail("expected expression after #");
    }
    m_newlines_end = saved;
    return node;
  }

  const Node* equation() {
    Nest nest(*this);
    std::size_t start = m_pos++;  // $
    if (!nest.ok) return make(Kind::None, start);
    bool block_open = is_space(peek());
    const Node* body = parse_math(MathStop {});
    bool block_close = m_pos > start + 1 && is_space(m_src[m_pos - 1]);
    if (!eat('$')) {
      error(start, m_pos, "unclosed equation");
      m_abort = true;
    }
    Node* node = with_children(Kind::Equation, start, {body});
    node->flag = block_open && block_close;
    return node;
  }

  // --- Math -------------------------------------------------------------------
  bool math_ends(const MathStop& stop) const {
    char c = peek();
    if (at_end() || c == '$') return true;
    if (stop.args && (c == ',' || c == ';' || c == ')')) return true;
    return stop.closer != 0 && c == stop.closer;
  }

  void skip_math_spaces() {
    while (!at_end()) {
      if (is_space(peek())) {
        ++m_pos;
      } else if (at_comment()) {
        comment();
      } else {
        break;
      }
    }
  }

  const Node* parse_math(MathStop stop) {
    Nest nest(*this);
    std::size_t start = m_pos;
    std::size_t base = m_stack.size();
    while (nest.ok && !m_abort && !math_ends(stop)) {
      if (is_space(peek()) || at_comment()) {
        std::size_t space_start = m_pos;
        skip_math_spaces();
        if (m_pos > space_start && !(peek() == '/' && !at_comment())) push(make(Kind::Space, space_start));
        continue;
      }
      const Node* item = math_item();
      if (!item) continue;
      if (item->kind == Kind::MathDelimited && !item->child(2)) {
        // An opening delimiter without its closer is a plain atom.
        push(item->children[0]);
        for (const Node* c : item->children[1]->children) push(c);
        continue;
      }
      for (;;) {
        std::size_t save = m_pos;
        skip_math_spaces();
        if (peek() != '/' || at_comment()) {
          m_pos = save;
          break;
        }
        std::size_t slash = m_pos++;
        skip_math_spaces();
        if (math_ends(stop)) {
          m_pos = slash + 1;
          push(item);
          item = make_text(Kind::MathAtom, slash, "/");
          break;
        }
        const Node* den = math_item();
        if (!den) break;
        item = with_children(Kind::MathFrac, item->span.start, {strip_parens(item), strip_parens(den)});
      }
      push(item);
    }
    return finish(Kind::Math, start, base);
  }

  static const Node* strip_parens(const Node* node) {
    if (node->kind == Kind::MathDelimited && node->child(2) && node->children[0]->text == "(" &&
        node->children[2]->text == ")")
      return node->children[1];
    return node;
  }

  const Node* math_item() {
    std::size_t start = m_pos;
    const Node* base = nullptr;
    if (peek() == '_' || peek() == '^' || peek() == '\'') {
      base = finish(Kind::Math, start, m_stack.size());
    } else {
      base = math_primary();
    }
    if (!base) return nullptr;
    if (base->kind == Kind::Space || base->kind == Kind::MathAlignPoint || base->kind == Kind::Linebreak ||
        (base->kind == Kind::MathDelimited && !base->child(2)))
      return base;
    const Node* node = base;
    const Node* bottom = nullptr;
    const Node* top = nullptr;
    std::int64_t primes = 0;
    bool attached = false;
    for (;;) {
      char c = peek();
      if (c == '\'' && !top) {
        while (eat('\'')) primes++;
        attached = true;
        continue;
      }
      if (c != '_' && c != '^') break;
      const Node*& slot = c == '_' ? bottom : top;
      if (slot) {
        // A second script of the same kind attaches to the whole so far.
        node = attach_node(start, node, bottom, top, primes);
        bottom = top = nullptr;
        primes = 0;
      }
      std::size_t script = m_pos++;
      const Node* arg = script_arg();
      if (!arg) {
        error(script, m_pos, "missing script after " + std::string(1, c));
        arg = finish(Kind::Math, m_pos, m_stack.size());
      }
      slot = arg;
      attached = true;
    }
    if (!attached) return node;
    return attach_node(start, node, bottom, top, primes);
  }

  Node* attach_node(std::size_t start, const Node* base, const Node* bottom, const Node* top, std::int64_t primes) {
    Node* node = with_children(Kind::MathAttach, start, {base, bottom, top});
    node->integer = primes;
    return node;
  }

  const Node* script_arg() {
    if (peek() == '(') {
      const Node* group = delimited();
      if (!group->child(2)) {
        error(group->span.start, m_pos, "unclosed delimiter");
        return group->children[1];
      }
      return group->children[1];
    }
    if (at_end() || is_space(peek()) || peek() == '$' || peek() == '_' || peek() == '^' || peek() == '&' ||
        peek() == ',' || peek() == ';' || peek() == ')')
      return nullptr;
    const Node* primary = math_primary();
    if (primary && primary->kind == Kind::MathDelimited && !primary->child(2)) return primary->children[1];
    return primary;
  }

  const Node* delimited() {
    Nest nest(*this);
    std::size_t start = m_pos;
    char open = peek();
    char close = open == '(' ? ')' : open == '[' ? ']' : '}';
    const Node* opener = make_text(Kind::MathAtom, start, m_src.substr(m_pos++, 1));
    if (!nest.ok) return with_children(Kind::MathDelimited, start, {opener, finish(Kind::Math, m_pos, m_stack.size()), nullptr});
    const Node* body = parse_math(MathStop {false, close});
    const Node* closer = nullptr;
    if (peek() == close && !at_end()) {
      std::size_t close_start = m_pos++;
      closer = make_text(Kind::MathAtom, close_start, m_src.substr(close_start, 1));
    }
    return with_children(Kind::MathDelimited, start, {opener, body, closer});
  }

  const Node* math_primary() {
    std::size_t start = m_pos;
    char c = peek();
    if (c == '\\') {
      ++m_pos;
      if (at_end() || is_space(peek())) return make(Kind::Linebreak, start);
      std::string_view text = escape_char(start);
      Node* atom = make_text(Kind::MathAtom, start, text);
      atom->flag = true;
      return atom;
    }
    if (c == '#') return embedded(false);
    if (c == '"') return string_literal();
    if (c == '&') {
      ++m_pos;
      return make(Kind::MathAlignPoint, start);
    }
    if (c == '(' || c == '[' || c == '{') return delimited();
    if (is_ascii_letter(c)) {
      while (is_ascii_letter(peek())) ++m_pos;
      std::string_view word = m_src.substr(start, m_pos - start);
      if (word.size() == 1) return make_text(Kind::MathAtom, start, word);
      const Node* node = make_text(Kind::MathIdent, start, word);
      while (peek() == '.' && is_ascii_letter(peek(1))) {
        ++m_pos;
        std::size_t field = m_pos;
        while (is_ascii_letter(peek())) ++m_pos;
        Node* access = with_children(Kind::FieldAccess, start, {node});
        access->text = m_src.substr(field, m_pos - field);
        node = access;
      }
      if (peek() == '(') node = with_children(Kind::FuncCall, start, {node, math_args()});
      return node;
    }
    if (is_digit(c)) {
      while (is_digit(peek())) ++m_pos;
      if (peek() == '.' && is_digit(peek(1))) {
        ++m_pos;
        while (is_digit(peek())) ++m_pos;
      }
      return make_text(Kind::MathAtom, start, m_src.substr(start, m_pos - start));
    }
    std::size_t n = char_len();
    m_pos += n;
    return make_text(Kind::MathAtom, start, m_src.substr(start, n));
  }

  // One argument's content: leading and trailing spaces dropped, a single
  // item passed as itself.
  const Node* math_arg_value() {
    const Node* math = parse_math(MathStop {true, 0});
    auto items = math->children;
    while (!items.empty() && items.front()->kind == Kind::Space) items = items.subspan(1);
    while (!items.empty() && items.back()->kind == Kind::Space) items = items.first(items.size() - 1);
    if (items.size() == 1) return items[0];
    Node* trimmed = make(Kind::Math, math->span.start);
    trimmed->span = math->span;
    trimmed->children = items;
    return trimmed;
  }

  const Node* math_args() {
    Nest nest(*this);
    std::size_t start = m_pos++;  // (
    std::size_t base = m_stack.size();
    std::size_t row_base = base;
    bool rows = false;
    bool closed = false;
    while (nest.ok && !m_abort) {
      skip_math_spaces();
      if (eat(')')) {
        closed = true;
        break;
      }
      if (at_end() || peek() == '$') break;
      std::size_t arg_start = m_pos;
      std::size_t name_end = m_pos;
      while (name_end < m_src.size() && is_ascii_letter(m_src[name_end])) ++name_end;
      note(name_end + 1);
      if (name_end > m_pos && name_end < m_src.size() && m_src[name_end] == ':') {
        std::string_view name = m_src.substr(m_pos, name_end - m_pos);
        m_pos = name_end + 1;
        skip_math_spaces();
        const Node* value = math_arg_value();
        // Named arguments sit before the rows so that a row stays contiguous.
        Node* named = with_children(Kind::Named, arg_start, {value});
        named->text = name;
        m_stack.insert(m_stack.begin() + static_cast<std::ptrdiff_t>(row_base), named);
        row_base++;
      } else if (peek() == ',' || peek() == ';') {
        push(finish(Kind::Math, m_pos, m_stack.size()));
      } else {
        push(math_arg_value());
      }
      if (eat(',')) continue;
      if (eat(';')) {
        rows = true;
        std::size_t row_start = m_stack.size() > row_base ? m_stack[row_base]->span.start : m_pos;
        const Node* row = finish(Kind::Array, row_start, row_base);
        push(row);
        row_base = m_stack.size();
        continue;
      }
      if (eat(')')) {
        closed = true;
        break;
      }
      break;
    }
    if (rows && m_stack.size() > row_base) {
      const Node* row = finish(Kind::Array, m_stack[row_base]->span.start, row_base);
      push(row);
    }
    if (!closed && !m_abort) {
      error(start, m_pos, "unclosed delimiter");
      m_abort = true;
    }
    Node* args = finish(Kind::Args, start, base);
    args->flag = true;
    return args;
  }

  // --- Code ---------------------------------------------------------------------
  // Spaces and comments; line breaks too unless they end a statement here.
  void skip_trivia() {
    while (!at_end()) {
      char c = peek();
      if (c == ' ' || c == '\t' || (!m_newlines_end && is_newline(c))) {
        ++m_pos;
      } else if (at_comment()) {
        comment();
      } else {
        break;
      }
    }
  }
  void skip_inline_trivia() {
    bool saved = m_newlines_end;
    m_newlines_end = true;
    skip_trivia();
    m_newlines_end = saved;
  }
  void skip_all_trivia() {
    bool saved = m_newlines_end;
    m_newlines_end = false;
    skip_trivia();
    m_newlines_end = saved;
  }

  // NOTE: the first character is checked first; this runs at every operand.
  bool at_keyword(std::string_view word) const {
    if (peek() != word[0] || m_src.size() - m_pos < word.size()) return false;
    note(m_pos + word.size() + 1);
    return m_src.compare(m_pos, word.size(), word) == 0 && !is_ident_continue(peek(word.size())) &&
           peek(word.size()) != '-';
  }

  Op binary_op(std::size_t& length) const {
    char c = peek();
    char d = peek(1);
    length = 2;
    if (c == '=' && d == '=') return Op::Eq;
    if (c == '!' && d == '=') return Op::Neq;
    if (c == '<' && d == '=') return Op::Leq;
    if (c == '>' && d == '=') return Op::Geq;
    length = 1;
    if (c == '<') return Op::Lt;
    if (c == '>') return Op::Gt;
    if (c == '+') return Op::Add;
    if (c == '-') return Op::Sub;
    if (c == '*') return Op::Mul;
    if (c == '/' && d != '/' && d != '*') return Op::Div;
    if (at_keyword("and")) {
      length = 3;
      return Op::And;
    }
    if (at_keyword("or")) {
      length = 2;
      return Op::Or;
    }
    if (at_keyword("in")) {
      length = 2;
      return Op::In;
    }
    if (at_keyword("not")) {
      std::size_t after = m_pos + 3;
      while (after < m_src.size() && (m_src[after] == ' ' || m_src[after] == '\t')) ++after;
      note(after + 3);
      if (m_src.substr(after, 2) == "in" &&
          (after + 2 >= m_src.size() || !is_ident_continue(m_src[after + 2]))) {
        length = after + 2 - m_pos;
        return Op::NotIn;
      }
    }
    return Op::None;
  }

  const Node* expr(int min_prec = 0) {
    Nest nest(*this);
    std::size_t start = m_pos;
    if (!nest.ok) return make(Kind::None, start);
    const Node* lhs = nullptr;
    if (peek() == '-' || peek() == '+') {
      Op op = peek() == '-' ? Op::Neg : Op::Pos;
      ++m_pos;
      skip_trivia();
      const Node* operand = expr(7);
      Node* node = with_children(Kind::Unary, start, {operand});
      node->op = op;
      lhs = node;
    } else if (at_keyword("not")) {
      m_pos += 3;
      skip_trivia();
      const Node* operand = expr(3);
      Node* node = with_children(Kind::Unary, start, {operand});
      node->op = Op::Not;
      lhs = node;
    } else {
      lhs = postfix(atom());
    }
    while (!m_abort) {
      std::size_t save = m_pos;
      skip_trivia();
      std::size_t length = 0;
      Op op = binary_op(length);
      if (op == Op::None || precedence(op) < min_prec) {
        m_pos = save;
        break;
      }
      m_pos += length;
      skip_all_trivia();
      const Node* rhs = expr(precedence(op) + 1);
      Node* node = with_children(Kind::Binary, start, {lhs, rhs});
      node->op = op;
      lhs = node;
    }
    return lhs;
  }

  // Calls, fields and trailing content blocks directly after an expression.
  const Node* postfix(const Node* node) {
    std::size_t start = node->span.start;
    while (!m_abort) {
      if (peek() == '.' && is_ident_start(peek(1))) {
        ++m_pos;
        std::string_view field = identifier();
        Node* access = with_children(Kind::FieldAccess, start, {node});
        access->text = field;
        node = access;
      } else if (peek() == '(' || peek() == '[') {
        node = with_children(Kind::FuncCall, start, {node, code_args()});
      } else {
        break;
      }
    }
    return node;
  }

  const Node* atom() {
    std::size_t start = m_pos;
    char c = peek();
    if (is_ident_start(c)) {
      std::string_view word = identifier();
      if (is_word(word, "none")) return make(Kind::None, start);
      if (is_word(word, "auto")) return make(Kind::Auto, start);
      if (is_word(word, "true") || is_word(word, "false")) {
        Node* node = make(Kind::Bool, start);
        node->flag = is_word(word, "true");
        return node;
      }
      if (is_word(word, "let")) return let_binding(start);
      if (is_word(word, "set")) return set_rule(start);
      if (is_word(word, "if")) return conditional(start);
      if (is_word(word, "for")) return for_loop(start);
      static constexpr std::string_view kReserved[] {"show", "import", "include", "while", "return", "break",
                                                      "continue", "context", "else", "in", "and", "or", "not"};
      for (std::string_view reserved : kReserved)
        if (is_word(word, reserved)) {
          m_pos = start;
          return fail("unsupported keyword: " + std::string(word));
        }
      const Node* ident = make_text(Kind::Ident, start, word);
      std::size_t save = m_pos;
      skip_inline_trivia();
      if (starts_with("=>")) {
        m_pos += 2;
        skip_all_trivia();
        std::size_t base = m_stack.size();
        push(ident);
        const Node* params = finish(Kind::Params, start, base);
        const Node* body = expr();
        return with_children(Kind::Closure, start, {params, body});
      }
      m_pos = save;
      return ident;
    }
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return number();
    if (c == '"') return string_literal();
    if (c == '(') return parenthesized();
    if (c == '{') return code_block();
    if (c == '[') return content_block();
    if (c == '$') return equation();
    return fail(at_end() ? "expected expression, found end of text" : "expected expression");
  }

  const Node* content_block() {
    Nest nest(*this);
    std::size_t start = m_pos++;  // [
    if (!nest.ok) return make(Kind::None, start);
    const Node* markup = parse_markup(true);
    if (!eat(']')) return fail("unclosed delimiter");
    return with_children(Kind::ContentBlock, start, {markup});
  }

  const Node* code_block() {
    Nest nest(*this);
    std::size_t start = m_pos++;  // {
    if (!nest.ok) return make(Kind::None, start);
    bool saved = m_newlines_end;
    m_newlines_end = true;
    std::size_t base = m_stack.size();
    while (!m_abort) {
      while (!at_end() && (is_space(peek()) || peek() == ';' || at_comment())) {
        if (at_comment()) {
          comment();
        } else {
          ++m_pos;
        }
      }
      if (eat('}')) break;
      if (at_end()) {
        fail("unclosed delimiter");
        break;
      }
      push(expr());
      skip_inline_trivia();
      if (peek() == ';' || is_newline(peek()) || peek() == '}') continue;
      fail("expected semicolon or line break");
    }
    m_newlines_end = saved;
    return finish(Kind::CodeBlock, start, base);
  }

  // One item of an argument list, array or dictionary.
  const Node* collection_item() {
    std::size_t start = m_pos;
    if (starts_with("..")) {
      m_pos += 2;
      if (peek() == ',' || peek() == ')' || is_space(peek())) return make(Kind::Spread, start);
      const Node* value = expr();
      return with_children(Kind::Spread, start, {value});
    }
    if (is_ident_start(peek())) {
      std::string_view name = identifier();
      if (peek() == ':' && !name.empty()) {
        ++m_pos;
        skip_all_trivia();
        const Node* value = expr();
        Node* named = with_children(Kind::Named, start, {value});
        named->text = name;
        return named;
      }
      m_pos = start;
    }
    return expr();
  }

  // Items up to the closing parenthesis (consumed). Returns whether a
  // trailing comma was there.
  bool collection_items(std::size_t open) {
    bool saved = m_newlines_end;
    m_newlines_end = false;
    bool trailing = false;
    while (!m_abort) {
      skip_trivia();
      if (eat(')')) break;
      if (at_end()) {
        m_pos = open;
        fail("unclosed delimiter");
        break;
      }
      push(collection_item());
      skip_trivia();
      trailing = false;
      if (eat(',')) {
        trailing = true;
        continue;
      }
      if (eat(')')) break;
      if (at_end()) {
        m_pos = open;
        fail("unclosed delimiter");
        break;
      }
      fail("expected comma");
    }
    m_newlines_end = saved;
    return trailing;
  }

  const Node* code_args() {
    Nest nest(*this);
    std::size_t start = m_pos;
    std::size_t base = m_stack.size();
    if (!nest.ok) return finish(Kind::Args, start, base);
    if (eat('(')) collection_items(start);
    while (!m_abort && peek() == '[') push(content_block());
    return finish(Kind::Args, start, base);
  }

  const Node* parenthesized() {
    Nest nest(*this);
    std::size_t start = m_pos++;  // (
    if (!nest.ok) return make(Kind::None, start);
    if (starts_with(":)")) {
      m_pos += 2;
      return make(Kind::Dict, start);
    }
    std::size_t base = m_stack.size();
    bool trailing = collection_items(start);
    std::size_t save = m_pos;
    skip_inline_trivia();
    if (starts_with("=>")) {
      m_pos += 2;
      skip_all_trivia();
      const Node* params = params_from(start, base);
      const Node* body = expr();
      return with_children(Kind::Closure, start, {params, body});
    }
    m_pos = save;
    std::size_t count = m_stack.size() - base;
    bool named = false;
    for (std::size_t i = base; i < m_stack.size(); ++i) named |= m_stack[i]->kind == Kind::Named;
    if (named) {
      for (std::size_t i = base; i < m_stack.size(); ++i)
        if (m_stack[i]->kind != Kind::Named && m_stack[i]->kind != Kind::Spread) return fail("expected named pair");
      return finish(Kind::Dict, start, base);
    }
    if (count == 1 && !trailing && m_stack.back()->kind != Kind::Spread) {
      const Node* inner = m_stack.back();
      m_stack.pop_back();
      return with_children(Kind::Parenthesized, start, {inner});
    }
    return finish(Kind::Array, start, base);
  }

  // Turns the collection items above `base` into a parameter list.
  const Node* params_from(std::size_t start, std::size_t base) {
    for (std::size_t i = base; i < m_stack.size(); ++i) {
      const Node* item = m_stack[i];
      bool valid = item->kind == Kind::Ident || (item->kind == Kind::Named) ||
                   (item->kind == Kind::Spread && (!item->child(0) || item->children[0]->kind == Kind::Ident));
      if (!valid) {
        m_stack.resize(base);
        return fail("expected parameter");
      }
    }
    return finish(Kind::Params, start, base);
  }

  const Node* let_binding(std::size_t start) {
    skip_inline_trivia();
    if (!is_ident_start(peek())) return fail("expected identifier after let");
    std::size_t name_start = m_pos;
    std::string_view name = identifier();
    const Node* value = nullptr;
    if (peek() == '(') {
      std::size_t open = m_pos++;
      std::size_t base = m_stack.size();
      collection_items(open);
      const Node* params = params_from(open, base);
      skip_inline_trivia();
      if (!eat('=')) return fail("expected = after the parameters");
      skip_all_trivia();
      const Node* body = expr();
      Node* closure = with_children(Kind::Closure, name_start, {params, body});
      closure->text = name;
      value = closure;
    } else {
      std::size_t save = m_pos;
      skip_inline_trivia();
      if (peek() == '=' && peek(1) != '=' && peek(1) != '>') {
        ++m_pos;
        skip_all_trivia();
        value = expr();
      } else {
        m_pos = save;
      }
    }
    Node* node = value ? with_children(Kind::LetBinding, start, {value}) : make(Kind::LetBinding, start);
    node->text = name;
    return node;
  }

  const Node* set_rule(std::size_t start) {
    skip_inline_trivia();
    if (!is_ident_start(peek())) return fail("expected a function to set");
    std::size_t target_start = m_pos;
    const Node* target = make_text(Kind::Ident, target_start, identifier());
    while (peek() == '.' && is_ident_start(peek(1))) {
      ++m_pos;
      std::string_view field = identifier();
      Node* access = with_children(Kind::FieldAccess, target_start, {target});
      access->text = field;
      target = access;
    }
    if (peek() != '(') return fail("expected arguments for the set rule");
    const Node* args = code_args();
    return with_children(Kind::SetRule, start, {target, args});
  }

  const Node* block_body() {
    skip_all_trivia();
    if (peek() == '{') return code_block();
    if (peek() == '[') return content_block();
    return fail("expected a block");
  }

  const Node* conditional(std::size_t start) {
    skip_inline_trivia();
    const Node* condition = expr();
    const Node* then = block_body();
    const Node* otherwise = nullptr;
    std::size_t save = m_pos;
    skip_all_trivia();
    if (at_keyword("else")) {
      m_pos += 4;
      skip_all_trivia();
      if (at_keyword("if")) {
        std::size_t if_start = m_pos;
        m_pos += 2;
        otherwise = conditional(if_start);
      } else {
        otherwise = block_body();
      }
    } else {
      m_pos = save;
    }
    return with_children(Kind::Conditional, start, {condition, then, otherwise});
  }

  const Node* for_loop(std::size_t start) {
    skip_inline_trivia();
    if (!is_ident_start(peek())) return fail("expected identifier after for");
    std::string_view name = identifier();
    skip_inline_trivia();
    if (!at_keyword("in")) return fail("expected in");
    m_pos += 2;
    skip_inline_trivia();
    const Node* iterable = expr();
    const Node* body = block_body();
    Node* node = with_children(Kind::ForLoop, start, {iterable, body});
    node->text = name;
    return node;
  }

  std::string_view m_src;
  std::pmr::memory_resource* m_arena;
  std::size_t m_pos { 0 };
  int m_depth { 0 };
  bool m_abort { false };
  bool m_newlines_end { false };
  bool m_root { false };
  mutable std::size_t m_seen { 0 };
  std::vector<const Node*> m_stack;
};

}  // namespace

SyntaxTree parse(std::string_view source) { return parse_after(source, {}, {}, 0); }

SyntaxTree parse_after(std::string_view source, std::span<const Node* const> items,
                       std::span<const ItemExtent> extents, std::size_t offset) {
  SyntaxTree tree;
  std::size_t rest = source.size() - std::min(offset, source.size());
  tree.arena = std::make_unique<std::pmr::monotonic_buffer_resource>(std::max<std::size_t>(1024, rest * 8));
  Parser parser(source, tree.arena.get());
  tree.root = parser.root(items, offset);
  tree.errors = std::move(parser.errors);
  tree.extents.assign(extents.begin(), extents.end());
  tree.extents.insert(tree.extents.end(), parser.extents.begin(), parser.extents.end());
  return tree;
}

}  // namespace xmath::syntax
