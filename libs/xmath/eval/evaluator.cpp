#include "xmath/eval/evaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "xmath/eval/cast.h"
#include "xmath/eval/library.h"
#include "xmath/eval/math_class.h"
#include "xmath/syntax/parser.h"

namespace xmath::eval {

using syntax::Kind;
using syntax::Unit;
using SNode = syntax::Node;
using SOp = syntax::Op;

namespace {

// Counts a container (block, closure, math) entered for the time of a scope.
struct Enter {
  int& count;
  explicit Enter(int& c) : count(++c) {}
  ~Enter() { --count; }
};

Content atom_content(std::string_view text, bool escaped) {
  if (text.empty()) return Content();
  if (!escaped) {
    if (text == "-") return Content::atom("\u2212", MathClass::Binary);
    if (text == "*") return Content::atom("\u2217", MathClass::Binary);
  }
  char32_t c = single_char(text);
  return Content::atom(std::string(text), c ? default_class(c) : MathClass::Ordinary);
}

bool is_space_content(const Content& c) { return c.is<Space>() || c.is<Parbreak>(); }

// Runs of spaces become one (a paragraph break wins); with `trim`, none is
// kept at either end.
Content finish_markup(std::vector<Content>& items, std::size_t from, bool trim) {
  std::vector<Content> out;
  out.reserve(items.size() - from);
  for (std::size_t i = from; i < items.size(); ++i) {
    Content& c = items[i];
    if (c.empty()) continue;
    if (is_space_content(c) && !out.empty() && is_space_content(out.back())) {
      if (c.is<Parbreak>()) out.back() = c;
      continue;
    }
    out.push_back(std::move(c));
  }
  if (trim) {
    while (!out.empty() && is_space_content(out.back())) out.pop_back();
    std::size_t lead = 0;
    while (lead < out.size() && is_space_content(out[lead])) ++lead;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(lead));
  }
  items.resize(from);
  if (out.size() == 1) return out.front();
  return Content::sequence(std::move(out));
}

Content style_content(const Styles& styles, Content body) {
  return Content::make(TextStyle {styles.size, styles.fill, std::move(body)});
}

xstd::Result<Value> numeric(const SNode& node) {
  double v = node.number;
  switch (node.unit) {
    case Unit::Pt: return Value(Length {v, 0});
    case Unit::Mm: return Value(Length {v * 72.0 / 25.4, 0});
    case Unit::Cm: return Value(Length {v * 72.0 / 2.54, 0});
    case Unit::In: return Value(Length {v * 72.0, 0});
    case Unit::Em: return Value(Length {0, v});
    case Unit::Deg: return Value(Angle {v});
    case Unit::Rad: return Value(Angle {v * 180.0 / 3.14159265358979323846});
    case Unit::Percent: return Value(Ratio {v / 100.0});
    case Unit::None: break;
  }
  return Value(v);
}

xstd::Error op_error(const char* verb, const Value& a, const Value& b) {
  return xstd::Error(fmt::format("cannot {} {} and {}", verb, a.type_name(), b.type_name()));
}

std::optional<double> as_number(const Value& v) {
  if (const auto* i = v.get<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* f = v.get<double>()) return *f;
  return std::nullopt;
}

xstd::Result<Value> add(const Value& a, const Value& b) {
  const auto* ia = a.get<std::int64_t>();
  const auto* ib = b.get<std::int64_t>();
  if (ia && ib) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(*ia, *ib, &out)) return xstd::error("value is too large");
    return Value(out);
  }
  auto na = as_number(a);
  auto nb = as_number(b);
  if (na && nb) return Value(*na + *nb);
  if (a.is<Length>() && b.is<Length>())
    return Value(Length {a.get<Length>()->pt + b.get<Length>()->pt, a.get<Length>()->em + b.get<Length>()->em});
  if (a.is<Angle>() && b.is<Angle>()) return Value(Angle {a.get<Angle>()->deg + b.get<Angle>()->deg});
  if (a.is<Ratio>() && b.is<Ratio>()) return Value(Ratio {a.get<Ratio>()->value + b.get<Ratio>()->value});
  if (a.is_none() || b.is_none() || a.is<std::string>() || a.is<Content>() || a.is<std::shared_ptr<const Array>>() ||
      a.is<std::shared_ptr<const Dict>>()) {
    auto joined = join_values(a, b);
    if (joined) return joined;
  }
  return op_error("add", a, b);
}

