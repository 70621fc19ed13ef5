/*
 * Stores the tree as one flat array in push order, each node naming its parent by the distance
 * back to it, so a subtree is a contiguous run that can be copied whole. Stacks of open nodes,
 * views and key contexts decide where setters write and are rebuilt when painting returns to a
 * node. Listeners and contexts sit in a side table reached by index, and focus ids and views have
 * their own lookups, so truncation and reuse must keep all of these in step with the array.
 * Lookups climb the parent links and turn the result around, giving paths that start at the root.
 */
#include "loom/dispatch/dispatch_tree.h"

#include <algorithm>

#include "xstd/panic.h"

namespace loom::dispatch {

namespace {
// Past this many lookups in one frame, the views get an index.
constexpr std::uint32_t kScannedViewLookups = 8;
}  // namespace

// The lookup count restarts with the tree, so the next frame scans again before it pays for an
// index. The old index contents may stay, since building one clears them first.
void DispatchTree::clear() {
  m_extras.clear();
  m_node_stack.clear();
  m_context_stack.clear();
  m_view_stack.clear();
  m_nodes.clear();
  // An unordered map's clear wipes its whole bucket array, even when empty.
  if (!m_focusable_nodes.empty()) m_focusable_nodes.clear();
  m_view_records.clear();
  m_view_index_built = false;
  m_view_lookups = 0;
}

// A length at or past the end changes nothing. The open nodes are checked first because the node
// stack would otherwise keep ids of erased slots.
void DispatchTree::truncate(std::size_t len) {
  if (len >= m_nodes.size()) return;
  for (auto open : m_node_stack)
    if (open >= len) xstd::panic("dispatch tree: truncating an open node");
  // The closed subtrees that reach past the cut hold the first cut node.
  for (std::size_t p = len; m_nodes[p].up != 0;) {
    p -= m_nodes[p].up;
    // With a node at 2 of extent 5 (nodes 2 to 6) and a cut at 4, the extent becomes 2. Open
    // ancestors hold 0 and are left alone; they get their extent when they close.
    if (m_nodes[p].extent > len - p) m_nodes[p].extent = static_cast<std::uint32_t>(len - p);
  }
  m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(len), m_nodes.end());
  // Side-table entries come in the order nodes asked for them, not node
  // order: drop those of the cut nodes and renumber the rest.
  std::erase_if(m_extras, [&](const Extras& extras) { return extras.node >= len; });
  // Erasing closed the gaps in the side table, so the index each surviving node holds may be
  // stale. The back reference in the entry tells which node to correct.
  for (std::size_t i = 0; i < m_extras.size(); ++i) m_nodes[m_extras[i].node].extras = static_cast<std::uint32_t>(i);
  std::erase_if(m_focusable_nodes, [&](const auto& entry) { return entry.second >= len; });
  std::erase_if(m_view_records, [&](const auto& record) { return record.second >= len; });
  m_view_index_built = false;
}

DispatchNode DispatchTree::node(DispatchNodeId id) const {
  const Slot& s = slot(id);
  DispatchNode n;
  if (s.up != 0) n.parent = id - s.up;
  if (s.marks & kFocus) n.focus_id = s.focus();
  if (s.marks & kView) n.view_id = s.view();
  return n;
}

// Nodes without an entry share one empty record, so callers can take references without a null
// case. A reference into the side table lasts only until the table changes.
const DispatchTree::Extras& DispatchTree::extras_of(DispatchNodeId id) const {
  static const Extras kNone;
  const Slot& s = slot(id);
  return s.extras == kNoExtras ? kNone : m_extras[s.extras];
}

// Creates the entry on first use, so plain nodes cost no side-table space. The returned reference
// must be used before another node adds an entry, as that can move the table.
DispatchTree::Extras& DispatchTree::active_extras() {
  const DispatchNodeId id = active_node_id();
  Slot& s = m_nodes[id];
  if (s.extras == kNoExtras) {
    s.extras = static_cast<std::uint32_t>(m_extras.size());
    s.marks |= kExtras;
    m_extras.emplace_back().node = id;
    mark_ancestors(id);
  }
  return m_extras[s.extras];
}

