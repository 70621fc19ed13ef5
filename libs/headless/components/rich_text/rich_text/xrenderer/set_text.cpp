// The renderer's own source, written by its holder.

#include "headless/components/rich_text/rich_text/rich_text_source.h"
#include "headless/components/rich_text/rich_text/xrenderer.h"

namespace headless::components::rich_text::rich_text {

// Creates the source on first use, feeds it the new text, and republishes its text and markups
// only when the update returns true; otherwise both fields stay as they were.
bool RichTextRenderer::set_text(xstd::SharedString new_text) {
  if (!source) source = std::make_shared<RichTextSource>();
  if (!update_rich_text_source(*source, std::move(new_text))) return false;
  text.set(source->text);
  rich_text_markups.set(source->markups);
  return true;
}

}  // namespace headless::components::rich_text::rich_text
