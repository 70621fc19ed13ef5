#pragma once
// RichTextComponent: a block of the "Shadow UI" rich text that is only
// made at layout, where the window and the Theme are at hand: a code
// block, built, dressed and rendered then.

#include <optional>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/components/delegating_element.h"

namespace shadow_ui::components::rich_text {

class RichTextComponent : public loom::components::DelegatingElement {
 public:
  RichTextComponent(headless::components::rich_text::rich_text::CodeBlockTag tag, xstd::SharedString code)
      : m_block(Block {std::move(tag), std::move(code)}) {}
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  // Takes the block out: a second call stops with "must call
  // request_layout only once".
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);

 private:
  struct Block {
    headless::components::rich_text::rich_text::CodeBlockTag tag;
    xstd::SharedString code;
  };
  std::optional<Block> m_block;
};

}  // namespace shadow_ui::components::rich_text