void DispatchTree::mark_ancestors(DispatchNodeId id) {
  // Marks reach the root as they are set, so a marked ancestor ends the walk.
  for (std::size_t p = id; m_nodes[p].up != 0;) {
    p -= m_nodes[p].up;
    if (m_nodes[p].marks & kBelow) return;
    m_nodes[p].marks |= kBelow;
  }
}

// The first eight lookups scan and the ninth builds the index. The count survives a later
// invalidation, so once past the limit the next lookup rebuilds at once.
std::optional<DispatchNodeId> DispatchTree::view_node(entity::EntityId id) const {
  if (!m_view_index_built && ++m_view_lookups > kScannedViewLookups) build_view_index();
  if (m_view_index_built) {
    auto found = m_view_index.position(id);
    if (!found) return std::nullopt;
    return m_view_index_nodes[*found];
  }
  // Scanning from the back finds the latest record first, the same answer the index gives by
  // overwriting.
  for (auto it = m_view_records.rbegin(); it != m_view_records.rend(); ++it) {
    if (it->first == id) return it->second;
  }
  return std::nullopt;
}

void DispatchTree::build_view_index() const {
  m_view_index.clear();
  m_view_index_nodes.clear();
  // The set gives each new id the next position, and the node list grows in step with it, so a
  // position in one is valid in the other. A repeated id adds no position and replaces the node at
  // its old one.
  for (const auto& [id, node] : m_view_records) {
    if (m_view_index.insert(id)) {
      m_view_index_nodes.push_back(node);
    } else {
      m_view_index_nodes[*m_view_index.position(id)] = node;
    }
  }
  m_view_index_built = true;
}

void DispatchTree::too_many_nodes() { xstd::panic("dispatch tree: too many nodes"); }

void DispatchTree::drop_context() {
  if (!m_context_stack.empty()) m_context_stack.pop_back();
}

// Reopening a node puts its context back on the stack, matching the pop made when it closes. The
// entry must hold a context, which the `kContext` mark guarantees.
void DispatchTree::push_context(std::uint32_t extras) { m_context_stack.push_back(*m_extras[extras].context); }

void DispatchTree::set_key_context(keymap::KeyContext context) {
  // The side table takes a copy first, because the stack below takes the value by move. Going
  // through the side table also gives the node its entry, which readers of `kContext` rely on
  // without checking.
  active_extras().context = context;
  m_nodes[active_node_id()].marks |= kContext;
  m_context_stack.push_back(std::move(context));
}

void DispatchTree::set_focus_id(focus::FocusId id) {
  const DispatchNodeId node = active_node_id();
  m_nodes[node].set_focus(id);
  m_nodes[node].marks |= kFocus;
  mark_ancestors(node);
  // An id set on a second node moves to that node, so lookups by focus id find the latest one.
  m_focusable_nodes.insert_or_assign(id, node);
}

void DispatchTree::mark_view(entity::EntityId id) {
  const DispatchNodeId node = active_node_id();
  m_nodes[node].view_bits = id.as_u64();
  m_nodes[node].marks |= kView;
  mark_ancestors(node);
  record_view_node(id, node);
  // Pushed together with setting the mark, since closing the node pops a view only when the mark
  // is there.
  m_view_stack.push_back(id);
}

// Climbs from the node to its root, collecting the innermost entry first, then reverses the three
// stacks so that the node itself ends on top.
void DispatchTree::rebuild_stacks(DispatchNodeId id) {
  // The node stack emptied on the way here; the others start over as well.
  m_view_stack.clear();
  m_context_stack.clear();
  for (std::optional<DispatchNodeId> current = id; current; current = parent_of(*current)) {
    const Slot& n = m_nodes[*current];
    m_node_stack.push_back(*current);
    if (n.marks & kView) m_view_stack.push_back(n.view());
    if (n.marks & kContext) m_context_stack.push_back(*m_extras[n.extras].context);
  }
  std::reverse(m_node_stack.begin(), m_node_stack.end());
  std::reverse(m_view_stack.begin(), m_view_stack.end());
  std::reverse(m_context_stack.begin(), m_context_stack.end());
}

