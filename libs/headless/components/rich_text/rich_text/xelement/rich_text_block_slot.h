#pragma once
// The rich text's top-level blocks from frame to frame. A block whose items
// and look are those of the last frame, at the width it was measured at,
// takes its place in the layout as a box of its measured size, and only
// while it reaches into the visible area is it built, laid out on its own
// at that place and painted; the blocks' span layouts (which hit tests,
// selection and copy read) are moved to its place either way. A new or
// changed block is built into the tree and measured there. A kept block
// far out of the pointer's reach lets its layout go until it comes within
// reach again.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"
#include "loom/element/drawable.h"
#include "loom/style/text_style.h"
#include "loom/window/element_state_store.h"
#include "loom/window/window.h"

namespace headless::components::rich_text::rich_text::xelement {

using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Size;

// What the blocks' sizes were measured under besides their items: the
// text style around the element, the rem size and scale, the builders'
// text styles and the owner's look generation (a kit bumps it when its
// theme changes).
struct BlockLook {
  loom::style::TextStyle text_style;
  float rem_size { 0 };
  float scale_factor { 0 };
  std::uint64_t generation { 0 };
  std::optional<loom::style::TextStyleRefinement> base_text_style;
  std::optional<loom::style::TextStyleRefinement> link_text_style;
  std::optional<loom::style::TextStyleRefinement> inline_code_text_style;
  bool has_display_math { false };
  friend bool operator==(const BlockLook&, const BlockLook&) = default;
};

// What a block's last build left.
struct BlockBuild {
  // The span cells, reused while their text stays.
  std::vector<CachedBlock> cells;
  std::vector<RichTextSpanLayout> spans;
  // Each span's bounds relative to the block's origin.
  std::vector<Bounds<Pixels>> span_offsets;
  std::vector<SpanLink> links;
  // Where in the window the spans' bounds were last written for (none
  // since it was built anew): a block that stays put is not written again.
  std::optional<loom::geometry::Point<Pixels>> spans_placed_at;
};

// The element states a block's last build touched (a code block's copy
// button, its focus). Most blocks touch none, and a long reply holds an
// entry per block: the list is held only when there is one.
class BlockElementStates {
 public:
  const std::vector<loom::window::ElementStateRef>& refs() const {
    static const std::vector<loom::window::ElementStateRef> none;
    return m_refs ? *m_refs : none;
  }
  void clear() { m_refs.reset(); }
  // Adds those the window's frame touched after its first `start`.
  void add_touched_since(const loom::window::Window& window, std::size_t start) {
    if (window.element_state_touch_count() <= start) return;
    if (!m_refs) m_refs = std::make_unique<std::vector<loom::window::ElementStateRef>>();
    window.element_states_touched_since(start, *m_refs);
  }

 private:
  std::unique_ptr<std::vector<loom::window::ElementStateRef>> m_refs;
};

struct BlockEntry {
  TopBlock block;
  // None before the first build, and none while a block of known size
  // stands far from view (a long reply holds a layout only for what the
  // pointer can reach): it is made again once the block comes within reach.
  std::unique_ptr<BlockBuild> build;
  // The block's box as measured at the table's width; none while unknown.
  std::optional<Size<Pixels>> size;
  // Where the box stood in the last frame, from the element's origin.
  loom::geometry::Point<Pixels> offset {};
  // Put into the root box as it is (not one element, or volatile): built
  // every frame.
  bool direct { false };
  // It was laid out in a frame (a block new to the table was not, nor one
  // only measured, as a list measures an item it does not show).
  bool laid_out { false };
  // Kept while it is left out of view.
  BlockElementStates element_states;

  const std::vector<CachedBlock>& cells() const {
    static const std::vector<CachedBlock> none;
    return build ? build->cells : none;
  }
  // Takes the cells, spans and links of the block just built (its elements
  // stay); the spans' places are noted once it is laid out.
  void keep_build(BuiltBlock& built) {
    build = std::make_unique<BlockBuild>(BlockBuild {.cells = std::move(built.cache),
                                                     .spans = std::move(built.blocks),
                                                     .span_offsets = {},
                                                     .links = std::move(built.links),
                                                     .spans_placed_at = std::nullopt});
  }
};

struct BlockTable {
  // The markup the entries' item ranges index.
  RichTextMarkups markups;
  // The source `markups` was made from: kept blocks compare their bytes.
  xstd::SharedString source;
  std::vector<BlockEntry> entries;
  std::optional<BlockLook> look;
  // The element's width in the frame the sizes hold for.
  std::optional<float> width;
  // The last frame's layout, whose text ranges the next one takes over
  // while the markup stays, and those of the first `same_items` items of
  // `markups` when that layout was made from `previous_markups`.
  std::optional<RichTextLayout> layout;
  RichTextMarkups previous_markups;
  std::size_t same_items { 0 };
};

// One frame's view of the table, shared by the element and its slots.
struct BlockFrame {
  std::shared_ptr<BlockTable> table;
  xstd::SharedString source;
  std::shared_ptr<const RichTextBuilders> builders;
  // Per entry: laid out from its cached size this frame.
  std::vector<bool> fixed;
  // A fixed block laid out to another size than its cached one.
  bool stale { false };
  // Some block's spans were made anew or let go: the layout gathers them
  // again.
  bool spans_changed { false };
  // The entries in the root box this frame: all of them, or those before
  // the first of the new blocks left for the next frame.
  std::size_t shown_entries { 0 };
  // The element's origin this frame.
  loom::geometry::Point<Pixels> origin {};
};

// The place of top-level blocks in the root box: one block's built element
// (in the tree), or a run of blocks of known size as one box spanning them,
// which builds those of them that are visible where they stand. (Within a
// run the blocks keep their distances: none of them changed.)
class RichTextBlockSlot {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {
    std::vector<AnyElement> shown;
    // The entry each of `shown` is.
    std::vector<std::size_t> shown_entries;
  };

  // The built block `index`.
  RichTextBlockSlot(std::shared_ptr<BlockFrame> frame, std::size_t index, AnyElement built)
      : m_frame(std::move(frame)), m_first(index), m_last(index), m_built(std::move(built)) {}
  // The blocks `first` to `last` (each of known size).
  RichTextBlockSlot(std::shared_ptr<BlockFrame> frame, std::size_t first, std::size_t last)
      : m_frame(std::move(frame)), m_first(first), m_last(last) {}

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds,
                         RequestLayoutState&, loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
             PrepaintState& prepaint, loom::window::Window& window, loom::app::App& app);

  AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  std::shared_ptr<BlockFrame> m_frame;
  std::size_t m_first;
  std::size_t m_last;
  std::optional<AnyElement> m_built;
};

// Whether blocks `first` to `last` can share one box: each of known size,
// the same width, in order down the root box as they stood last frame.
bool blocks_run_on(const BlockTable& table, std::size_t first, std::size_t last);

// The box a block's element is measured in: a column the width of the
// root's content.
AnyElement block_box(std::vector<AnyElement> elements, std::optional<float> width);

// Whether bounds reach into the visible area (the content mask, with a
// margin for what paints past a block's box).
bool block_visible(Bounds<Pixels> bounds, const loom::window::Window& window);

}  // namespace headless::components::rich_text::rich_text::xelement