xstd::Result<Value> negate(const Value& v) {
  if (const auto* i = v.get<std::int64_t>()) {
    if (*i == std::numeric_limits<std::int64_t>::min()) return xstd::error("value is too large");
    return Value(-*i);
  }
  if (const auto* f = v.get<double>()) return Value(-*f);
  if (const auto* l = v.get<Length>()) return Value(Length {-l->pt, -l->em});
  if (const auto* g = v.get<Angle>()) return Value(Angle {-g->deg});
  if (const auto* r = v.get<Ratio>()) return Value(Ratio {-r->value});
  return xstd::Error(fmt::format("cannot apply '-' to {}", v.type_name()));
}

xstd::Result<Value> multiply(const Value& a, const Value& b) {
  const auto* ia = a.get<std::int64_t>();
  const auto* ib = b.get<std::int64_t>();
  if (ia && ib) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(*ia, *ib, &out)) return xstd::error("value is too large");
    return Value(out);
  }
  auto na = as_number(a);
  auto nb = as_number(b);
  if (na && nb) return Value(*na * *nb);
  auto scale = [](const Value& v, double k) -> std::optional<Value> {
    if (const auto* l = v.get<Length>()) return Value(Length {l->pt * k, l->em * k});
    if (const auto* g = v.get<Angle>()) return Value(Angle {g->deg * k});
    if (const auto* r = v.get<Ratio>()) return Value(Ratio {r->value * k});
    return std::nullopt;
  };
  if (nb)
    if (auto v = scale(a, *nb)) return *v;
  if (na)
    if (auto v = scale(b, *na)) return *v;
  return op_error("multiply", a, b);
}

xstd::Result<Value> divide(const Value& a, const Value& b) {
  auto nb = as_number(b);
  if (nb && *nb == 0) return xstd::error("cannot divide by zero");
  auto na = as_number(a);
  if (na && nb) return Value(*na / *nb);
  if (nb) {
    if (const auto* l = a.get<Length>()) return Value(Length {l->pt / *nb, l->em / *nb});
    if (const auto* g = a.get<Angle>()) return Value(Angle {g->deg / *nb});
    if (const auto* r = a.get<Ratio>()) return Value(Ratio {r->value / *nb});
  }
  const auto* la = a.get<Length>();
  const auto* lb = b.get<Length>();
  if (la && lb) {
    if (la->em == 0 && lb->em == 0 && lb->pt != 0) return Value(la->pt / lb->pt);
    if (la->pt == 0 && lb->pt == 0 && lb->em != 0) return Value(la->em / lb->em);
  }
  return op_error("divide", a, b);
}

xstd::Result<Value> subtract(const Value& a, const Value& b) {
  if (a.is<std::string>() || a.is<Content>() || a.is_none()) return op_error("subtract", a, b);
  auto negated = negate(b);
  if (!negated) return op_error("subtract", a, b);
  auto out = add(a, *negated);
  if (!out) return op_error("subtract", a, b);
  return out;
}

