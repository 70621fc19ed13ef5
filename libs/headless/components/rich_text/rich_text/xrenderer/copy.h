#pragma once
// The two copy commands of a rich text selection: "rich_text::Copy" puts
// the selected source (widened to whole markup at text boundaries) on the
// clipboard, "rich_text::CopyRichText" the displayed text. Without a
// selection range the clipboard is left alone.

#include <optional>
#include <string>

#include "headless/components/rich_text/rich_text/xrenderer.h"
#include "loom/app/app.h"

namespace headless::components::rich_text::rich_text::xrenderer {

// The texts the commands would copy, or none without a selection range.
std::optional<std::string> copy_text(const RichTextRenderer& renderer, const RichTextLayout& layout);
std::optional<std::string> copy_rich_text(const RichTextRenderer& renderer, const RichTextLayout& layout);

// Registers the key context "RichText" and both actions on the current
// dispatch node; each listener holds the renderer and this frame's layout.
void register_copy_actions(const loom::app::Entity<RichTextRenderer>& renderer, const RichTextLayout& layout,
                           loom::window::Window& window);

}  // namespace headless::components::rich_text::rich_text::xrenderer
