#include "loom/dispatch/dispatch_tree.h"

#include <algorithm>

#include "xstd/panic.h"

namespace loom::dispatch {

void DispatchTree::clear() {
  m_extras.clear();
  m_node_stack.clear();
  m_context_stack.clear();
  m_view_stack.clear();
  m_nodes.clear();
  m_focusable_nodes.clear();
  m_view_ids.clear();
  m_view_id_nodes.clear();
}

void DispatchTree::truncate(std::size_t len) {
  if (len >= m_nodes.size()) return;
  for (auto open : m_node_stack)
    if (open >= len) xstd::panic("dispatch tree: truncating an open node");
  m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(len), m_nodes.end());
  // Side-table entries come in the order nodes asked for them, not node
  // order: drop those of the cut nodes and renumber the rest.
  std::erase_if(m_extras, [&](const Extras& extras) { return extras.node >= len; });
  for (std::size_t i = 0; i < m_extras.size(); ++i) m_nodes[m_extras[i].node].extras = static_cast<std::uint32_t>(i);
  std::erase_if(m_focusable_nodes, [&](const auto& entry) { return entry.second >= len; });
  std::vector<std::pair<entity::EntityId, DispatchNodeId>> kept;
  for (std::size_t i = 0; i < m_view_id_nodes.size(); ++i) {
    if (m_view_id_nodes[i] < len) kept.emplace_back(*(m_view_ids.begin() + static_cast<std::ptrdiff_t>(i)), m_view_id_nodes[i]);
  }
  m_view_ids.clear();
  m_view_id_nodes.clear();
  for (const auto& [id, node] : kept) record_view_node(id, node);
}

const DispatchTree::Extras& DispatchTree::extras_of(DispatchNodeId id) const {
  static const Extras kNone;
  const DispatchNode& n = node(id);
  return n.extras == DispatchNode::kNoExtras ? kNone : m_extras[n.extras];
}

DispatchTree::Extras& DispatchTree::active_extras() {
  const DispatchNodeId id = active_node_id();
  DispatchNode& n = m_nodes[id];
  if (n.extras == DispatchNode::kNoExtras) {
    n.extras = static_cast<std::uint32_t>(m_extras.size());
    m_extras.emplace_back().node = id;
  }
  return m_extras[n.extras];
}

void DispatchTree::record_view_node(entity::EntityId id, DispatchNodeId node) {
  if (m_view_ids.insert(id)) {
    m_view_id_nodes.push_back(node);
  } else {
    m_view_id_nodes[*m_view_ids.position(id)] = node;
  }
}

DispatchNodeId DispatchTree::push_node() {
  DispatchNode node;
  if (!m_node_stack.empty()) node.parent = m_node_stack.back();
  m_nodes.push_back(std::move(node));
  m_node_stack.push_back(m_nodes.size() - 1);
  return m_nodes.size() - 1;
}

void DispatchTree::pop_node() {
  if (m_node_stack.empty()) xstd::panic("dispatch tree: pop of an empty node stack");
  const DispatchNode& popped = m_nodes[m_node_stack.back()];
  if (has_context(popped) && !m_context_stack.empty()) m_context_stack.pop_back();
  if (popped.view_id && !m_view_stack.empty()) m_view_stack.pop_back();
  m_node_stack.pop_back();
}

DispatchNodeId DispatchTree::active_node_id() const {
  if (m_node_stack.empty()) xstd::panic("dispatch tree: no active node");
  return m_node_stack.back();
}

DispatchNode& DispatchTree::active_node() { return m_nodes[active_node_id()]; }

void DispatchTree::set_key_context(keymap::KeyContext context) {
  active_extras().context = context;
  m_context_stack.push_back(std::move(context));
}

void DispatchTree::set_focus_id(focus::FocusId id) {
  const DispatchNodeId node = active_node_id();
  m_nodes[node].focus_id = id;
  m_focusable_nodes.insert_or_assign(id, node);
}