xstd::Result<Value> compare(SOp op, const Value& a, const Value& b) {
  std::optional<int> order;
  auto na = as_number(a);
  auto nb = as_number(b);
  if (na && nb) {
    order = *na < *nb ? -1 : *na > *nb ? 1 : 0;
  } else if (a.is<std::string>() && b.is<std::string>()) {
    int c = a.get<std::string>()->compare(*b.get<std::string>());
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else if (a.is<Length>() && b.is<Length>()) {
    const Length& x = *a.get<Length>();
    const Length& y = *b.get<Length>();
    if (x.em == 0 && y.em == 0) order = x.pt < y.pt ? -1 : x.pt > y.pt ? 1 : 0;
    if (x.pt == 0 && y.pt == 0) order = x.em < y.em ? -1 : x.em > y.em ? 1 : 0;
  } else if (a.is<Angle>() && b.is<Angle>()) {
    order = a.get<Angle>()->deg < b.get<Angle>()->deg ? -1 : a.get<Angle>()->deg > b.get<Angle>()->deg ? 1 : 0;
  }
  if (!order) return op_error("compare", a, b);
  switch (op) {
    case SOp::Lt: return Value(*order < 0);
    case SOp::Leq: return Value(*order <= 0);
    case SOp::Gt: return Value(*order > 0);
    default: return Value(*order >= 0);
  }
}

xstd::Result<Value> contains(const Value& item, const Value& collection) {
  if (const auto* array = collection.get<std::shared_ptr<const Array>>()) {
    for (const Value& v : **array)
      if (values_equal(v, item)) return Value(true);
    return Value(false);
  }
  if (const auto* text = collection.get<std::string>()) {
    if (const auto* needle = item.get<std::string>()) return Value(text->find(*needle) != std::string::npos);
  }
  if (const auto* dict = collection.get<std::shared_ptr<const Dict>>()) {
    if (const auto* key = item.get<std::string>()) return Value((*dict)->find(*key) != nullptr);
  }
  return xstd::Error(fmt::format("cannot apply 'in' to {} and {}", item.type_name(), collection.type_name()));
}

AttachLimits natural_limits(const Content& base) {
  if (const auto* op = base.as<Op>()) return op->limits ? AttachLimits::Display : AttachLimits::Never;
  if (const auto* atom = base.as<Atom>()) {
    if (atom->cls != MathClass::Operator) return AttachLimits::Never;
    return is_integral(single_char(atom->text)) ? AttachLimits::Never : AttachLimits::Display;
  }
  if (const auto* cls = base.as<ClassOverride>())
    return cls->cls == MathClass::Operator ? AttachLimits::Display : AttachLimits::Never;
  return AttachLimits::Never;
}

}  // namespace

Content make_attach(Content base, std::optional<Content> bottom, std::optional<Content> top, int primes) {
  AttachLimits limits = AttachLimits::Never;
  if (const auto* wrapped = base.as<Limits>()) {
    limits = wrapped->mode;
    Content body = wrapped->body;
    base = std::move(body);
  } else {
    limits = natural_limits(base);
  }
  Attach attach;
  attach.base = std::move(base);
  attach.b = std::move(bottom);
  attach.t = std::move(top);
  attach.primes = primes;
  attach.limits = limits;
  return Content::make(std::move(attach));
}

xstd::Result<Value> join_values(const Value& a, const Value& b) {
  if (a.is_none()) return b;
  if (b.is_none()) return a;
  auto too_large = [](std::size_t x, std::size_t y) { return x + y > kMaxValueSize; };
  if (a.is<std::string>() && b.is<std::string>()) {
    if (too_large(a.get<std::string>()->size(), b.get<std::string>()->size())) return xstd::error("value is too large");
    return Value(*a.get<std::string>() + *b.get<std::string>());
  }
  if (const auto* x = a.get<std::shared_ptr<const Array>>()) {
    if (const auto* y = b.get<std::shared_ptr<const Array>>()) {
      if (too_large((*x)->size(), (*y)->size())) return xstd::error("value is too large");
      Array out = **x;
      out.insert(out.end(), (*y)->begin(), (*y)->end());
      return Value::array(std::move(out));
    }
  }
  if (const auto* x = a.get<std::shared_ptr<const Dict>>()) {
    if (const auto* y = b.get<std::shared_ptr<const Dict>>()) {
      auto out = std::make_shared<Dict>(**x);
      for (const auto& [key, value] : (*y)->entries) {
        bool replaced = false;
        for (auto& entry : out->entries)
          if (entry.first == key) {
            entry.second = value;
            replaced = true;
          }
        if (!replaced) out->entries.emplace_back(key, value);
      }
      return Value(std::shared_ptr<const Dict>(std::move(out)));
    }
  }
  auto is_contentish = [](const Value& v) { return v.is<Content>() || v.is<std::string>(); };
  if (is_contentish(a) && is_contentish(b)) {
    Content x = TRY(to_content(a));
    Content y = TRY(to_content(b));
    auto size = [](const Content& c) { return c.is<Sequence>() ? c.as<Sequence>()->children.size() : 1; };
    if (too_large(size(x), size(y))) return xstd::error("value is too large");
    return Value(join_content(x, y));
  }
  return xstd::Error(fmt::format("cannot join {} with {}", a.type_name(), b.type_name()));
}

