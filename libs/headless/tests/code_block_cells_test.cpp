// A rich text builds only the code blocks in view, so the blocks built in
// one frame and the next differ: cells pair by where their block starts.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "headless/components/rich_text/code_block_cells.h"

namespace headless::tests {
namespace {

using components::rich_text::CodeBlockCells;

loom::text::SpanLayout cell_holding(std::string what) {
  auto cell = std::make_shared<loom::text::SpanLayoutState>();
  if (!what.empty()) cell->owner_cache = std::move(what);
  return cell;
}

std::string held(const loom::text::SpanLayout& cell) {
  const auto* s = std::any_cast<std::string>(&cell->owner_cache);
  return s ? *s : "";
}

TEST(CodeBlockCellsTest, ANewCellTakesWhatTheCellOfItsOwnBlockKept) {
  CodeBlockCells cells;
  cells.carry({10, cell_holding("first"), {}, 0});
  cells.carry({50, cell_holding("second"), {}, 0});
  cells.next_frame();
  // Scrolled: only the second block is built, in a new cell.
  const auto second = cell_holding("");
  cells.carry({50, second, {}, 0});
  EXPECT_EQ(held(second), "second");
  cells.next_frame();
  ASSERT_NE(cells.previous_at(50), nullptr);
  EXPECT_EQ(cells.previous_at(10), nullptr);
  // A cell with a cache of its own keeps it; a block never seen gets nothing.
  const auto own = cell_holding("own");
  const auto unseen = cell_holding("");
  cells.carry({50, own, {}, 0});
  cells.carry({90, unseen, {}, 0});
  EXPECT_EQ(held(own), "own");
  EXPECT_EQ(held(unseen), "");
  EXPECT_EQ(held(second), "second");
}

}  // namespace
}  // namespace headless::tests
