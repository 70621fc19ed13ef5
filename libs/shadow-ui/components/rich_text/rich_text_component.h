#pragma once
// RichTextComponent: a block of the "Shadow UI" rich text that is only
// made at layout, where the window and the Theme are at hand: a code
// block, built, dressed and rendered then.

#include <memory>
#include <optional>
#include <vector>

#include "headless/components/rich_text/code_block_cells.h"
#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/components/delegating_element.h"
#include "theme/theme_generation.h"

namespace shadow_ui::components::rich_text {

// The code blocks' layout cells of one rich text (paired by where their
// block starts) and the Theme's changes, after which the rich text measures
// its kept blocks again.
struct CodeBlockCells : headless::components::rich_text::CodeBlockCells {
  theme::ThemeGeneration theme_generation;
};

class RichTextComponent : public loom::components::DelegatingElement {
 public:
  RichTextComponent(headless::components::rich_text::rich_text::CodeBlockTag tag, xstd::SharedString code,
                    std::shared_ptr<CodeBlockCells> cells = nullptr)
      : m_block(Block {std::move(tag), std::move(code)}), m_cells(std::move(cells)) {}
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
  std::shared_ptr<CodeBlockCells> m_cells;
};

}  // namespace shadow_ui::components::rich_text