xstd::Result<Content> display_value(const Value& value, bool math) {
  if (value.is_none()) return Content();
  if (const auto* c = value.get<Content>()) return *c;
  if (const auto* s = value.get<std::string>()) return Content::text(*s);
  if (const auto* b = value.get<bool>()) return Content::text(*b ? "true" : "false");
  if (value.is<std::int64_t>() || value.is<double>()) {
    if (math) return Content::atom(repr(value), MathClass::Ordinary);
    return Content::text(repr(value));
  }
  return type_error("content", value);
}

Evaluator::Evaluator(const World& world) : m_world(world), m_library(world.library()) {}

Scope* Evaluator::new_scope(Scope* parent) {
  Scope& scope = m_scopes.emplace_back();
  scope.parent = parent;
  return &scope;
}

void Evaluator::report(const xstd::Error& error) {
  if (m_errors.size() < kMaxErrors) m_errors.push_back(error.display_chain());
}

EvalOutput Evaluator::run() {
  EvalOutput output;
  auto source = m_world.source(m_world.main());
  if (!source) {
    output.errors.push_back(source.error().display_chain());
    return output;
  }
  syntax::SyntaxTree tree = m_library.parse(*source);
  if (!tree.errors.empty()) {
    for (const auto& error : tree.errors) m_errors.push_back(error.message);
  } else {
    auto body = eval_markup(*tree.root, new_scope(nullptr), true);
    if (!body) report(body.error());
    if (m_errors.empty()) output.document = EvaluatedDocument {m_page, std::move(*body)};
  }
  for (std::string& error : m_errors)
    if (std::find(output.errors.begin(), output.errors.end(), error) == output.errors.end())
      output.errors.push_back(std::move(error));
  if (!output.errors.empty()) output.document.reset();
  return output;
}

// --- Markup ---------------------------------------------------------------------

xstd::Result<Content> Evaluator::eval_markup(const SNode& node, const ScopeRef& scope, bool top_level) {
  std::vector<Content> items;
  items.reserve(node.children.size());
  // Each set rule wraps what follows it, the last innermost.
  std::vector<std::pair<Styles, std::size_t>> styles;
  for (const SNode* child : node.children) {
    if (m_errors.size() >= kMaxErrors) break;
    switch (child->kind) {
      case Kind::Space: items.push_back(Content::make(Space {})); continue;
      case Kind::Parbreak: items.push_back(Content::make(Parbreak {})); continue;
      case Kind::Linebreak: items.push_back(Content::make(Linebreak {})); continue;
      case Kind::Text:
      case Kind::Escape: items.push_back(Content::text(std::string(child->text))); continue;
      default: break;
    }
    auto value = eval_expr(*child, scope);
    if (!value) {
      report(value.error());
      continue;
    }
    if (const auto* style = value->get<Styles>()) {
      styles.emplace_back(*style, items.size());
      continue;
    }
    auto content = display_value(*value, false);
    if (!content) {
      report(content.error());
      continue;
    }
    items.push_back(std::move(*content));
  }
  for (auto it = styles.rbegin(); it != styles.rend(); ++it) {
    Content body = finish_markup(items, it->second, top_level);
    items.push_back(style_content(it->first, std::move(body)));
  }
  return finish_markup(items, 0, top_level);
}

// --- Math -----------------------------------------------------------------------

xstd::Result<Content> Evaluator::eval_math(const SNode& node, const ScopeRef& scope) {
  if (node.kind != Kind::Math) {
    Value value = TRY(eval_math_item(node, scope));
    return display_value(value, true);
  }
  std::vector<Content> children;
  children.reserve(node.children.size());
  for (const SNode* child : node.children) {
    if (m_errors.size() >= kMaxErrors) break;
    auto value = eval_math_item(*child, scope);
    if (!value) {
      report(value.error());
      continue;
    }
    auto content = display_value(*value, true);
    if (!content) {
      report(content.error());
      continue;
    }
    // NOTE: white space in math is only the markup's: TeX's spacing comes
    // from the atoms' classes and the explicit spaces.
    if (content->empty() || content->is<Space>()) continue;
    children.push_back(std::move(*content));
  }
  if (children.size() == 1) return children.front();
  return Content::sequence(std::move(children));
}

