#pragma once
// DispatchTree: one node per element of a frame, with the element's key
// context, focus id, view id and key, modifier and action listeners. Key
// events and actions travel the dispatch path (root to focused node),
// inward in the capture phase and outward in the bubble phase.

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "loom/action/action.h"
#include "loom/entity/entity_id.h"
#include "loom/entity/entity_id_set.h"
#include "loom/focus/focus_handle.h"
#include "loom/keymap/keymap.h"
#include "xstd/panic.h"
#include "xstd/unique_function.h"
#include "loom/window/input_event.h"

namespace loom::app {
class App;
}
namespace loom::window {
class Window;
}

namespace loom::dispatch {

using window::DispatchPhase;
using DispatchNodeId = std::size_t;

using KeyListener = std::shared_ptr<xstd::UniqueFunction<void(const window::KeyEvent&, DispatchPhase, window::Window&, app::App&)>>;
using ActionListenerFn =
    std::shared_ptr<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, window::Window&, app::App&)>>;
using ModifiersListener =
    std::shared_ptr<xstd::UniqueFunction<void(const window::ModifiersChangedEvent&, window::Window&, app::App&)>>;

struct ActionListener {
  TypeId action_type;
  ActionListenerFn listener;
};

// A node's place in the tree, as `DispatchTree::node` reports it.
struct DispatchNode {
  std::optional<DispatchNodeId> parent;
  std::optional<focus::FocusId> focus_id;
  std::optional<entity::EntityId> view_id;
};

// A typed keystroke to run again with the bindings found for it.
struct Replay {
  keyboard::Keystroke keystroke;
  std::vector<keymap::KeyBinding> bindings;
};

class DispatchTree {
 public:
  explicit DispatchTree(std::shared_ptr<keymap::Keymap> keymap) : m_keymap(std::move(keymap)) {}

  void clear();
  // Drops the nodes from `len` on, which must all be closed.
  void truncate(std::size_t len);
  // NOTE: the steps every element takes (push, pop, make current, view id)
  // are inline: a frame runs them for thousands of elements.
  DispatchNodeId push_node() {
    const DispatchNodeId id = m_nodes.size();
    if (id >= kNoExtras) [[unlikely]] too_many_nodes();
    const std::uint32_t up = m_node_stack.empty() ? 0 : static_cast<std::uint32_t>(id - m_node_stack.back());
    m_nodes.push_back(Slot {up, 0, kNoExtras, 0, 0, 0, entity::EntityId::null().as_u64()});
    m_node_stack.push_back(id);
    return id;
  }
  void pop_node() {
    if (m_node_stack.empty()) [[unlikely]] xstd::panic("dispatch tree: pop of an empty node stack");
    close_top();
  }
  void set_key_context(keymap::KeyContext context);
  void set_focus_id(focus::FocusId id);
  void set_view_id(entity::EntityId id) {
    if (!m_view_stack.empty() && m_view_stack.back() == id) return;
    mark_view(id);
  }
  DispatchNodeId active_node_id() const {
    if (m_node_stack.empty()) [[unlikely]] xstd::panic("dispatch tree: no active node");
    return m_node_stack.back();
  }
  void make_node_current(DispatchNodeId id) {
    const Slot& target = slot(id);
    // The nodes opened since the parent close (mostly a sibling painted
    // before); the node opens on top of its parent.
    if (target.up != 0) {
      const DispatchNodeId parent = id - target.up;
      while (!m_node_stack.empty() && m_node_stack.back() != parent) close_top();
      if (m_node_stack.empty()) [[unlikely]] return rebuild_stacks(id);
    } else {
      while (!m_node_stack.empty()) close_top();
    }
    m_node_stack.push_back(id);
    if (target.marks & kView) m_view_stack.push_back(target.view());
    if (target.marks & kContext) [[unlikely]] push_context(target.extras);
  }
  // Appends the source's nodes [start, end), a run of whole subtrees, under
  // the active node, as if each had been pushed, given its context, focus id
  // and view id, and popped again; their listeners move over and the source
  // nodes keep empty lists. True when one of them carries `focus`.
  bool reuse_nodes(DispatchTree& source, std::size_t start, std::size_t end, std::optional<focus::FocusId> focus);
  void on_key_event(KeyListener listener) { active_extras().key_listeners.push_back(std::move(listener)); }
  void on_modifiers_changed(ModifiersListener listener) {
    active_extras().modifiers_changed_listeners.push_back(std::move(listener));
  }
  void on_action(TypeId type, ActionListenerFn listener) {
    active_extras().action_listeners.push_back({type, std::move(listener)});
  }

  DispatchNodeId focusable_node_id(std::optional<focus::FocusId> id) const;
  std::vector<DispatchNodeId> dispatch_path(DispatchNodeId node) const;
  std::vector<focus::FocusId> focus_path(std::optional<focus::FocusId> focused) const;
  bool is_focus_ancestor(focus::FocusId a, focus::FocusId b) const;
  std::vector<keymap::KeyContext> context_stack(const std::vector<DispatchNodeId>& path) const;
  DispatchNode node(DispatchNodeId id) const;
  // A node's listeners and key context (empty lists and none without).
  const std::vector<KeyListener>& key_listeners(DispatchNodeId id) const { return extras_of(id).key_listeners; }
  const std::vector<ActionListener>& action_listeners(DispatchNodeId id) const {
    return extras_of(id).action_listeners;
  }
  const std::vector<ModifiersListener>& modifiers_changed_listeners(DispatchNodeId id) const {
    return extras_of(id).modifiers_changed_listeners;
  }
  const std::optional<keymap::KeyContext>& key_context(DispatchNodeId id) const { return extras_of(id).context; }
  // The node of the view with this id, if the frame drew it.
  std::optional<DispatchNodeId> view_node(entity::EntityId id) const;
  std::size_t len() const { return m_nodes.size(); }