void DispatchTree::set_view_id(entity::EntityId id) {
  if (!m_view_stack.empty() && m_view_stack.back() == id) return;
  const DispatchNodeId node = active_node_id();
  m_nodes[node].view_id = id;
  record_view_node(id, node);
  m_view_stack.push_back(id);
}

void DispatchTree::make_node_current(DispatchNodeId id) {
  const DispatchNode& target = node(id);
  auto enter = [&] {
    m_node_stack.push_back(id);
    if (target.view_id) m_view_stack.push_back(*target.view_id);
    if (has_context(target)) m_context_stack.push_back(*m_extras[target.extras].context);
  };
  auto fits = [&] {
    return target.parent ? (!m_node_stack.empty() && m_node_stack.back() == *target.parent) : m_node_stack.empty();
  };
  if (fits()) return enter();
  while (!m_node_stack.empty() && !(target.parent && m_node_stack.back() == *target.parent)) pop_node();
  if (fits()) return enter();
  // The parent is not open: rebuild the stacks from the node's ancestry.
  m_node_stack.clear();
  m_view_stack.clear();
  m_context_stack.clear();
  for (std::optional<DispatchNodeId> current = id; current; current = m_nodes[*current].parent) {
    const DispatchNode& n = m_nodes[*current];
    m_node_stack.push_back(*current);
    if (n.view_id) m_view_stack.push_back(*n.view_id);
    if (has_context(n)) m_context_stack.push_back(*m_extras[n.extras].context);
  }
  std::reverse(m_node_stack.begin(), m_node_stack.end());
  std::reverse(m_view_stack.begin(), m_view_stack.end());
  std::reverse(m_context_stack.begin(), m_context_stack.end());
}

bool DispatchTree::reuse_nodes(DispatchTree& source, std::size_t start, std::size_t end,
                               std::optional<focus::FocusId> focus) {
  if (start >= end) return false;
  if (end > source.m_nodes.size()) xstd::panic("dispatch tree: reused nodes lie outside the source");
  const std::size_t base = m_nodes.size();
  const std::optional<DispatchNodeId> outer =
      m_node_stack.empty() ? std::nullopt : std::optional<DispatchNodeId>(m_node_stack.back());
  const std::optional<entity::EntityId> outer_view =
      m_view_stack.empty() ? std::nullopt : std::optional<entity::EntityId>(m_view_stack.back());
  const std::size_t needed = base + (end - start);
  if (needed > m_nodes.capacity()) m_nodes.reserve(std::max(needed, 2 * m_nodes.capacity()));
  // The run comes over as one block; then each node is mended in place.
  m_nodes.insert(m_nodes.end(), source.m_nodes.begin() + static_cast<std::ptrdiff_t>(start),
                 source.m_nodes.begin() + static_cast<std::ptrdiff_t>(end));
  bool focused = false;
  for (DispatchNodeId id = base; id < needed; ++id) {
    DispatchNode& node = m_nodes[id];
    // Nodes come in push order, so a parent inside the run precedes its
    // children; a parent before the run is the node the run was drawn under.
    if (node.parent && *node.parent >= start) {
      *node.parent += base - start;
    } else {
      node.parent = outer;
    }
    // Most nodes carry nothing but their place in the tree.
    if (node.extras != DispatchNode::kNoExtras || node.focus_id || node.view_id) [[unlikely]] {
      if (mend_reused(source, id, base, outer_view, focus)) focused = true;
    }
  }
  return focused;
}

bool DispatchTree::mend_reused(DispatchTree& source, DispatchNodeId id, std::size_t base,
                               std::optional<entity::EntityId> outer_view, std::optional<focus::FocusId> focus) {
  DispatchNode& node = m_nodes[id];
  if (node.extras != DispatchNode::kNoExtras) {
    Extras& old = source.m_extras[node.extras];
    node.extras = static_cast<std::uint32_t>(m_extras.size());
    Extras& moved = m_extras.emplace_back();
    moved.node = id;
    moved.key_listeners.swap(old.key_listeners);
    moved.action_listeners.swap(old.action_listeners);
    moved.modifiers_changed_listeners.swap(old.modifiers_changed_listeners);
    moved.context = old.context;
  }
  if (node.view_id) {
    // As set_view_id: a node repeating its nearest enclosing view names none.
    std::optional<entity::EntityId> enclosing = outer_view;
    for (auto p = node.parent; p && *p >= base; p = m_nodes[*p].parent) {
      if (m_nodes[*p].view_id) {
        enclosing = m_nodes[*p].view_id;
        break;
      }
    }
    if (enclosing != node.view_id) {
      record_view_node(*node.view_id, id);
    } else {
      node.view_id.reset();
    }
  }
  if (!node.focus_id) return false;
  m_focusable_nodes.insert_or_assign(*node.focus_id, id);
  return focus == node.focus_id;
}

