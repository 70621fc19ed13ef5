/*
 * Builds, parses and evaluates predicate trees. The parser works by precedence climbing:
 * expression asks primary for an operand, then folds in operators and calls itself for their right
 * sides, while the static factories make the nodes. Children are held through shared pointers to
 * const, so copies of a predicate share their subtrees. eval walks the finished tree against a
 * stack of contexts.
 */
#include "loom/keymap/key_binding_context_predicate.h"

namespace loom::keymap {

using P = KeyBindingContextPredicate;

P P::identifier(std::string name) {
  P p;
  p.m_kind = Kind::Identifier;
  p.m_left = std::move(name);
  return p;
}

P P::equal(std::string left, std::string right, bool not_equal) {
  P p;
  p.m_kind = not_equal ? Kind::NotEqual : Kind::Equal;
  p.m_left = std::move(left);
  p.m_right = std::move(right);
  return p;
}

P P::unary_not(P operand) {
  P p;
  p.m_kind = Kind::Not;
  p.m_a = std::make_shared<const P>(std::move(operand));
  return p;
}

P P::binary(Kind kind, P left, P right) {
  P p;
  p.m_kind = kind;
  p.m_a = std::make_shared<const P>(std::move(left));
  p.m_b = std::make_shared<const P>(std::move(right));
  return p;
}

bool operator==(const P& a, const P& b) {
  if (a.m_kind != b.m_kind || a.m_left != b.m_left || a.m_right != b.m_right) return false;
  // Both sides must have the same children before the next line dereferences them.
  if (bool(a.m_a) != bool(b.m_a) || bool(a.m_b) != bool(b.m_b)) return false;
  return (!a.m_a || *a.m_a == *b.m_a) && (!a.m_b || *a.m_b == *b.m_b);
}

// Leaf nodes test just the last context of considered, so a caller picks the element to test by
// the length of the prefix. With nothing considered the answer is false, even for Not.
bool P::eval(std::span<const KeyContext> considered, std::span<const KeyContext> all) const {
  if (considered.empty()) return false;
  const KeyContext& last = considered.back();
  switch (m_kind) {
    case Kind::Identifier:
      return last.contains(m_left);
    case Kind::Equal: {
      auto value = last.get(m_left);
      return value && *value == m_right;
    }
    case Kind::NotEqual: {
      auto value = last.get(m_left);
      // A key that is absent or has no value counts as not equal.
      return !value || *value != m_right;
    }
    case Kind::Child:
      // Finds the shortest prefix on which the left side holds, then lets the right side decide on
      // the remaining contexts alone. For "Workspace > Pane" on [Workspace, Pane], i = 1 matches
      // Workspace and leaves [Pane]. A single context cannot match, as both parts must be
      // non-empty.
      for (std::size_t i = 1; i < considered.size(); ++i) {
        if (m_a->eval(considered.first(i), all)) {
          auto rest = considered.subspan(i);
          return m_b->eval(rest, rest);
        }
      }
      return false;
    case Kind::Not:
      // Tries the operand with every prefix of the whole stack, not of considered: on [Menu,
      // Editor], "!Menu" fails at i = 1 although Editor is last.
      for (std::size_t i = 1; i <= all.size(); ++i)
        if (m_a->eval(all.first(i), all)) return false;
      return true;
    case Kind::And:
      return m_a->eval(considered, all) && m_b->eval(considered, all);
    case Kind::Or:
      return m_a->eval(considered, all) || m_b->eval(considered, all);
  }
  return false;
}

std::string P::debug() const {
  switch (m_kind) {
    case Kind::Identifier:
      return m_left;
    case Kind::Equal:
      return "Equal(" + m_left + ", " + m_right + ")";
    case Kind::NotEqual:
      return "NotEqual(" + m_left + ", " + m_right + ")";
    case Kind::Child:
      return "Child(" + m_a->debug() + ", " + m_b->debug() + ")";
    case Kind::Not:
      return "Not(" + m_a->debug() + ")";
    case Kind::And:
      return "And(" + m_a->debug() + ", " + m_b->debug() + ")";
    case Kind::Or:
      return "Or(" + m_a->debug() + ", " + m_b->debug() + ")";
  }
  return {};
}

namespace key_binding_context_predicate {

namespace {

// These characters continue an identifier once it has begun, so "a>b" is one identifier, while "a
// > b" is a Child.
bool is_operator_char(char c) { return c == '"' || c == '<' || c == '>' || c == '~'; }

struct Operator {
  std::string_view text;
  int precedence;
  P::Kind kind;
};
// A higher number binds tighter: "a > b || c" is Child(a, Or(b, c)).
constexpr Operator kOperators[] = {
    {">", 1, P::Kind::Child}, {"&&", 3, P::Kind::And}, {"||", 2, P::Kind::Or},
    {"==", 4, P::Kind::Equal}, {"!=", 4, P::Kind::NotEqual},
};

// Each parsing step leaves m_pos after any trailing whitespace, so the next one can look at a
// character at once.
class Parser {
 public:
  explicit Parser(std::string_view text) : m_text(text) {}