xstd::Result<Value> Evaluator::eval_math_item(const SNode& node, const ScopeRef& scope) {
  switch (node.kind) {
    case Kind::MathAtom: return Value(atom_content(node.text, node.flag));
    case Kind::MathIdent: return lookup(node, scope, true);
    case Kind::MathAlignPoint: return Value(Content::make(AlignPoint {}));
    case Kind::Space: return Value(Content::make(Space {}));
    case Kind::Linebreak: return Value(Content::make(Linebreak {}));
    case Kind::Math: return Value(TRY(eval_math(node, scope)));
    case Kind::MathAttach: {
      Content base = TRY(eval_math(*node.children[0], scope));
      std::optional<Content> bottom;
      std::optional<Content> top;
      if (const SNode* b = node.child(1)) bottom = TRY(eval_math(*b, scope));
      if (const SNode* t = node.child(2)) top = TRY(eval_math(*t, scope));
      return Value(make_attach(std::move(base), std::move(bottom), std::move(top), static_cast<int>(node.integer)));
    }
    case Kind::MathFrac: {
      Content num = TRY(eval_math(*node.children[0], scope));
      Content den = TRY(eval_math(*node.children[1], scope));
      return Value(Content::make(Frac {std::move(num), std::move(den)}));
    }
    case Kind::MathDelimited: {
      Content body = TRY(eval_math(*node.children[1], scope));
      if (!node.child(2)) return Value(join_content(atom_content(node.children[0]->text, false), body));
      return Value(Content::make(
          LeftRight {std::string(node.children[0]->text), std::move(body), std::string(node.children[2]->text), {}}));
    }
    default: break;
  }
  return eval_expr(node, scope);
}

xstd::Result<Value> Evaluator::eval_math_arg(const SNode& node, const ScopeRef& scope) {
  if (node.kind == Kind::Math) return Value(TRY(eval_math(node, scope)));
  return eval_math_item(node, scope);
}

// --- Code -----------------------------------------------------------------------

xstd::Result<Value> Evaluator::lookup(const SNode& node, const ScopeRef& scope, bool math) const {
  if (const Value* value = scope->find(node.text)) return *value;
  if (math)
    if (const Value* value = m_library.math().find(node.text)) return *value;
  if (const Value* value = m_library.global().find(node.text)) return *value;
  return xstd::Error(fmt::format("unknown variable: {}", node.text));
}

