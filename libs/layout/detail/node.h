#pragma once
// Internal: a node of the layout tree, the inputs and outputs of one node
// computation, and the per-node cache of computed results.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "layout/detail/box.h"
#include "layout/detail/scratch.h"
#include "layout/detail/style_facts.h"
#include "layout/style.h"
#include "layout/tree.h"

namespace layout::detail {

inline constexpr uint32_t kNoNode = 0xffffffffu;

// PerformLayout positions the children and writes their layouts;
// ComputeSize only answers the node's size.
enum class RunMode : uint8_t { PerformLayout, ComputeSize };
// The axes whose size the caller will read.
enum class RequestedAxis : uint8_t { Both, Horizontal, Vertical };

inline RequestedAxis requested(Axis axis) {
  return axis == Axis::Horizontal ? RequestedAxis::Horizontal : RequestedAxis::Vertical;
}

// The margins that collapse across one position of a block flow: the
// largest positive and the most negative.
struct CollapsibleMargins {
  float positive { 0.0f };
  float negative { 0.0f };

  static CollapsibleMargins of(float margin) {
    return margin >= 0.0f ? CollapsibleMargins { margin, 0.0f } : CollapsibleMargins { 0.0f, margin };
  }
  CollapsibleMargins collapse(CollapsibleMargins other) const {
    return { positive > other.positive ? positive : other.positive,
             negative < other.negative ? negative : other.negative };
  }
  CollapsibleMargins collapse(float margin) const { return collapse(of(margin)); }
  float resolve() const { return positive + negative; }
  friend bool operator==(const CollapsibleMargins&, const CollapsibleMargins&) = default;
};

struct LayoutInput {
  RunMode run_mode { RunMode::ComputeSize };
  SizingMode sizing_mode { SizingMode::InherentSize };
  RequestedAxis axis { RequestedAxis::Both };
  bool need_baseline { false };
  // The node is an in-flow block-level child of a block container, so its
  // vertical margins may collapse with its parent's and siblings'.
  bool margins_collapsible { false };
  // Border-box sizes fixed by the parent.
  Size<std::optional<float>> known {};
  // The known height is no basis for the children's percentages: a flex
  // item's flexed height in a column whose own height is not definite.
  bool height_indefinite { false };
  // Content-box size of the containing block, for percentages.
  Size<std::optional<float>> parent_size {};
  // Space for the node's margin box.
  Size<AvailableSpace> available {};

  friend bool operator==(const LayoutInput&, const LayoutInput&) = default;
};

struct LayoutOutput {
  Size<float> size {};
  Size<float> content_size {};
  // First baseline, from the top of the border box.
  std::optional<float> baseline {};
  // Whether `baseline` was computed (a size-only answer may skip it).
  bool baseline_valid { false };
  CollapsibleMargins top_margin {};
  CollapsibleMargins bottom_margin {};
  // An empty block whose top and bottom margins collapse together.
  bool collapses_through { false };
};

// A normalised input packed for comparison: the lengths of the problem (0
// where absent) and a word of flags saying which are present and what kind
// of space each axis has. Equal keys are equal problems.
struct CacheKey {
  float known_width { 0.0f };
  float known_height { 0.0f };
  float parent_width { 0.0f };
  float parent_height { 0.0f };
  float available_width { 0.0f };
  float available_height { 0.0f };
  uint32_t flags { 0 };
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheEntry {
  CacheKey key {};
  RequestedAxis axis { RequestedAxis::Both };
  LayoutOutput output {};
};

// Results of earlier computations of a node: its final layout and a few
// size answers, replaced round-robin.
struct NodeCache {
  static constexpr size_t kSlots = 6;
  std::optional<CacheEntry> final_layout {};
  std::array<CacheEntry, kSlots> sizes {};
  uint8_t size_count { 0 };
  uint8_t next_slot { 0 };

  void clear() {
    final_layout.reset();
    size_count = 0;
    next_slot = 0;
  }
};

// `l = {}`, as plain vector stores (the compiler makes a string
// instruction of the assignment, slow to start for so few bytes).
inline void zero_layout(Layout& l) {
  static constexpr Layout kZero {};
  std::memcpy(static_cast<void*>(&l), &kZero, sizeof l);
}

// A node as layout walks it. The style, the rounded layout and the cache
// live apart (in arrays beside the nodes, the cache allocated when first
// filled and kept for reuse), so that the walk touches little memory: two
// cache lines a node, the links and flags in the first.
struct alignas(64) Node {
  std::vector<NodeId> children {};
  uint32_t parent { kNoNode };
  uint32_t version { 0 };
  bool alive { false };
  bool measured { false };
  // What the tree reads of the style (the `k...` bits): it has percentages
  // that resolve against the containing block's width (sizes, margins,
  // padding, border) or height (sizes), so results depend on the parent's
  // size on that axis; it sets no size, min or max size and no aspect
  // ratio, so sizing it from its content alone is sizing it as it is; it is
  // a grid; and `TreeData::boxes` holds the node's resolved box (a style
  // without percentages resolves the same against any containing block).
  uint8_t facts { 0 };
  // `TreeData::prepared` holds the checked style the node was made from.
  bool from_checked { false };
  // `TreeData::caches` may hold results; clear caches are left untouched
  // (a list of fresh leaves would otherwise visit each one's cache every
  // frame).
  bool cache_filled { false };
  // Of the slot, kept when the node is reset: with `kHoldsPrepared`,
  // `TreeData::styles` and `boxes` still hold the style and box of
  // `TreeData::prepared`, and the other bits its facts, so a node made
  // again from it reads nothing of the shared style.
  uint8_t held_facts { 0 };
  // The `TreeData::epoch` the node was made in: a node alive in an earlier
  // one was removed by a `clear` and gets its new version when its slot is
  // taken again.
  uint16_t born { 0 };
  Layout unrounded {};

