#pragma once
// The code blocks' layout cells of one rich text, last frame's and this
// frame's. A changed source makes new cells; what the last frame's cell
// derived (the highlighted runs, which check their text and language
// themselves) moves to the new cell of the same block, so a streamed reply
// does not parse every code block again per token. Cells pair by where their
// block starts in the source: the rich text builds only the blocks in view,
// so their order among the built ones moves as the reply scrolls.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "loom/text/span_layout.h"
#include "xstd/shared_string.h"

namespace headless::components::rich_text {

struct CodeBlockCells {
  struct Cell {
    // Where the block starts in the source.
    std::size_t position { 0 };
    loom::text::SpanLayout layout;
    xstd::SharedString text;
    std::uint8_t language { 0 };
  };
  std::vector<Cell> previous;
  std::vector<Cell> current;

  // The last frame's cell of the block at `position`, if it was built.
  const Cell* previous_at(std::size_t position) const;
  // Records `cell` for this frame, moving what the last frame's cell of its
  // block kept into it while it holds nothing of its own.
  void carry(Cell cell);
  // Ends a frame: this frame's cells become the last frame's.
  void next_frame();
};

}  // namespace headless::components::rich_text
