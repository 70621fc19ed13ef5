#pragma once
// The "Shadow UI" code block: the headless code block framed by the role's
// border colour with corners of the radius factor × 16 px, a header ruled
// off in the scheme's border colour, a body tinted with the role's tint,
// and a copy button that puts exactly the block's text on the clipboard.

#include "xstd/shared_string.h"

#include "headless/components/code_block/code_block.h"
#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/style/style.h"
#include "shadow-ui/components/button/button.h"
#include "theme/theme.h"

namespace shadow_ui::components::code_block {

using headless::components::code_block::CodeBlock;

// A rich text's code block before its render: the text, the language of
// its syntax name (none when unknown), the tag's layout cell, and the
// resting box: no wrapping, clipped, muted 3 with theme-default corners,
// 1 rem below. Keyed by the tag's source position, so blocks of one reply
// keep apart.
CodeBlock shadow_ui_rich_text_code_block(const headless::components::rich_text::rich_text::CodeBlockTag& tag,
                                         xstd::SharedString code, const theme::Theme& theme);

// The outer box, header and body refinements of the block's radius kind
// and role.
loom::style::StyleRefinement shadow_ui_code_block_outer_style(const CodeBlock& block, const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_code_block_header_style(const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_code_block_body_style(const CodeBlock& block, const theme::Theme& theme);

// A Text-variant button of size index 0 holding the copy icon; a click
// writes `text` as one text entry, the hand cursor shows on hover.
button::Button shadow_ui_copy_button(xstd::SharedString text);

// Pushes the three refinements and puts the copy button, centred in a
// flex box, at the end of the header.
void shadow_ui_code_block_styles(CodeBlock& block, const theme::Theme& theme);

}  // namespace shadow_ui::components::code_block
