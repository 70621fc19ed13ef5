#pragma once
// LayoutTree: a tree of styled boxes and the engine that lays them out with
// CSS block, flexbox and grid rules, in device pixels.
//
//   layout::LayoutTree tree;
//   layout::Style text_style;
//   auto text = tree.new_measured_leaf(text_style).value();
//   layout::Style row;
//   row.display = layout::Display::Flex;
//   auto root = tree.new_with_children(row, {&text, 1}).value();
//   tree.compute_layout(root, {layout::AvailableSpace::definite(800), layout::AvailableSpace::max_content()},
//                       [&](layout::NodeId id, const layout::MeasureInput& in) { return measure_text(id, in); })
//       .value();
//   layout::Layout box = tree.layout(text);  // location relative to the parent's border box
//
// Nodes are kept in a slot map: a removed node's slot gets a new version, so
// its old id no longer matches. Children are ordered; a node has at most one
// parent, and a child list that would form a cycle is refused.
//
// Results are cached per node and stay valid across computations until the
// node or a descendant changes (style, children, or `mark_dirty` when what
// its measure callback returns has changed).
//
// Deep trees are laid out without exhausting the thread's stack: recursion
// continues on freshly allocated stack segments when the current one runs low.
//
// Not thread-safe: one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "xstd/function_ref.h"
#include "layout/geometry.h"
#include "layout/style.h"
#include "xstd/result.h"

namespace layout {
namespace detail {
struct StyleFacts;
}

struct NodeId {
  uint32_t index { 0 };
  uint32_t version { 0 };
  friend constexpr bool operator==(const NodeId&, const NodeId&) = default;
};

// The computed box of a node. `location` is the top-left of the border box
// relative to the parent's border box (for a root: its margin offset).
struct Layout {
  // Index among the parent's children.
  uint32_t order { 0 };
  Point<float> location {};
  // Border-box size.
  Size<float> size {};
  // Extent of the content, from the border-box origin: the far edges of the
  // children's boxes plus the end padding, at least the padding box.
  Size<float> content_size {};
  // Gutter reserved for scrollbars: width for a vertically scrolling box,
  // height for a horizontally scrolling one.
  Size<float> scrollbar_size {};
  Rect<float> border {};
  Rect<float> padding {};
  Rect<float> margin {};
  friend bool operator==(const Layout&, const Layout&) = default;
};

// What a measured leaf is asked: its content-box size where the parent has
// fixed it, and the space its content box may take on each axis.
struct MeasureInput {
  Size<std::optional<float>> known_dimensions {};
  Size<AvailableSpace> available_space {};
  // With a min-content width: the width asked for is that of the widest
  // word, the longest piece no line can break, so that no word is cut (a
  // table sizing its columns asks so).
  bool whole_words { false };
};

// Returns the content-box size of a measured leaf. NaN and negative results
// count as 0.
using MeasureCallback = xstd::FunctionRef<Size<float>(NodeId, const MeasureInput&)>;

class LayoutTree {
 public:
  LayoutTree();
  ~LayoutTree();
  LayoutTree(const LayoutTree&) = delete;
  LayoutTree& operator=(const LayoutTree&) = delete;
  LayoutTree(LayoutTree&&) noexcept;
  LayoutTree& operator=(LayoutTree&&) noexcept;

  // ---- Building ----
  // A node without children. Its content measures as zero.
  xstd::Result<NodeId> new_leaf(Style style);
  // The same, for a style checked beforehand; never refused.
  NodeId new_leaf(const CheckedStyle& style);
  // A leaf whose content size comes from the measure callback.
  xstd::Result<NodeId> new_measured_leaf(Style style);
  // A node with the given children, in order; each child must be a live node
  // without a parent.
  xstd::Result<NodeId> new_with_children(Style style, std::span<const NodeId> children);
  xstd::Result<void> set_style(NodeId node, Style style);
  // Replaces the children. The old children lose their parent.
  xstd::Result<void> set_children(NodeId node, std::span<const NodeId> children);
  xstd::Result<void> add_child(NodeId node, NodeId child);
  // Whether the node's content comes from the measure callback. The
  // children of a measured node are not laid out (they get empty boxes).
  xstd::Result<void> set_measured(NodeId node, bool measured);
  // Removes one node: its children become roots, it leaves its parent's list.
  xstd::Result<void> remove(NodeId node);
  // Removes every node; every id becomes stale.
  void clear();
  // Drops the cached results of the node and its ancestors.
  xstd::Result<void> mark_dirty(NodeId node);

  // ---- Reading (a stale id is a broken invariant and stops the program) ----
  bool contains(NodeId node) const;
  size_t node_count() const;
  const Style& style(NodeId node) const;
  std::span<const NodeId> children(NodeId node) const;
  std::optional<NodeId> parent(NodeId node) const;
  bool is_measured(NodeId node) const;

  // ---- Computing ----
  // Rounding of results to whole pixels (on by default): absolute edges are
  // rounded and sizes derived from them, so adjacent boxes stay adjacent.
  void set_rounding(bool enabled) { m_rounding = enabled; }
  bool rounding() const { return m_rounding; }

  // Lays out the subtree of `root` in the given space (the space of its
  // containing block). Refuses a stale id and a NaN or infinite space.
  xstd::Result<void> compute_layout(NodeId root, Size<AvailableSpace> available_space,
                                    MeasureCallback measure = {});

  // The last computed layout: rounded when rounding is on.
  const Layout& layout(NodeId node) const;
  const Layout& unrounded_layout(NodeId node) const;
  // `layout(node)` and the node's parent, in one look-up: for walks up
  // the tree.
  const Layout& layout(NodeId node, std::optional<NodeId>& parent) const;
  // The same for an id that may be stale: null then.
  const Layout* find_layout(NodeId node, std::optional<NodeId>& parent) const;

  // Number of measure-callback calls and of node computations (cache misses)
  // since the tree was made; for tests and benchmarks.
  uint64_t measure_calls() const;
  uint64_t node_computations() const;

 private:
  struct Storage;
  // `new_leaf` of a checked style the long way.
  [[gnu::noinline]] NodeId new_checked_leaf(const CheckedStyle& style);
  template <class S>
  // `adopted`: the children already have the new node's slot as parent.
  NodeId insert(S&& valid, std::span<const NodeId> children, const detail::StyleFacts& facts, bool adopted);
  std::unique_ptr<Storage> m_storage;
  bool m_rounding { true };
};

}  // namespace layout