  keymap::BindingsForInput bindings_for_input(std::span<const keyboard::Keystroke> input,
                                              const std::vector<DispatchNodeId>& path) const;
  // (remaining keystrokes, one replay) for the longest prefix with bindings.
  std::pair<std::vector<keyboard::Keystroke>, std::vector<Replay>> replay_prefix(
      std::vector<keyboard::Keystroke> input, const std::vector<DispatchNodeId>& path) const;
  std::vector<Replay> flush_dispatch(std::vector<keyboard::Keystroke> input,
                                     const std::vector<DispatchNodeId>& path) const;
  const std::shared_ptr<keymap::Keymap>& keymap() const { return m_keymap; }

 private:
  // A node as stored. Listeners and the key context sit in the side table
  // `m_extras`, since most nodes carry neither: a frame copies, reuses and
  // clears nodes by the thousand.
  static constexpr std::uint32_t kNoExtras = 0xffffffffu;
  // What a node carries besides its place; `kBelow`: a node under it does.
  enum Mark : std::uint8_t { kFocus = 1, kView = 2, kContext = 4, kExtras = 8, kBelow = 16 };
  static constexpr std::uint8_t kCarried = kFocus | kView | kContext | kExtras;
  // NOTE: a trivial type (no member initializers, ids as plain words), so
  // that a reused run is copied as one block of bytes.
  struct Slot {
    // The distance back to the parent, 0 for a root: a run of nodes copied
    // elsewhere keeps the links inside it as they are.
    std::uint32_t up;
    // The nodes pushed while it was open, itself included (all of them
    // below it), once closed; 0 before. Reuse steps over whole subtrees.
    std::uint32_t extent;
    std::uint32_t extras;
    std::uint8_t marks;
    // Meaningful under `kFocus` and `kView`.
    std::uint32_t focus_version;
    std::uint32_t focus_index;
    std::uint64_t view_bits;

    focus::FocusId focus() const { return {focus_version, focus_index}; }
    void set_focus(focus::FocusId id) {
      focus_version = id.version;
      focus_index = id.index;
    }
    entity::EntityId view() const { return entity::EntityId::from_u64(view_bits); }
  };
  static_assert(std::is_trivial_v<Slot>);
  struct Extras {
    DispatchNodeId node { 0 };
    std::vector<KeyListener> key_listeners;
    std::vector<ActionListener> action_listeners;
    std::vector<ModifiersListener> modifiers_changed_listeners;
    std::optional<keymap::KeyContext> context;
  };
  const Slot& slot(DispatchNodeId id) const {
    if (id >= m_nodes.size()) [[unlikely]] xstd::panic("dispatch node id out of range");
    return m_nodes[id];
  }
  // Closes the top of the (non-empty) node stack.
  void close_top() {
    const DispatchNodeId id = m_node_stack.back();
    m_node_stack.pop_back();
    Slot& popped = m_nodes[id];
    if (popped.extent == 0) popped.extent = static_cast<std::uint32_t>(m_nodes.size() - id);
    if ((popped.marks & kView) && !m_view_stack.empty()) m_view_stack.pop_back();
    if (popped.marks & kContext) [[unlikely]] drop_context();
  }
  // The key context stack's rare steps, out of the hot paths.
  [[gnu::noinline]] void drop_context();
  [[gnu::noinline]] void push_context(std::uint32_t extras);
  void mark_view(entity::EntityId id);
  [[noreturn, gnu::noinline]] static void too_many_nodes();
  std::optional<DispatchNodeId> parent_of(DispatchNodeId id) const {
    const Slot& s = slot(id);
    return s.up == 0 ? std::nullopt : std::optional<DispatchNodeId>(id - s.up);
  }
  const Extras& extras_of(DispatchNodeId id) const;
  // A reused node's listeners, view id and focus id; true when it holds `focus`.
  bool mend_reused(DispatchTree& source, DispatchNodeId id, std::size_t base, std::optional<entity::EntityId> outer_view,
                   std::optional<focus::FocusId> focus);
  Extras& active_extras();
  // Marks the ancestors of a node that carries something `kBelow`.
  void mark_ancestors(DispatchNodeId id);
  // Reuse of the nodes [from, to) of the run at `base` one by one.
  bool mend_run(DispatchTree& source, std::size_t base, std::uint32_t from, std::uint32_t to,
                std::optional<DispatchNodeId> outer, std::optional<focus::FocusId> focus);
  // The stacks of a node whose parent is not open: its ancestry, itself on top.
  void rebuild_stacks(DispatchNodeId id);
  void record_view_node(entity::EntityId id, DispatchNodeId node) {
    m_view_records.emplace_back(id, node);
    m_view_index_built = false;
  }
  void build_view_index() const;

  std::vector<Extras> m_extras;
  std::vector<DispatchNodeId> m_node_stack;
  std::vector<keymap::KeyContext> m_context_stack;
  std::vector<entity::EntityId> m_view_stack;
  std::vector<Slot> m_nodes;
  std::unordered_map<focus::FocusId, DispatchNodeId> m_focusable_nodes;
  // Each view's node, in the order recorded (a later one wins). Most frames
  // look up a few views at most, so the index is built only for many.
  std::vector<std::pair<entity::EntityId, DispatchNodeId>> m_view_records;
  mutable bool m_view_index_built { false };
  mutable std::uint32_t m_view_lookups { 0 };
  mutable entity::EntityIdSet m_view_index;
  mutable std::vector<DispatchNodeId> m_view_index_nodes;
  std::shared_ptr<keymap::Keymap> m_keymap;
};

}  // namespace loom::dispatch