  xstd::Result<P> parse_all() {
    m_pos = detail::skip_space(m_text, 0);
    P result = TRY(expression(0));
    if (m_pos < m_text.size()) return unexpected();
    return result;
  }

 private:
  // Needs m_pos inside the text. A non-ASCII character is reported with all its bytes.
  xstd::Error unexpected() const {
    std::size_t length = 1;
    std::size_t ignored = 0;
    if (static_cast<unsigned char>(m_text[m_pos]) >= 0x80) detail::is_identifier_char(m_text, m_pos, &length);
    (void)ignored;
    return xstd::error("unexpected character '" + std::string(m_text.substr(m_pos, length)) + "'");
  }

  xstd::Result<P> primary() {
    if (m_pos >= m_text.size()) return xstd::error("unexpected end");
    const char c = m_text[m_pos];
    if (c == '!') {
      m_pos = detail::skip_space(m_text, m_pos + 1);
      // 5 lies above every operator's precedence, so ! takes just one operand: "!a && b" is
      // And(Not(a), b).
      P operand = TRY(expression(5));
      return P::unary_not(std::move(operand));
    }
    if (c == '(') {
      m_pos = detail::skip_space(m_text, m_pos + 1);
      P inner = TRY(expression(0));
      if (m_pos >= m_text.size() || m_text[m_pos] != ')') return xstd::error("expected a ')'");
      m_pos = detail::skip_space(m_text, m_pos + 1);
      return inner;
    }
    std::size_t length = 0;
    if (detail::is_identifier_char(m_text, m_pos, &length)) {
      std::size_t end = m_pos;
      while (end < m_text.size()) {
        if (detail::is_identifier_char(m_text, end, &length)) {
          end += length;
        } else if (is_operator_char(m_text[end])) {
          end += 1;
        } else {
          break;
        }
      }
      P id = P::identifier(std::string(m_text.substr(m_pos, end - m_pos)));
      m_pos = detail::skip_space(m_text, end);
      return id;
    }
    if (is_operator_char(c)) {
      P id = P::identifier(std::string(1, c));
      m_pos = detail::skip_space(m_text, m_pos + 1);
      return id;
    }
    return unexpected();
  }

  xstd::Result<P> expression(int min_precedence) {
    P left = TRY(primary());
    for (;;) {
      const Operator* chosen = nullptr;
      for (const auto& op : kOperators) {
        if (op.precedence >= min_precedence && m_text.substr(m_pos).starts_with(op.text)) {
          chosen = &op;
          break;
        }
      }
      if (!chosen) return left;
      m_pos = detail::skip_space(m_text, m_pos + chosen->text.size());
      // Asking for one step higher on the right makes equal operators group to the left: "a > b >
      // c" becomes Child(Child(a, b), c).
      P right = TRY(expression(chosen->precedence + 1));
      if (chosen->kind == P::Kind::Equal || chosen->kind == P::Kind::NotEqual) {
        // An equality node stores two plain strings, so only identifiers fit; debug() of an
        // identifier is its bare name. "a == b == c" fails, since the left side is already an
        // Equal.
        if (left.kind() != P::Kind::Identifier || right.kind() != P::Kind::Identifier) {
          return xstd::error(chosen->kind == P::Kind::Equal ? "operands of == must be identifiers"
                                                            : "operands of != must be identifiers");
        }
        left = P::equal(left.debug(), right.debug(), chosen->kind == P::Kind::NotEqual);
      } else {
        left = P::binary(chosen->kind, std::move(left), std::move(right));
      }
    }
  }

  std::string_view m_text;
  std::size_t m_pos { 0 };
};

}  // namespace

xstd::Result<P> parse(std::string_view text) { return Parser(text).parse_all(); }

}  // namespace key_binding_context_predicate

}  // namespace loom::keymap