const DispatchNode& DispatchTree::node(DispatchNodeId id) const {
  if (id >= m_nodes.size()) xstd::panic("dispatch node id out of range");
  return m_nodes[id];
}

DispatchNodeId DispatchTree::focusable_node_id(std::optional<focus::FocusId> id) const {
  if (!id) return 0;
  auto found = m_focusable_nodes.find(*id);
  return found == m_focusable_nodes.end() ? 0 : found->second;
}

std::vector<DispatchNodeId> DispatchTree::dispatch_path(DispatchNodeId id) const {
  std::vector<DispatchNodeId> path;
  if (m_nodes.empty()) return path;
  for (std::optional<DispatchNodeId> current = id; current; current = node(*current).parent) path.push_back(*current);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<focus::FocusId> DispatchTree::focus_path(std::optional<focus::FocusId> focused) const {
  std::vector<focus::FocusId> out;
  if (!focused || !m_focusable_nodes.contains(*focused)) return out;
  for (auto id : dispatch_path(focusable_node_id(focused)))
    if (m_nodes[id].focus_id) out.push_back(*m_nodes[id].focus_id);
  return out;
}

bool DispatchTree::is_focus_ancestor(focus::FocusId a, focus::FocusId b) const {
  if (a == b) return true;
  auto na = m_focusable_nodes.find(a);
  auto nb = m_focusable_nodes.find(b);
  if (na == m_focusable_nodes.end() || nb == m_focusable_nodes.end()) return false;
  for (std::optional<DispatchNodeId> current = nb->second; current; current = m_nodes[*current].parent)
    if (*current == na->second) return true;
  return false;
}

std::vector<keymap::KeyContext> DispatchTree::context_stack(const std::vector<DispatchNodeId>& path) const {
  std::vector<keymap::KeyContext> stack;
  for (auto id : path)
    if (has_context(m_nodes[id])) stack.push_back(*m_extras[m_nodes[id].extras].context);
  return stack;
}

keymap::BindingsForInput DispatchTree::bindings_for_input(std::span<const keyboard::Keystroke> input,
                                                          const std::vector<DispatchNodeId>& path) const {
  auto stack = context_stack(path);
  return m_keymap->bindings_for_input(input, stack);
}

std::pair<std::vector<keyboard::Keystroke>, std::vector<Replay>> DispatchTree::replay_prefix(
    std::vector<keyboard::Keystroke> input, const std::vector<DispatchNodeId>& path) const {
  for (std::size_t length = input.size(); length >= 1; --length) {
    auto found = bindings_for_input(std::span<const keyboard::Keystroke>(input.data(), length), path);
    if (!found.bindings.empty()) {
      Replay replay {input[length - 1], std::move(found.bindings)};
      input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
      return {std::move(input), {std::move(replay)}};
    }
  }
  Replay replay {input.front(), {}};
  input.erase(input.begin());
  return {std::move(input), {std::move(replay)}};
}

std::vector<Replay> DispatchTree::flush_dispatch(std::vector<keyboard::Keystroke> input,
                                                 const std::vector<DispatchNodeId>& path) const {
  std::vector<Replay> replays;
  while (!input.empty()) {
    auto [rest, found] = replay_prefix(std::move(input), path);
    input = std::move(rest);
    for (auto& replay : found) replays.push_back(std::move(replay));
  }
  return replays;
}

}  // namespace loom::dispatch
