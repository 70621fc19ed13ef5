#include "loom/dispatch/dispatch_tree.h"

#include <algorithm>

#include "xstd/panic.h"

namespace loom::dispatch {

void DispatchTree::clear() {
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
  std::erase_if(m_focusable_nodes, [&](const auto& entry) { return entry.second >= len; });
  std::vector<std::pair<entity::EntityId, DispatchNodeId>> kept;
  for (std::size_t i = 0; i < m_view_id_nodes.size(); ++i) {
    if (m_view_id_nodes[i] < len) kept.emplace_back(*(m_view_ids.begin() + static_cast<std::ptrdiff_t>(i)), m_view_id_nodes[i]);
  }
  m_view_ids.clear();
  m_view_id_nodes.clear();
  for (const auto& [id, node] : kept) record_view_node(id, node);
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
  if (popped.context && !m_context_stack.empty()) m_context_stack.pop_back();
  if (popped.view_id && !m_view_stack.empty()) m_view_stack.pop_back();
  m_node_stack.pop_back();
}

DispatchNodeId DispatchTree::active_node_id() const {
  if (m_node_stack.empty()) xstd::panic("dispatch tree: no active node");
  return m_node_stack.back();
}

DispatchNode& DispatchTree::active_node() { return m_nodes[active_node_id()]; }

void DispatchTree::set_key_context(keymap::KeyContext context) {
  active_node().context = context;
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
    if (target.context) m_context_stack.push_back(*target.context);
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
    if (n.context) m_context_stack.push_back(*n.context);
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
  bool focused = false;
  for (std::size_t i = start; i < end; ++i) {
    DispatchNode& from = source.m_nodes[i];
    const DispatchNodeId id = m_nodes.size();
    DispatchNode& node = m_nodes.emplace_back();
    // Nodes come in push order, so a parent inside the run precedes its
    // children; a parent before the run is the node the run was drawn under.
    node.parent = from.parent && *from.parent >= start ? std::optional(*from.parent - start + base) : outer;
    // Most nodes carry nothing but their place in the tree.
    if (!from.key_listeners.empty()) node.key_listeners.swap(from.key_listeners);
    if (!from.action_listeners.empty()) node.action_listeners.swap(from.action_listeners);
    if (!from.modifiers_changed_listeners.empty()) node.modifiers_changed_listeners.swap(from.modifiers_changed_listeners);
    if (from.context) node.context = from.context;
    if (from.focus_id) {
      node.focus_id = from.focus_id;
      m_focusable_nodes.insert_or_assign(*from.focus_id, id);
      if (focus == from.focus_id) focused = true;
    }
    if (from.view_id) {
      // As set_view_id: a node repeating its nearest enclosing view names none.
      std::optional<entity::EntityId> enclosing = outer_view;
      for (auto p = node.parent; p && *p >= base; p = m_nodes[*p].parent) {
        if (m_nodes[*p].view_id) {
          enclosing = m_nodes[*p].view_id;
          break;
        }
      }
      if (enclosing != from.view_id) {
        node.view_id = from.view_id;
        record_view_node(*from.view_id, id);
      }
    }
  }
  return focused;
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
    if (m_nodes[id].context) stack.push_back(*m_nodes[id].context);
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