xstd::Result<Value> Evaluator::eval_expr(const SNode& node, const ScopeRef& scope) {
  switch (node.kind) {
    case Kind::None: return Value();
    case Kind::Auto: return Value(AutoValue {});
    case Kind::Bool: return Value(node.flag);
    case Kind::Int: return Value(node.integer);
    case Kind::Float: return Value(node.number);
    case Kind::Numeric: return numeric(node);
    case Kind::Str: return Value(std::string(node.text));
    case Kind::Ident: return lookup(node, scope, false);
    case Kind::MathIdent: return lookup(node, scope, true);
    case Kind::Parenthesized: return eval_expr(*node.children[0], scope);
    case Kind::CodeBlock: return eval_code_block(node, scope);
    case Kind::ContentBlock: {
      Enter enter(m_containers);
      return Value(TRY(eval_markup(*node.children[0], new_scope(scope), false)));
    }
    case Kind::Equation: {
      Enter enter(m_containers);
      Content body = TRY(eval_math(*node.children[0], scope));
      return Value(Content::make(Equation {node.flag, std::move(body)}));
    }
    case Kind::Array: {
      Array items;
      items.reserve(node.children.size());
      for (const SNode* child : node.children) {
        if (child->kind == Kind::Spread) {
          if (!child->child(0)) return xstd::error("expected expression");
          Value spread = TRY(eval_expr(*child->children[0], scope));
          if (const auto* array = spread.get<std::shared_ptr<const Array>>()) {
            items.insert(items.end(), (*array)->begin(), (*array)->end());
          } else if (!spread.is_none()) {
            return xstd::Error(fmt::format("cannot spread {} into array", spread.type_name()));
          }
        } else {
          items.push_back(TRY(eval_expr(*child, scope)));
        }
      }
      return Value::array(std::move(items));
    }
    case Kind::Dict: {
      auto dict = std::make_shared<Dict>();
      for (const SNode* child : node.children) {
        if (child->kind == Kind::Named) {
          Value value = TRY(eval_expr(*child->children[0], scope));
          std::erase_if(dict->entries, [&](const auto& e) { return e.first == child->text; });
          dict->entries.emplace_back(std::string(child->text), std::move(value));
        } else if (child->kind == Kind::Spread && child->child(0)) {
          Value spread = TRY(eval_expr(*child->children[0], scope));
          if (const auto* other = spread.get<std::shared_ptr<const Dict>>()) {
            for (const auto& entry : (*other)->entries) dict->entries.push_back(entry);
          } else if (!spread.is_none()) {
            return xstd::Error(fmt::format("cannot spread {} into dictionary", spread.type_name()));
          }
        }
      }
      return Value(std::shared_ptr<const Dict>(std::move(dict)));
    }
    case Kind::Unary: return eval_unary(node, scope);
    case Kind::Binary: return eval_binary(node, scope);
    case Kind::FieldAccess: {
      Value target = node.children[0]->kind == Kind::MathIdent || node.children[0]->kind == Kind::FieldAccess
                         ? TRY(eval_math_item(*node.children[0], scope))
                         : TRY(eval_expr(*node.children[0], scope));
      return field_of(target, node.text);
    }
    case Kind::FuncCall: return eval_call(node, scope);
    case Kind::Closure: {
      auto func = std::make_shared<Func>();
      func->name = node.text;
      func->closure = &node;
      func->captured = scope;
      return Value(std::shared_ptr<const Func>(std::move(func)));
    }
    case Kind::LetBinding: {
      Value value;
      if (const SNode* init = node.child(0)) value = TRY(eval_expr(*init, scope));
      scope->define(node.text, std::move(value));
      return Value();
    }
    case Kind::SetRule: return eval_set(node, scope);
    case Kind::Conditional: {
      Value condition = TRY(eval_expr(*node.children[0], scope));
      const bool* yes = condition.get<bool>();
      if (!yes) return type_error("boolean", condition);
      if (*yes) return eval_expr(*node.children[1], scope);
      if (const SNode* otherwise = node.child(2)) return eval_expr(*otherwise, scope);
      return Value();
    }
    case Kind::ForLoop: return eval_for(node, scope);
    case Kind::MathAtom:
    case Kind::MathAlignPoint:
    case Kind::Math:
    case Kind::MathAttach:
    case Kind::MathFrac:
    case Kind::MathDelimited:
    case Kind::Space:
    case Kind::Linebreak: return eval_math_item(node, scope);
    default: break;
  }
  return xstd::error("unexpected syntax");
}

xstd::Result<Value> Evaluator::eval_code_block(const SNode& node, const ScopeRef& scope) {
  Enter enter(m_containers);
  Scope* inner = new_scope(scope);
  std::vector<Value> results;
  std::vector<std::pair<Styles, std::size_t>> styles;
  for (const SNode* statement : node.children) {
    Value value = TRY(eval_expr(*statement, inner));
    if (const auto* style = value.get<Styles>()) {
      styles.emplace_back(*style, results.size());
      continue;
    }
    if (!value.is_none()) results.push_back(std::move(value));
  }
  auto join_from = [&](std::size_t from) -> xstd::Result<Value> {
    Value joined;
    for (std::size_t i = from; i < results.size(); ++i) joined = TRY(join_values(joined, results[i]));
    results.resize(from);
    return joined;
  };
  for (auto it = styles.rbegin(); it != styles.rend(); ++it) {
    Value rest = TRY(join_from(it->second));
    Content body = TRY(to_content(rest));
    results.push_back(Value(style_content(it->first, std::move(body))));
  }
  return join_from(0);
}

xstd::Result<Value> Evaluator::eval_unary(const SNode& node, const ScopeRef& scope) {
  Value operand = TRY(eval_expr(*node.children[0], scope));
  switch (node.op) {
    case SOp::Neg: return negate(operand);
    case SOp::Pos:
      if (as_number(operand) || operand.is<Length>() || operand.is<Angle>() || operand.is<Ratio>()) return operand;
      return xstd::Error(fmt::format("cannot apply '+' to {}", operand.type_name()));
    case SOp::Not: {
      const bool* b = operand.get<bool>();
      if (!b) return xstd::Error(fmt::format("cannot apply 'not' to {}", operand.type_name()));
      return Value(!*b);
    }
    default: return xstd::error("unknown operator");
  }
}

