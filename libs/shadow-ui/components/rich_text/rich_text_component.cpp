/*
 * Postpones building a code block until layout, when the window and Theme are available, then
 * renders it and lays out the result as its child. The block sits in an optional that layout
 * empties, which makes the element single use.
 */
#include "shadow-ui/components/rich_text/rich_text_component.h"

#include "loom/app/app.h"
#include "shadow-ui/components/code_block/code_block.h"
#include "theme/theme.h"
#include "xstd/panic.h"

namespace shadow_ui::components::rich_text {

loom::element::AnyElement RichTextComponent::into_element() && { return loom::element::make_element(std::move(*this)); }

std::optional<loom::element::ElementId> RichTextComponent::id() const {
  return loom::element::ElementId::name(
      "shadow_ui::components::rich_text::rich_text_component::rich_text_component::RichTextComponent");
}

std::pair<loom::element::LayoutId, RichTextComponent::RequestLayoutState> RichTextComponent::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  if (!m_block) xstd::panic("must call request_layout only once");
  const Block taken = std::move(*m_block);
  m_block.reset();
  // Skipped without cells. The start offset utf8_ix is the key that pairs this block with the one
  // at the same place in the last frame.
  if (m_cells) m_cells->carry({taken.tag.rich_text_ix.utf8_ix, taken.tag.span_layout, {}, 0});
  const auto& theme = app.global<theme::Theme>();
  auto block = code_block::shadow_ui_rich_text_code_block(taken.tag, taken.code, theme);
  code_block::shadow_ui_code_block_styles(block, theme);
  return layout_child(block.render(window, app), window, app);
}

}  // namespace shadow_ui::components::rich_text
