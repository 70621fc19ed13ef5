// Table layout: rows stacked, cells side by side, the cells of a column
// sharing its width, sized between the column's widest word and its widest
// line as a browser sizes a table's columns; words cut only when the widest
// words do not fit; rows as high as their highest cell, which they stretch.

#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "layout/tree.h"

namespace {

using namespace layout;

// Words of given widths, 2 apart, on lines 10 high.
struct Words {
  std::vector<float> widths;
  float widest() const { return widths.empty() ? 0.0f : *std::max_element(widths.begin(), widths.end()); }
  float line() const {
    float w = 0.0f;
    for (float x : widths) w += x;
    return w + 2.0f * static_cast<float>(widths.empty() ? 0 : widths.size() - 1);
  }
  // Greedy lines within `limit`; a word wider than it stands alone.
  Size<float> at(float limit) const {
    float widest = 0.0f, current = -1.0f;
    int lines = 0;
    for (float w : widths) {
      if (current >= 0.0f && current + 2.0f + w <= limit) {
        current += 2.0f + w;
      } else {
        if (current >= 0.0f) widest = std::max(widest, current);
        current = w;
        ++lines;
      }
    }
    widest = std::max(widest, current);
    return { std::min(widest, limit), 10.0f * static_cast<float>(std::max(lines, 1)) };
  }
};

struct Table {
  LayoutTree tree;
  std::map<uint32_t, Words> words;
  NodeId table;
  std::vector<std::vector<NodeId>> cells;
  std::vector<NodeId> rows;
  std::vector<MeasureInput> asked;

  // One row per list of cells; each cell holds one text of words. The
  // cells are padded 4 on every side.
  NodeId root;

  // `in_column`: the table stands at the start of a flex column, as wide as
  // it makes itself; else it is the root.
  Table(const std::vector<std::vector<Words>>& content, Style table_style = {}, bool in_column = false) {
    table_style.display = Display::Table;
    Style cell_style;
    cell_style.padding = Rect<LengthPercentage>::all(LengthPercentage::length(4));
    for (const auto& row : content) {
      std::vector<NodeId> row_cells;
      for (const Words& w : row) {
        NodeId text = tree.new_measured_leaf(Style {}).value();
        words[text.index] = w;
        row_cells.push_back(tree.new_with_children(cell_style, { &text, 1 }).value());
      }
      cells.push_back(row_cells);
      Style row_style;
      row_style.display = Display::Flex;
      rows.push_back(tree.new_with_children(row_style, row_cells).value());
    }
    table = tree.new_with_children(table_style, rows).value();
    root = table;
    if (in_column) {
      Style column;
      column.display = Display::Flex;
      column.flex_direction = FlexDirection::Column;
      column.align_items = AlignItems::FlexStart;
      root = tree.new_with_children(column, { &table, 1 }).value();
    }
  }
  void compute(Size<AvailableSpace> space) {
    ASSERT_TRUE(tree.compute_layout(root, space, [&](NodeId id, const MeasureInput& in) {
                      asked.push_back(in);
                      const Words& w = words.at(id.index);
                      if (in.known_dimensions.width) return w.at(*in.known_dimensions.width);
                      const AvailableSpace aw = in.available_space.width;
                      if (aw.is_min_content()) return Size<float> { in.whole_words ? w.widest() : 0.0f, 10.0f };
                      if (aw.is_max_content()) return Size<float> { w.line(), 10.0f };
                      return w.at(aw.value());
                    }).ok());
  }
  Layout at(NodeId id) { return tree.layout(id); }
};

Size<AvailableSpace> space(float w) { return { AvailableSpace::definite(w), AvailableSpace::max_content() }; }

Style wide(float w) {
  Style s;
  s.size.width = Dimension::length(w);
  return s;
}

TEST(TableLayout, RoomBeyondTheLinesGoesByTheLinesWidths) {
  // Lines 10 and 50, cells 18 and 58 with their padding: 76 of 152.
  Table t({ { Words { { 10 } }, Words { { 20, 28 } } }, { Words { { 6 } }, Words { { 50 } } } }, wide(152));
  t.compute(space(400));
  EXPECT_FLOAT_EQ(t.at(t.table).size.width, 152);
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_FLOAT_EQ(t.at(t.cells[r][0]).size.width, 18 * 2) << r;
    EXPECT_FLOAT_EQ(t.at(t.cells[r][1]).location.x, 36) << "the columns line up across the rows";
    EXPECT_FLOAT_EQ(t.at(t.cells[r][1]).size.width, 58 * 2) << r;
    EXPECT_FLOAT_EQ(t.at(t.rows[r]).size.width, 152);
  }
}