xstd::Result<Value> Evaluator::eval_binary(const SNode& node, const ScopeRef& scope) {
  Value a = TRY(eval_expr(*node.children[0], scope));
  if (node.op == SOp::And || node.op == SOp::Or) {
    const bool* x = a.get<bool>();
    if (!x) return xstd::Error(fmt::format("expected boolean, found {}", a.type_name()));
    if (node.op == SOp::And && !*x) return Value(false);
    if (node.op == SOp::Or && *x) return Value(true);
    Value b = TRY(eval_expr(*node.children[1], scope));
    const bool* y = b.get<bool>();
    if (!y) return xstd::Error(fmt::format("expected boolean, found {}", b.type_name()));
    return Value(*y);
  }
  Value b = TRY(eval_expr(*node.children[1], scope));
  switch (node.op) {
    case SOp::Add: return add(a, b);
    case SOp::Sub: return subtract(a, b);
    case SOp::Mul: return multiply(a, b);
    case SOp::Div: return divide(a, b);
    case SOp::Eq: return Value(values_equal(a, b));
    case SOp::Neq: return Value(!values_equal(a, b));
    case SOp::Lt:
    case SOp::Leq:
    case SOp::Gt:
    case SOp::Geq: return compare(node.op, a, b);
    case SOp::In: return contains(a, b);
    case SOp::NotIn: {
      Value in = TRY(contains(a, b));
      return Value(!*in.get<bool>());
    }
    default: return xstd::error("unknown operator");
  }
}

xstd::Result<Args> Evaluator::eval_args(const SNode& node, const ScopeRef& scope) {
  Args args;
  bool math = node.flag;
  for (const SNode* child : node.children) {
    if (child->kind == Kind::Named) {
      Value value = math ? TRY(eval_math_arg(*child->children[0], scope)) : TRY(eval_expr(*child->children[0], scope));
      args.named.emplace_back(std::string(child->text), std::move(value));
    } else if (child->kind == Kind::Spread) {
      if (!child->child(0)) return xstd::error("expected expression");
      Value spread = TRY(eval_expr(*child->children[0], scope));
      if (const auto* other = spread.get<std::shared_ptr<const Args>>()) {
        args.pos.insert(args.pos.end(), (*other)->pos.begin(), (*other)->pos.end());
        args.named.insert(args.named.end(), (*other)->named.begin(), (*other)->named.end());
      } else if (const auto* array = spread.get<std::shared_ptr<const Array>>()) {
        args.pos.insert(args.pos.end(), (*array)->begin(), (*array)->end());
      } else if (const auto* dict = spread.get<std::shared_ptr<const Dict>>()) {
        args.named.insert(args.named.end(), (*dict)->entries.begin(), (*dict)->entries.end());
      } else if (!spread.is_none()) {
        return xstd::Error(fmt::format("cannot spread {}", spread.type_name()));
      }
    } else if (math && child->kind == Kind::Array) {
      Array row;
      row.reserve(child->children.size());
      for (const SNode* cell : child->children) row.push_back(TRY(eval_math_arg(*cell, scope)));
      args.pos.push_back(Value::array(std::move(row)));
    } else if (math) {
      args.pos.push_back(TRY(eval_math_arg(*child, scope)));
    } else {
      args.pos.push_back(TRY(eval_expr(*child, scope)));
    }
  }
  return args;
}

xstd::Result<Value> Evaluator::eval_call(const SNode& node, const ScopeRef& scope) {
  const SNode& callee = *node.children[0];
  const SNode& args_node = *node.children[1];
  if (callee.kind == Kind::FieldAccess) {
    const SNode& target_node = *callee.children[0];
    Value target = target_node.kind == Kind::MathIdent || target_node.kind == Kind::FieldAccess
                       ? TRY(eval_math_item(target_node, scope))
                       : TRY(eval_expr(target_node, scope));
    if (const auto* module = target.get<const Module*>()) {
      const Value* member = (*module)->find(callee.text);
      if (!member) return xstd::Error(fmt::format("module {} does not contain `{}`", (*module)->name, callee.text));
      Args args = TRY(eval_args(args_node, scope));
      return call(*member, std::move(args));
    }
    Args args = TRY(eval_args(args_node, scope));
    return call_method(*this, target, callee.text, std::move(args));
  }
  Value func = callee.kind == Kind::MathIdent ? TRY(lookup(callee, scope, true)) : TRY(eval_expr(callee, scope));
  Args args = TRY(eval_args(args_node, scope));
  return call(func, std::move(args));
}