// Copies the run, then walks it subtree by subtree. Those without marks need at most a new parent
// distance, while marked ones go through `mend_run`. An empty range adds nothing and reports no
// focus.
bool DispatchTree::reuse_nodes(DispatchTree& source, std::size_t start, std::size_t end,
                               std::optional<focus::FocusId> focus) {
  if (start >= end) return false;
  if (end > source.m_nodes.size()) xstd::panic("dispatch tree: reused nodes lie outside the source");
  const std::size_t base = m_nodes.size();
  const std::size_t count = end - start;
  // Node and side-table indices are 32 bits wide and must stay below `kNoExtras`, which means no
  // entry.
  if (base + count >= kNoExtras) xstd::panic("dispatch tree: too many nodes");
  const std::optional<DispatchNodeId> outer =
      m_node_stack.empty() ? std::nullopt : std::optional<DispatchNodeId>(m_node_stack.back());
  // The run comes over as one block; a parent inside it keeps its distance.
  m_nodes.insert(m_nodes.end(), source.m_nodes.begin() + static_cast<std::ptrdiff_t>(start),
                 source.m_nodes.begin() + static_cast<std::ptrdiff_t>(end));
  // Whole subtrees that carry nothing need only their root linked in.
  bool focused = false;
  bool carried = false;
  // Taken after the insertion, which may move the array. Mending adds to the side tables but not
  // to the nodes, so the pointer holds for the whole walk.
  const Slot* run = m_nodes.data() + base;
  for (std::uint32_t pos = 0; pos < count;) {
    const Slot& root = run[pos];
    const std::uint32_t extent = root.extent;
    // An extent of 0 belongs to a node still open in the source, and one larger than the rest
    // reaches past the run. Neither can be stepped over, so everything left is mended node by
    // node.
    if (extent == 0 || extent > count - pos) [[unlikely]] {
      carried = true;
      focused |= mend_run(source, base, pos, static_cast<std::uint32_t>(count), outer, focus);
      break;
    }
    if (root.marks & (kCarried | kBelow)) [[unlikely]] {
      carried = true;
      focused |= mend_run(source, base, pos, pos + extent, outer, focus);
    } else if (root.up - 1u >= pos) {
      m_nodes[base + pos].up = outer ? static_cast<std::uint32_t>(base + pos - *outer) : 0;
    }
    pos += extent;
  }
  // The copied nodes bring their own `kBelow` marks, but the node they now hang under has to learn
  // of them. If it is marked already, so are its ancestors.
  if (carried && outer && !(m_nodes[*outer].marks & kBelow)) {
    m_nodes[*outer].marks |= kBelow;
    mark_ancestors(*outer);
  }
  return focused;
}

bool DispatchTree::mend_run(DispatchTree& source, std::size_t base, std::uint32_t from, std::uint32_t to,
                            std::optional<DispatchNodeId> outer, std::optional<focus::FocusId> focus) {
  const std::optional<entity::EntityId> outer_view =
      m_view_stack.empty() ? std::nullopt : std::optional<entity::EntityId>(m_view_stack.back());
  bool focused = false;
  for (std::uint32_t pos = from; pos < to; ++pos) {
    Slot& node = m_nodes[base + pos];
    // Nodes come in push order, so a parent inside the run lies at most
    // `pos` back; `up - 1` wraps for a root. A parent before the run is the
    // node the run was drawn under.
    if (node.up - 1u >= pos) node.up = outer ? static_cast<std::uint32_t>(base + pos - *outer) : 0;
    if (node.extent > to - pos) node.extent = to - pos;
    if ((node.marks & kCarried) && mend_reused(source, base + pos, base, outer_view, focus)) focused = true;
  }
  return focused;
}

