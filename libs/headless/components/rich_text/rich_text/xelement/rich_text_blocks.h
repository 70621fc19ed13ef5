#pragma once
// The rich text's walk from markup to elements: every run of inline content
// (a paragraph's, a heading's, a cell's texts with their spans and breaks)
// becomes one span laid out in a SpanLayout of its own, placed in the boxes
// the kit's builders give for the blocks around it; code blocks lay out in
// their tag's SpanLayout. The spans' texts are the rich text: each block
// covers its range of rich text positions byte for byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_builders.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_span_layout.h"
#include "loom/text/text_system.h"

namespace headless::components::rich_text::rich_text::xelement {

// A block's text and runs with the cell it was laid out in: the next frame
// reuses the cell (and so its measurement) while both stay the same.
struct CachedBlock {
  xstd::SharedString text;
  std::vector<loom::text::SpanStyleRun> runs;
  loom::text::SpanLayout layout;
  // Where inline elements stood; the span measures again when their sizes
  // change.
  std::vector<std::size_t> inline_positions;
};

struct BuiltRichText {
  AnyElement root;
  std::vector<RichTextSpanLayout> blocks;
  std::vector<SpanLink> links;
  std::vector<CachedBlock> cache;
};

BuiltRichText build_rich_text(const std::vector<RichTextMarkup>& markups, std::string_view source,
                              const RichTextBuilders& builders, const std::vector<CachedBlock>& previous);

// The box the top-level blocks go into: the kit's container with the
// rich text's base text style.
Div rich_text_root(const RichTextBuilders& builders);

// What the walk carries from one top-level block into the next: the open
// inline spans (emphasis, strong, strikethrough, code, link) and the videos
// met so far.
struct WalkState {
  // Four bytes each: a long reply holds a state for each of its blocks.
  std::array<std::uint32_t, 5> inline_counts {};
  std::uint32_t videos { 0 };
  friend bool operator==(const WalkState&, const WalkState&) = default;
};

// A top-level block: the items [begin, end) that the walk turns into the
// root box's children with every frame closed again, or the last items
// (possibly left open). Top-level inline content between blocks forms one.
struct TopBlock {
  std::size_t begin { 0 };
  std::size_t end { 0 };
  WalkState start;
  // Holds an image, a video or an embedded file, whose size or state comes
  // from outside the markup.
  bool is_volatile { false };
};

// The top-level blocks in order, covering every item from `from` (the
// start of a block, where the walk stood in `state`). `has_display_math`:
// the builders show display math (which then stands as a block of its own).
// A block's bounds depend only on the items before its end.
std::vector<TopBlock> split_top_level_blocks(const std::vector<RichTextMarkup>& markups, bool has_display_math,
                                             std::size_t from = 0, const WalkState& state = {});

struct BuiltBlock {
  // What the block puts into the root box (one element for most blocks).
  std::vector<AnyElement> elements;
  std::vector<RichTextSpanLayout> blocks;
  std::vector<SpanLink> links;
  std::vector<CachedBlock> cache;
};

// One top-level block as build_rich_text builds it within the whole text;
// `previous` are the block's cells of an earlier build.
BuiltBlock build_rich_text_block(const std::vector<RichTextMarkup>& markups, const TopBlock& block,
                                 std::string_view source, const RichTextBuilders& builders,
                                 const std::vector<CachedBlock>& previous);

// Blocks nest at most this deep; deeper ones flow into their ancestor.
inline constexpr std::size_t kMaxBlockDepth = 48;

}  // namespace headless::components::rich_text::rich_text::xelement