TEST(TableLayout, ANarrowTableCutsNoWordWhileItsWidestWordsFit) {
  // Column 0: words 40 and 30 (line 72, widest 40); column 1: "a" of 4
  // (line 4). With padding: widest words 48 and 12 (60), lines 80 and 12
  // (92). At 76 the rest beyond the words, 16 of 32, goes by what each
  // column lacks of its line: 16 to the first, 0 to the second.
  Table t({ { Words { { 40, 30 } }, Words { { 4 } } } }, wide(76));
  t.compute(space(400));
  EXPECT_FLOAT_EQ(t.at(t.cells[0][0]).size.width, 64);
  EXPECT_FLOAT_EQ(t.at(t.cells[0][1]).size.width, 12) << "the short column keeps its own width";
  EXPECT_FLOAT_EQ(t.at(t.cells[0][0]).size.height, 28) << "two lines, each word whole";
  EXPECT_FLOAT_EQ(t.at(t.rows[0]).size.height, 28);
  EXPECT_FLOAT_EQ(t.at(t.cells[0][1]).size.height, 28) << "the row's cells stretch to its height";
  bool asked_for_words = false;
  for (const MeasureInput& in : t.asked) asked_for_words |= in.whole_words && in.available_space.width.is_min_content();
  EXPECT_TRUE(asked_for_words);
}

TEST(TableLayout, NarrowerThanItsWidestWordsTheColumnsShrinkInProportion) {
  // Widest words with padding: 48 and 12; at 30, 24 and 6.
  Table t({ { Words { { 40, 30 } }, Words { { 4 } } } }, wide(30));
  t.compute(space(400));
  EXPECT_FLOAT_EQ(t.at(t.cells[0][0]).size.width, 24);
  EXPECT_FLOAT_EQ(t.at(t.cells[0][1]).size.width, 8) << "no narrower than its padding";
}

TEST(TableLayout, WithoutAWidthOfItsOwnATableIsAsWideAsItsLinesWithinTheSpace) {
  Style padded;
  padded.padding = Rect<LengthPercentage>::all(LengthPercentage::length(1));
  {
    Table t({ { Words { { 10 } }, Words { { 20 } } } }, padded, true);
    t.compute(space(400));
    EXPECT_FLOAT_EQ(t.at(t.table).size.width, 18 + 28 + 2);
    EXPECT_FLOAT_EQ(t.at(t.table).size.height, 18 + 2);
  }
  {
    Table t({ { Words { { 10 } }, Words { { 20 } } } }, padded, true);
    t.compute(space(40));
    EXPECT_FLOAT_EQ(t.at(t.table).size.width, 40) << "the space is narrower";
  }
  {
    // Under min-content the table narrows as any box of text does.
    Table t({ { Words { { 10 } }, Words { { 20 } } } }, padded, true);
    t.compute({ AvailableSpace::min_content(), AvailableSpace::max_content() });
    EXPECT_FLOAT_EQ(t.at(t.table).size.width, 8 + 8 + 2);
  }
}

TEST(TableLayout, RowsStackAndAHiddenCellTakesNoColumn) {
  Table t({ { Words { { 10 } }, Words { { 10, 10, 10 } } }, { Words { { 10 } }, Words { { 10 } } } }, wide(60));
  Style none;
  none.display = Display::None;
  ASSERT_TRUE(t.tree.set_style(t.cells[1][0], none).ok());
  t.compute(space(400));
  EXPECT_FLOAT_EQ(t.at(t.rows[1]).location.y, t.at(t.rows[0]).size.height);
  EXPECT_FLOAT_EQ(t.at(t.cells[1][0]).size.width, 0) << "hidden";
  EXPECT_FLOAT_EQ(t.at(t.cells[1][1]).location.x, 0) << "the next cell takes the first column";
  EXPECT_FLOAT_EQ(t.at(t.table).size.height, t.at(t.rows[0]).size.height + t.at(t.rows[1]).size.height);
}

}  // namespace