bool DispatchTree::mend_reused(DispatchTree& source, DispatchNodeId id, std::size_t base,
                               std::optional<entity::EntityId> outer_view, std::optional<focus::FocusId> focus) {
  Slot& node = m_nodes[id];
  if (node.marks & kExtras) {
    Extras& old = source.m_extras[node.extras];
    node.extras = static_cast<std::uint32_t>(m_extras.size());
    Extras& moved = m_extras.emplace_back();
    moved.node = id;
    // Swapping hands the listeners over without copying and leaves the source entry in place with
    // empty lists, so its index there stays valid. The context is copied, so the source keeps its
    // own.
    moved.key_listeners.swap(old.key_listeners);
    moved.action_listeners.swap(old.action_listeners);
    moved.modifiers_changed_listeners.swap(old.modifiers_changed_listeners);
    moved.context = old.context;
  }
  if (node.marks & kView) {
    // As set_view_id: a node repeating its nearest enclosing view names none.
    std::optional<entity::EntityId> enclosing = outer_view;
    // The climb stays within the run; beyond it the caller's open view counts. Parents are mended
    // before their children, so a repeated view mark above has already been removed.
    for (std::size_t p = id; m_nodes[p].up != 0 && p - m_nodes[p].up >= base;) {
      p -= m_nodes[p].up;
      if (m_nodes[p].marks & kView) {
        enclosing = m_nodes[p].view();
        break;
      }
    }
    if (enclosing != node.view()) {
      record_view_node(node.view(), id);
    } else {
      node.marks &= static_cast<std::uint8_t>(~kView);
      node.view_bits = entity::EntityId::null().as_u64();
    }
  }
  if (!(node.marks & kFocus)) return false;
  m_focusable_nodes.insert_or_assign(node.focus(), id);
  // An absent `focus` compares unequal to every id, so nothing is reported when no focus is
  // sought.
  return focus == node.focus();
}

// No id and an unknown id both yield node 0, the first node pushed. Callers that must tell these
// apart check the map themselves, as `focus_path` does.
DispatchNodeId DispatchTree::focusable_node_id(std::optional<focus::FocusId> id) const {
  if (!id) return 0;
  auto found = m_focusable_nodes.find(*id);
  return found == m_focusable_nodes.end() ? 0 : found->second;
}

std::vector<DispatchNodeId> DispatchTree::dispatch_path(DispatchNodeId id) const {
  std::vector<DispatchNodeId> path;
  // An empty tree has no node 0 to fall back on, and climbing from it would panic.
  if (m_nodes.empty()) return path;
  for (std::optional<DispatchNodeId> current = id; current; current = parent_of(*current)) path.push_back(*current);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<focus::FocusId> DispatchTree::focus_path(std::optional<focus::FocusId> focused) const {
  std::vector<focus::FocusId> out;
  if (!focused || !m_focusable_nodes.contains(*focused)) return out;
  for (auto id : dispatch_path(focusable_node_id(focused)))
    if (m_nodes[id].marks & kFocus) out.push_back(m_nodes[id].focus());
  return out;
}

// Counts an id as its own ancestor, even when the tree does not hold it. Otherwise both must be in
// the tree, and the climb from `b` must meet the node of `a`.
bool DispatchTree::is_focus_ancestor(focus::FocusId a, focus::FocusId b) const {
  if (a == b) return true;
  auto na = m_focusable_nodes.find(a);
  auto nb = m_focusable_nodes.find(b);
  if (na == m_focusable_nodes.end() || nb == m_focusable_nodes.end()) return false;
  for (std::optional<DispatchNodeId> current = nb->second; current; current = parent_of(*current))
    if (*current == na->second) return true;
  return false;
}

std::vector<keymap::KeyContext> DispatchTree::context_stack(const std::vector<DispatchNodeId>& path) const {
  std::vector<keymap::KeyContext> stack;
  for (auto id : path)
    if (m_nodes[id].marks & kContext) stack.push_back(*m_extras[m_nodes[id].extras].context);
  return stack;
}

keymap::BindingsForInput DispatchTree::bindings_for_input(std::span<const keyboard::Keystroke> input,
                                                          const std::vector<DispatchNodeId>& path) const {
  auto stack = context_stack(path);
  return m_keymap->bindings_for_input(input, stack);
}

// Tries the whole input, then ever shorter prefixes. For a, b, c with only "a b" bound, the replay
// holds b with those bindings and c remains. The input must not be empty.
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
  // No prefix matched, so the first keystroke goes out alone with no bindings and the rest can be
  // tried afresh.
  Replay replay {input.front(), {}};
  input.erase(input.begin());
  return {std::move(input), {std::move(replay)}};
}

std::vector<Replay> DispatchTree::flush_dispatch(std::vector<keyboard::Keystroke> input,
                                                 const std::vector<DispatchNodeId>& path) const {
  std::vector<Replay> replays;
  // Each round removes at least one keystroke, so the loop ends, and the replays keep typing
  // order.
  while (!input.empty()) {
    auto [rest, found] = replay_prefix(std::move(input), path);
    input = std::move(rest);
    for (auto& replay : found) replays.push_back(std::move(replay));
  }
  return replays;
}

}  // namespace loom::dispatch
