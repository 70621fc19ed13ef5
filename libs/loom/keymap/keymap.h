#pragma once
// Key bindings and the keymap. A binding joins a keystroke sequence, an
// action and an optional context predicate; the keymap holds every binding
// of the application in order of addition and resolves typed keystrokes:
// deeper context matches first, then later additions first; NoAction hides
// everything below it and Unbind hides the named action's bindings of the
// same keystrokes.
//
//   keymap.add_bindings(app, {
//       KeyBinding::create("enter", std::make_unique<Send>(), "ConversationInput").value(),
//   });

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/action/action.h"
#include "loom/keyboard/keystroke.h"
#include "loom/keymap/key_binding_context_predicate.h"
#include "loom/keymap/key_context.h"
#include "loom/util/type_id.h"
#include "xstd/result.h"

namespace loom::app {
class App;
}

namespace loom::keymap {

class KeyBinding {
 public:
  KeyBinding(std::unique_ptr<action::Action> action, std::vector<keyboard::BindingKeystroke> keystrokes,
             KeyBindingContextPredicate::Ptr predicate, std::optional<xstd::SharedString> action_input = std::nullopt);
  KeyBinding(const KeyBinding& other);
  KeyBinding& operator=(const KeyBinding& other);
  KeyBinding(KeyBinding&&) noexcept = default;
  KeyBinding& operator=(KeyBinding&&) noexcept = default;

  // key_binding::new: parses the keystroke sequence with the mapper.
  static std::variant<KeyBinding, keyboard::InvalidKeystrokeError> make(
      std::string_view keystrokes, std::unique_ptr<action::Action> action, KeyBindingContextPredicate::Ptr predicate,
      const keyboard::KeyboardMapper& mapper, std::optional<xstd::SharedString> action_input = std::nullopt);
  // Parses the predicate text too; either failure is an error naming what
  // was wrong.
  static xstd::Result<KeyBinding> create(std::string_view keystrokes, std::unique_ptr<action::Action> action,
                                         std::optional<std::string_view> context = std::nullopt);

  const action::Action& action() const { return *m_action; }
  const std::vector<keyboard::BindingKeystroke>& keystrokes() const { return m_keystrokes; }
  const KeyBindingContextPredicate::Ptr& predicate() const { return m_predicate; }
  std::optional<std::uint32_t> meta() const { return m_meta; }
  void set_meta(std::optional<std::uint32_t> meta) { m_meta = meta; }

 private:
  std::optional<xstd::SharedString> m_action_input;
  std::optional<std::uint32_t> m_meta;
  std::unique_ptr<action::Action> m_action;
  std::vector<keyboard::BindingKeystroke> m_keystrokes;
  KeyBindingContextPredicate::Ptr m_predicate;
};

struct BindingsForInput {
  std::vector<KeyBinding> bindings;  // in precedence order
  bool pending { false };
};

class Keymap {
 public:
  // Appends the bindings, raises the version and, with an application,
  // queues the keymap-changed effect (every window refreshes).
  void add_bindings(std::vector<KeyBinding> bindings, app::App* app = nullptr);
  BindingsForInput bindings_for_input(std::span<const keyboard::Keystroke> input,
                                      std::span<const KeyContext> context_stack) const;

  const std::vector<KeyBinding>& bindings() const { return m_bindings; }
  std::uint64_t version() const { return m_version; }
  // Bindings of one action type, in order of addition.
  std::vector<const KeyBinding*> bindings_for_action(TypeId type) const;

 private:
  std::vector<KeyBinding> m_bindings;
  std::vector<std::size_t> m_no_action_and_unbind_indices;
  std::unordered_map<TypeId, std::vector<std::size_t>, TypeIdHash> m_binding_indices_by_action_type;
  std::uint64_t m_version { 0 };
  mutable int m_readers { 0 };
  bool m_writing { false };
};

}  // namespace loom::keymap
