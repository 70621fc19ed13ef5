/*
 * Hands a text layout's owner cache from one frame to the next: carry moves it over from the
 * previous cell at the same position, and next_frame turns the current cells into the previous
 * ones.
 */
#include "headless/components/rich_text/code_block_cells.h"

#include <algorithm>

namespace headless::components::rich_text {

const CodeBlockCells::Cell* CodeBlockCells::previous_at(std::size_t position) const {
  auto it = std::find_if(previous.begin(), previous.end(), [&](const Cell& c) { return c.position == position; });
  return it == previous.end() ? nullptr : &*it;
}

void CodeBlockCells::carry(Cell cell) {
  const loom::text::SpanLayout& fresh = cell.layout;
  if (const Cell* kept = previous_at(cell.position)) {
    const loom::text::SpanLayout& old = kept->layout;
    // A cache already on the fresh layout wins, and a layout shared by both frames is left
    // untouched.
    if (fresh && old && old != fresh && old->owner_cache.has_value() && !fresh->owner_cache.has_value()) {
      fresh->owner_cache = std::move(old->owner_cache);
      old->owner_cache.reset();
    }
  }
  current.push_back(std::move(cell));
}

void CodeBlockCells::next_frame() {
  previous = std::move(current);
  current.clear();
}

}  // namespace headless::components::rich_text
