#pragma once
// Binding predicates: a small boolean language over the key contexts of the
// focused element and its ancestors.
//
//   "TextInput"                  the innermost context has TextInput
//   "Editor && mode == full"     and, equality of a context value
//   "Workspace > Pane"           a Pane context inside a Workspace context
//   "!Menu"                      no context on the stack has Menu

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "loom/keymap/key_context.h"
#include "xstd/result.h"

namespace loom::keymap {

class KeyBindingContextPredicate {
 public:
  enum class Kind { Identifier, Equal, NotEqual, Child, Not, And, Or };
  using Ptr = std::shared_ptr<const KeyBindingContextPredicate>;

  static KeyBindingContextPredicate identifier(std::string name);
  static KeyBindingContextPredicate equal(std::string left, std::string right, bool not_equal = false);
  static KeyBindingContextPredicate unary_not(KeyBindingContextPredicate operand);
  static KeyBindingContextPredicate binary(Kind kind, KeyBindingContextPredicate left, KeyBindingContextPredicate right);

  Kind kind() const { return m_kind; }
  // Whether it holds with `considered` (outermost first) and `all` contexts.
  bool eval(std::span<const KeyContext> considered, std::span<const KeyContext> all) const;
  bool eval(std::span<const KeyContext> stack) const { return eval(stack, stack); }
  // "Or(And(a, b), c)"
  std::string debug() const;
  friend bool operator==(const KeyBindingContextPredicate& a, const KeyBindingContextPredicate& b);

 private:
  Kind m_kind { Kind::Identifier };
  std::string m_left;
  std::string m_right;
  std::shared_ptr<const KeyBindingContextPredicate> m_a;
  std::shared_ptr<const KeyBindingContextPredicate> m_b;
};

namespace key_binding_context_predicate {
xstd::Result<KeyBindingContextPredicate> parse(std::string_view text);
}

}  // namespace loom::keymap
