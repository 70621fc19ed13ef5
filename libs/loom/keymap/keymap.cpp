/*
 * Stores key bindings in the order they are added and finds those that apply to typed keystrokes
 * in a stack of contexts. KeyBinding::make and create turn text into bindings, add_bindings files
 * them by action type, and the lookups return them. A higher index in m_bindings means a later
 * binding, which the ranking relies on. A reader count and a writing flag make add_bindings and
 * bindings_for_input panic if one starts inside the other.
 */
#include "loom/keymap/keymap.h"

#include <algorithm>
#include <set>

#include "loom/app/app.h"
#include "xstd/panic.h"

namespace loom::keymap {

KeyBinding::KeyBinding(std::unique_ptr<action::Action> action, std::vector<keyboard::BindingKeystroke> keystrokes,
                       KeyBindingContextPredicate::Ptr predicate, std::optional<xstd::SharedString> action_input)
    : m_action_input(std::move(action_input)),
      m_action(std::move(action)),
      m_keystrokes(std::move(keystrokes)),
      m_predicate(std::move(predicate)) {}

// The action has a single owner and must be cloned, while the predicate is shared. other must
// still hold an action.
KeyBinding::KeyBinding(const KeyBinding& other)
    : m_action_input(other.m_action_input),
      m_meta(other.m_meta),
      m_action(other.m_action->boxed_clone()),
      m_keystrokes(other.m_keystrokes),
      m_predicate(other.m_predicate) {}

KeyBinding& KeyBinding::operator=(const KeyBinding& other) {
  // The temporary selects move assignment; without one, this line would call this same operator
  // again.
  if (this != &other) *this = KeyBinding(other);
  return *this;
}

std::variant<KeyBinding, keyboard::InvalidKeystrokeError> KeyBinding::make(
    std::string_view keystrokes, std::unique_ptr<action::Action> action, KeyBindingContextPredicate::Ptr predicate,
    const keyboard::KeyboardMapper& mapper, std::optional<xstd::SharedString> action_input) {
  auto parsed = keyboard::parse_keystroke_sequence(keystrokes, mapper);
  if (auto* error = std::get_if<keyboard::InvalidKeystrokeError>(&parsed)) return *error;
  return KeyBinding(std::move(action), std::get<0>(std::move(parsed)), std::move(predicate), std::move(action_input));
}

xstd::Result<KeyBinding> KeyBinding::create(std::string_view keystrokes, std::unique_ptr<action::Action> action,
                                            std::optional<std::string_view> context) {
  // Stays null when no context is given, and such a binding applies in every context.
  KeyBindingContextPredicate::Ptr predicate;
  if (context) {
    auto parsed = key_binding_context_predicate::parse(*context);
    if (parsed.is_error()) {
      return std::move(parsed).error().with_context("invalid binding context " + xstd::debug_quote(*context));
    }
    predicate = std::make_shared<const KeyBindingContextPredicate>(std::move(parsed).value());
  }
  auto made = make(keystrokes, std::move(action), std::move(predicate), keyboard::IdentityMapper());
  if (auto* error = std::get_if<keyboard::InvalidKeystrokeError>(&made)) return error->to_error();
  return std::get<KeyBinding>(std::move(made));
}

namespace {
bool is_no_action(const action::Action& a) { return a.type_id() == type_id<action::no_action::NoAction>(); }
bool is_unbind(const action::Action& a) { return a.type_id() == type_id<action::Unbind>(); }

// Counts a lookup for as long as it runs, so that add_bindings can refuse to change m_bindings
// under it.
struct ReadGuard {
  int& readers;
  bool writing;
  ReadGuard(int& r, bool w) : readers(r), writing(w) {
    if (writing) xstd::panic("keymap already borrowed for writing");
    ++readers;
  }
  ~ReadGuard() { --readers; }
};
}  // namespace

void Keymap::add_bindings(std::vector<KeyBinding> bindings, app::App* app) {
  if (m_writing || m_readers > 0) xstd::panic("keymap already borrowed");
  m_writing = true;
  for (auto& binding : bindings) {
    // Taken before the push, so it is the position the binding will have. The action is also read
    // before the binding is moved.
    const std::size_t index = m_bindings.size();
    if (is_no_action(binding.action()) || is_unbind(binding.action())) {
      m_no_action_and_unbind_indices.push_back(index);
    } else {
      m_binding_indices_by_action_type[binding.action().type_id()].push_back(index);
    }
    m_bindings.push_back(std::move(binding));
  }
  ++m_version;
  // Cleared before the notice goes out, so that code reacting to it can use the keymap without a
  // panic.
  m_writing = false;
  if (app) app->notify_keymap_changed();
}

// The pointers refer to entries of m_bindings, not to copies. add_bindings keeps NoAction and
// Unbind out of this index, so asking for them gives an empty list.
std::vector<const KeyBinding*> Keymap::bindings_for_action(TypeId type) const {
  std::vector<const KeyBinding*> out;
  auto found = m_binding_indices_by_action_type.find(type);
  if (found == m_binding_indices_by_action_type.end()) return out;
  for (auto index : found->second) out.push_back(&m_bindings[index]);
  return out;
}

BindingsForInput Keymap::bindings_for_input(std::span<const keyboard::Keystroke> input,
                                            std::span<const KeyContext> stack) const {
  ReadGuard guard(m_readers, m_writing);
  struct Match {
    std::size_t depth;
    std::size_t index;
  };
  std::vector<Match> matches;
  std::vector<std::size_t> pending;
  const std::size_t length = input.size();
  for (std::size_t index = m_bindings.size(); index-- > 0;) {
    const KeyBinding& binding = m_bindings[index];
    std::size_t depth = stack.size();
    if (binding.predicate()) {
      depth = 0;
      // The longest prefix comes first, so depth is the deepest context where the predicate holds:
      // "Pane" on [Workspace, Pane, Editor] gives 2. Without a predicate the depth is the full
      // stack.
      for (std::size_t n = stack.size(); n >= 1; --n) {
        if (binding.predicate()->eval(stack.first(n), stack)) {
          depth = n;
          break;
        }
      }
      if (depth == 0) continue;
    }
    const auto& keystrokes = binding.keystrokes();
    if (keystrokes.size() < length) continue;
    bool matched = true;
    for (std::size_t i = 0; i < length; ++i) {
      if (!input[i].should_match(keystrokes[i].keystroke)) {
        matched = false;
        break;
      }
    }
    if (!matched) continue;
    // The input is only the beginning of this binding, so more keys could complete it.
    if (keystrokes.size() > length) {
      pending.push_back(index);
    } else {
      matches.push_back({depth, index});
    }
  }
  // Deepest context first, and among equals the later binding; the loop below depends on this
  // order.
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index > b.index;
  });

  BindingsForInput result;
  std::vector<const KeyBinding*> unbinds;
  std::optional<std::size_t> first_index;
  for (const auto& match : matches) {
    const KeyBinding& binding = m_bindings[match.index];
    if (is_no_action(binding.action())) {
      // Ends the search: matches ranked below are dropped, those already collected stay.
      if (!binding.meta() || *binding.meta() == 0) break;
      continue;
    }
    if (is_unbind(binding.action())) {
      unbinds.push_back(&binding);
      continue;
    }
    bool unbound = false;
    // Only unbinds ranked above this match have been collected, so an Unbind cannot remove a
    // binding that outranks it.
    for (const KeyBinding* unbind : unbinds) {
      const auto& target = static_cast<const action::Unbind&>(unbind->action()).action_name;
      if (unbind->keystrokes() == binding.keystrokes() && target.view() == binding.action().name()) {
        unbound = true;
        break;
      }
    }
    if (unbound) continue;
    if (!first_index) first_index = match.index;
    result.bindings.push_back(binding);
  }

  // Oldest first, so a later NoAction or Unbind removes an equal sequence added before it, and a
  // binding after that can bring it back.
  std::sort(pending.begin(), pending.end());
  std::vector<std::vector<keyboard::BindingKeystroke>> sequences;
  for (std::size_t index : pending) {
    // Pending bindings older than the best surviving match do not count: with that match at index
    // 5, one at 3 is ignored and one at 7 is considered.
    if (first_index && index < *first_index) continue;
    const KeyBinding& binding = m_bindings[index];
    auto found = std::find(sequences.begin(), sequences.end(), binding.keystrokes());
    if (is_no_action(binding.action()) || is_unbind(binding.action())) {
      if (found != sequences.end()) sequences.erase(found);
    } else if (found == sequences.end()) {
      sequences.push_back(binding.keystrokes());
    }
  }
  result.pending = !sequences.empty();
  return result;
}

}  // namespace loom::keymap