  static constexpr uint8_t kUsesParentWidth = 1;
  static constexpr uint8_t kUsesParentHeight = 2;
  static constexpr uint8_t kSizesAuto = 4;
  static constexpr uint8_t kIsGrid = 8;
  static constexpr uint8_t kBoxCached = 16;
  static constexpr uint8_t kHoldsPrepared = 128;
  bool uses_parent_width() const { return (facts & kUsesParentWidth) != 0; }
  bool uses_parent_height() const { return (facts & kUsesParentHeight) != 0; }
  bool sizes_auto() const { return (facts & kSizesAuto) != 0; }
  bool is_grid() const { return (facts & kIsGrid) != 0; }
  bool box_cached() const { return (facts & kBoxCached) != 0; }
  void set_box_cached() { facts |= kBoxCached; }
  static uint8_t pack_facts(const StyleFacts& f, bool box) {
    return static_cast<uint8_t>((f.uses_parent_width ? kUsesParentWidth : 0) |
                                (f.uses_parent_height ? kUsesParentHeight : 0) | (f.sizes_auto ? kSizesAuto : 0) |
                                (f.is_grid ? kIsGrid : 0) | (box ? kBoxCached : 0));
  }
  bool slot_holds_prepared() const { return (held_facts & kHoldsPrepared) != 0; }
  void hold_prepared(const StyleFacts& f, bool box) { held_facts = kHoldsPrepared | pack_facts(f, box); }
  void apply_held_facts() { facts = static_cast<uint8_t>(held_facts & ~kHoldsPrepared); }

  // A leaf's height does not depend on the height constraint it is sized
  // under: its min-content height is its max-content height. (A grid's
  // tracks can make the two differ.)
  bool height_ignores_constraint() const { return (measured || children.empty()) && !is_grid(); }
  // Makes a free slot a fresh node with the same version, keeping the
  // storage of its children; its cache is cleared apart (`clear_cache`).
  void reset() {
    children.clear();
    parent = kNoNode;
    alive = false;
    measured = false;
    facts = 0;
    from_checked = false;
    zero_layout(unrounded);
  }
};

// Layout walks thousands of nodes a frame; a small node keeps that walk in
// few cache lines and a freshly built tree in few pages.
static_assert(sizeof(Node) == 128, "a layout node stays two cache lines");
static_assert(offsetof(Node, unrounded) < 64, "a node's links and flags share its first cache line");

// A node waiting in the rounding walk, with its parent's absolute position,
// unrounded and rounded.
struct RoundingEntry {
  uint32_t node;
  Point<float> parent;
  Point<float> parent_rounded;
};

// The last layout of a parentless flex or block container whose children
// are all leaves made from checked styles: the same container style, the
// same checked styles in the same order and the same space give the same
// layouts, so a frame that makes the same boxes again copies them instead
// of laying them out. The shared styles kept here cannot be freed and
// their addresses reused while they are compared.
struct FlatLayoutMemo {
  // One child's checked style and layouts, side by side for the walk.
  struct Child {
    std::shared_ptr<const PreparedStyle> prepared {};
    Layout unrounded {};
    Layout rounded {};
  };
  bool valid { false };
  Style style {};
  Size<AvailableSpace> space {};
  Layout root_unrounded {};
  Layout root_rounded {};
  std::vector<Child> children {};
};

struct TreeData {
  std::vector<Node> nodes {};
  // By slot, beside `nodes`.
  std::vector<std::unique_ptr<NodeCache>> caches {};
  std::vector<Style> styles {};
  std::vector<Layout> rounded {};
  std::vector<Box> boxes {};
  // Meaningful where `Node::from_checked` is set; kept otherwise, so that a
  // slot made from the same checked style frame after frame does not touch
  // the count.
  std::vector<std::shared_ptr<const PreparedStyle>> prepared {};
  // Slots of removed nodes, taken first.
  std::vector<uint32_t> free_slots {};
  // Slots below this were handed out since the last clear; the rest are
  // free (dead, and reset only when handed out again).
  uint32_t touched { 0 };
  // Moves on with every clear: only nodes born in this one are alive.
  uint16_t epoch { 1 };
  ScratchPool scratch {};
  std::vector<RoundingEntry> rounding_stack {};
  FlatLayoutMemo flat_memo {};
  size_t live { 0 };
  uint64_t measure_calls { 0 };
  uint64_t computations { 0 };
};

// Drops the node's cached results.
inline void clear_cache(TreeData& d, uint32_t index) {
  Node& n = d.nodes[index];
  if (n.cache_filled) d.caches[index]->clear();
  n.cache_filled = false;
}

inline void forget_final_layout(TreeData& d, uint32_t index) {
  if (d.nodes[index].cache_filled) d.caches[index]->final_layout.reset();
}

}  // namespace layout::detail
