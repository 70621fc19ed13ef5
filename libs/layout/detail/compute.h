#pragma once
// Internal: the state of one computation and the entry points of the layout
// modes. `compute_node` is the one way to lay out a child: it serves cached
// results and keeps deep recursion off the end of the stack.

#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

#include "layout/detail/box.h"
#include "layout/detail/node.h"
#include "layout/tree.h"

namespace layout::detail {

// Room for a box built only when needed. (An empty std::optional<Box>
// would do, but this compiler clears its bytes with a string instruction,
// slow to start, on every call that makes one.)
class BoxSlot {
 public:
  BoxSlot() {}
  BoxSlot(const BoxSlot&) = delete;
  BoxSlot& operator=(const BoxSlot&) = delete;
  // Builds the box `make()` returns in place.
  template <class Make>
  Box& emplace_with(Make make) {
    return *::new (static_cast<void*>(m_bytes)) Box(make());
  }

 private:
  static_assert(std::is_trivially_destructible_v<Box>, "a slot's box is never destroyed");
  alignas(Box) unsigned char m_bytes[sizeof(Box)];
};

struct Context {
  TreeData& tree;
  MeasureCallback measure;
  // While set, min-content widths keep words whole (MeasureInput).
  bool whole_words { false };

  Node& node(uint32_t index) { return tree.nodes[index]; }
  const Style& style(uint32_t index) { return tree.styles[index]; }
  // The node's box resolved against a containing block of content-box size
  // `parent`, as `resolve_box` does; kept per node when no percentage makes
  // it depend on `parent`. The result is the kept box or `storage`, built
  // there only when needed.
  const Box& box_ref(uint32_t index, Size<std::optional<float>> parent, SizingMode mode, BoxSlot& storage) {
    Node& n = tree.nodes[index];
    if (n.uses_parent_width() || n.uses_parent_height()) {
      return storage.emplace_with([&] { return resolve_box(tree.styles[index], parent, mode); });
    }
    if (mode == SizingMode::InherentSize) return own_box(index);
    Box& b = storage.emplace_with([&] { return own_box(index); });
    b.size = {};
    b.min = {};
    b.max = {};
    b.ratio.reset();
    return b;
  }
  // The kept box of a node whose style has no percentage that refers to
  // its containing block, in InherentSize mode.
  const Box& own_box(uint32_t index) {
    Node& n = tree.nodes[index];
    if (!n.box_cached()) {
      tree.boxes[index] = resolve_box(tree.styles[index], {}, SizingMode::InherentSize);
      n.set_box_cached();
    }
    return tree.boxes[index];
  }
  Box box(uint32_t index, Size<std::optional<float>> parent, SizingMode mode) {
    BoxSlot storage;
    return box_ref(index, parent, mode, storage);
  }
  std::span<const NodeId> children(uint32_t index) { return tree.nodes[index].children; }
};

LayoutOutput compute_node(Context& ctx, uint32_t node, const LayoutInput& input);

// A shorthand for measuring a child: ComputeSize of the given axis.
LayoutOutput measure_node(Context& ctx, uint32_t node, LayoutInput input, RequestedAxis axis);

LayoutOutput compute_leaf(Context& ctx, uint32_t node, const LayoutInput& input);
// A leaf without content or children (not display: none), sized from its
// style alone; it takes the input as given, normalised or not.
LayoutOutput compute_empty_leaf(Context& ctx, uint32_t node, const LayoutInput& input);
LayoutOutput compute_block(Context& ctx, uint32_t node, const LayoutInput& input);
LayoutOutput compute_flex(Context& ctx, uint32_t node, const LayoutInput& input);
LayoutOutput compute_grid(Context& ctx, uint32_t node, const LayoutInput& input);
LayoutOutput compute_table(Context& ctx, uint32_t node, const LayoutInput& input);

// Zeroes the layouts of a display-none subtree and forgets their cached
// final layouts.
void hide_subtree(Context& ctx, uint32_t node);

// Writes what a node knows about itself after PerformLayout (size, content
// size, padding, border, gutter); the parent writes location and margins.
void write_own_layout(Context& ctx, uint32_t node, const Box& box, Size<float> size, Size<float> content_size);
// Writes what the parent decides about a child.
void place_child(Context& ctx, uint32_t child, uint32_t order, Point<float> location, Rect<float> margin);

// Relative-position offset of a child from its insets (left wins over right,
// top over bottom), against the containing block's content box.
Point<float> relative_offset(const Style& s, Size<std::optional<float>> containing_block);

// Lays out one absolutely positioned child of a node of the given border-box
// size. `static_position` gives, for the child and its margin-box size, where
// its margin box would sit when its insets are auto (relative to the node's
// border box). Extends `content` with its box.
struct AbsoluteChild {
  uint32_t node { kNoNode };
  uint32_t order { 0 };
  // The containing block, relative to the node's border box; by default the
  // padding box.
  std::optional<Point<float>> cb_origin {};
  std::optional<Size<float>> cb_size {};
};
void layout_absolute_child(Context& ctx, const Box& box, Size<float> size, const AbsoluteChild& child,
                           xstd::FunctionRef<Point<float>(uint32_t, Size<float>)> static_position, Size<float>& content);

// Grows `content` to hold a child box placed at `location` (from the
// parent's border box).
inline void extend_content(Size<float>& content, Point<float> location, Size<float> size) {
  content.width = std::max(content.width, location.x + size.width);
  content.height = std::max(content.height, location.y + size.height);
}

// The initial content extent of a box: its padding box.
inline Size<float> padding_box_extent(const Box& b, Size<float> size) {
  return { size.width - b.border.right - b.gutter.width, size.height - b.border.bottom - b.gutter.height };
}

// Adds the end padding to the children's extent and floors it at the
// padding box.
inline Size<float> finish_content(const Box& b, Size<float> size, Size<float> children_extent, bool any_children) {
  Size<float> c = padding_box_extent(b, size);
  if (any_children) {
    c.width = std::max(c.width, children_extent.width + b.padding.right);
    c.height = std::max(c.height, children_extent.height + b.padding.bottom);
  }
  return c;
}

}  // namespace layout::detail
