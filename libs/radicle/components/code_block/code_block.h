#pragma once
// The "Radicle" code block: the headless code block framed from the
// Theme (corners by the block's radius kind, an inset ring, a header rule
// and a tinted body, all in the scale of the block's role) with a copy
// button in its header.
//
//   auto block = headless::components::code_block::CodeBlock::make(ElementId::code_location());
//   block.text = code;
//   radicle_code_block_styles(block, theme);
//   parent.child(std::move(block).into_element());

#include "headless/components/button/button.h"
#include "headless/components/code_block/code_block.h"
#include "loom/style/style.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace radicle::components::code_block {

using HeadlessCodeBlock = headless::components::code_block::CodeBlock;

// Frame: radius step 3 of the block's radius kind, a 1 px inset ring in
// accent a5, text accent a11, 0.875 rem.
void fill_code_block_frame(loom::style::StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& theme);
// Header: 0.875 rem, a 1 px bottom rule in accent a5, the top corners,
// 8 px above and below and 16 px at the sides.
void fill_code_block_header(loom::style::StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& theme);
// Body: 0.875 rem on accent a2, the bottom corners, the header's padding.
void fill_code_block_body(loom::style::StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& theme);

// Replaces the three style lists and puts the copy button for the block's
// text into the header.
void radicle_code_block_styles(HeadlessCodeBlock& block, const theme::Theme& theme);

// The text-like size-1 button "Copy" with the radix "copy" icon: the
// pointing hand when hovered; a click writes `text` to the clipboard as one
// text entry.
headless::components::button::Button radicle_copy_button(xstd::SharedString text, const theme::Theme& theme);

}  // namespace radicle::components::code_block
