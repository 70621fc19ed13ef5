#pragma once
// RichTextComponent: a block of the "Shadow UI" rich text that is only
// made at layout, where the window and the Theme are at hand: a code
// block, built, dressed and rendered then.

#include <memory>
#include <optional>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/components/delegating_element.h"
#include "theme/theme_generation.h"

namespace shadow_ui::components::rich_text {

// The code blocks' layout cells of one rich text, last frame's and this
// frame's in order. A changed source makes new cells; what the last
// frame's cell derived (the highlighted runs) moves to the new cell of the
// same place, which uses it only while text and language stay the same, so
// a streamed reply does not parse every code block again per token.
// Cells pair by where their block starts in the source: the rich text
// builds only the blocks in view, so their order among the built ones moves.
struct CodeBlockCells {
  struct Cell {
    std::size_t position { 0 };
    loom::text::SpanLayout layout;
  };
  std::vector<Cell> previous;
  std::vector<Cell> current;
  // The Theme's changes, after which the rich text measures its kept blocks
  // again.
  theme::ThemeGeneration theme_generation;
  // Moves what the last frame's cell of the block at `position` kept into
  // `cell`, and records `cell` for this frame.
  void carry(std::size_t position, const loom::text::SpanLayout& cell);
  // Ends a frame: this frame's cells become the last frame's.
  void next_frame();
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