xstd::Result<void> Evaluator::step() {
  if (++m_steps > kMaxSteps) return xstd::error("evaluation takes too many steps");
  return {};
}

xstd::Result<Value> Evaluator::call(const Value& callee, Args args) {
  TRY(step());
  const auto* func = callee.get<std::shared_ptr<const Func>>();
  if (!func) return xstd::Error(fmt::format("expected function, found {}", callee.type_name()));
  if ((*func)->native) return (*func)->native(*this, args);
  return call_closure(**func, std::move(args));
}

xstd::Result<Value> Evaluator::call_closure(const Func& func, Args args) {
  if (m_call_depth >= kMaxCallDepth) return xstd::error("maximum function call depth exceeded");
  Enter depth(m_call_depth);
  Enter enter(m_containers);
  const SNode& closure = *func.closure;
  const SNode& params = *closure.children[0];
  Scope* scope = new_scope(func.captured);
  std::size_t positional_params = 0;
  for (const SNode* param : params.children) positional_params += param->kind == Kind::Ident;
  std::size_t bound = 0;
  for (const SNode* param : params.children) {
    switch (param->kind) {
      case Kind::Ident: {
        auto value = args.eat();
        if (!value) return xstd::Error(fmt::format("missing argument: {}", param->text));
        scope->define(param->text, std::move(*value));
        bound++;
        break;
      }
      case Kind::Named: {
        auto value = args.take(param->text);
        scope->define(param->text, value ? std::move(*value) : TRY(eval_expr(*param->children[0], scope)));
        break;
      }
      case Kind::Spread: {
        // The sink leaves the positional parameters after it their arguments.
        std::size_t later = positional_params - bound;
        auto collected = std::make_shared<Args>();
        while (args.pos.size() - args.m_next > later) collected->pos.push_back(std::move(*args.eat()));
        collected->named = std::move(args.named);
        args.named.clear();
        if (const SNode* name = param->child(0))
          scope->define(name->text, Value(std::shared_ptr<const Args>(std::move(collected))));
        break;
      }
      default: return xstd::error("expected parameter");
    }
  }
  TRY(args.finish());
  return eval_expr(*closure.children[1], scope);
}

xstd::Result<Value> Evaluator::eval_set(const SNode& node, const ScopeRef& scope) {
  Value target = TRY(eval_expr(*node.children[0], scope));
  const auto* func = target.get<std::shared_ptr<const Func>>();
  Args args = TRY(eval_args(*node.children[1], scope));
  if (func && m_library.is_text(**func)) {
    Styles styles;
    if (auto size = args.take("size")) styles.size = TRY(to_length(*size));
    if (auto fill = args.take("fill")) styles.fill = TRY(to_color(*fill));
    TRY(args.finish());
    return Value(styles);
  }
  if (func && m_library.is_page(**func)) {
    if (m_containers > 0) return xstd::error("page configuration is not allowed inside of containers");
    auto auto_or_length = [](const Value& v) -> xstd::Result<std::optional<Length>> {
      if (v.is<AutoValue>()) return std::optional<Length>();
      return std::optional<Length>(TRY(to_length(v)));
    };
    if (auto width = args.take("width")) m_page.width = TRY(auto_or_length(*width));
    if (auto height = args.take("height")) m_page.height = TRY(auto_or_length(*height));
    if (auto margin = args.take("margin")) m_page.margin = TRY(auto_or_length(*margin));
    TRY(args.finish());
    return Value();
  }
  return xstd::error("only text and page can be set");
}

xstd::Result<Value> Evaluator::eval_for(const SNode& node, const ScopeRef& scope) {
  Value iterable = TRY(eval_expr(*node.children[0], scope));
  const auto* array = iterable.get<std::shared_ptr<const Array>>();
  if (!array) return xstd::Error(fmt::format("cannot loop over {}", iterable.type_name()));
  Value joined;
  for (const Value& item : **array) {
    TRY(step());
    Scope* inner = new_scope(scope);
    inner->define(node.text, item);
    Value result = TRY(eval_expr(*node.children[1], inner));
    joined = TRY(join_values(joined, result));
  }
  return joined;
}

EvalOutput evaluate(const World& world) {
  Evaluator evaluator(world);
  return evaluator.run();
}

}  // namespace xmath::eval
