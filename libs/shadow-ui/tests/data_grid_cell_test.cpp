/*
 * Checks the elements that the data grid's cell functions return, without opening a window. Each
 * test passes an empty div with a row index, and for value cells a column and an optional value,
 * then inspects the children and base style of the div it gets back. Log output is checked through
 * a capture that has to exist before the cell is built.
 */
#include "shadow-ui/components/data_grid/cell.h"

#include <gtest/gtest.h>

#include <string>

#include "loom/text/span.h"
#include "shadow-ui/components/checkbox/checkbox.h"
#include "xlog/xlog.h"

namespace shadow_ui::components::data_grid {
namespace {

using headless::components::data_grid::ValueType;
using loom::components::Div;

// Sets just the index and the type; the other fields keep their defaults.
Column column(std::size_t ix, ValueType type) {
  Column c;
  c.ix = ix;
  c.value_type = type;
  return c;
}

// Yields a bracketed marker instead of failing, so a wrong cell shows up in the comparison
// message: an empty cell reads "<0 children>".
std::string shown_text(Div& cell) {
  if (cell.children.size() != 1) return "<" + std::to_string(cell.children.size()) + " children>";
  auto* span = cell.children[0].downcast<loom::text::Span>();
  return span ? std::string(span->text().view()) : "<not text>";
}

// Both settings are required: the reversed row places the child at the right end, and the text
// alignment covers the text itself.
bool right_aligned(const Div& cell) {
  const auto& s = *cell.interactivity.base_style;
  return s.flex_direction == loom::style::FlexDirection::RowReverse && s.text.text_align == loom::style::TextAlign::Right;
}

TEST(ShadowUIDataGridCell, TheIndexCellShowsTheRowNumberFromOneRightAligned) {
  xlog::ScopedCapture capture;
  // Row index 4 is shown as "5", while the log line keeps the zero-based 4.
  Div cell = data_grid_ix_cell(loom::components::div(), 4);
  EXPECT_EQ(shown_text(cell), "5");
  EXPECT_TRUE(right_aligned(cell));
  EXPECT_TRUE(capture.contains("shadow_ui::components::data_grid::cell::xcomponents::data_grid_ix_cell",
                               "render_ix_cell, row_ix=4"));
}

TEST(ShadowUIDataGridCell, ValueCellsByTheirColumnsType) {
  // Numbers and timestamps sit right, text left. Text with a line feed is cut there and gets an
  // ellipsis, so "first line\nsecond" shows "first line…". Uuid and Unknown yield no child even
  // though a value is given, just as a missing text value does.
  const struct {
    ValueType type;
    std::optional<CellValue> value;
    std::string text;  // "" for no child
    bool right;
  } cases[] = {
      {ValueType::I32, CellValue {std::int64_t {42}}, "42", true},
      {ValueType::F64, CellValue {2.5}, "2.5", true},
      {ValueType::Timestamp, CellValue {xstd::SharedString("2026-12-15 20:00")}, "2026-12-15 20:00", true},
      {ValueType::Text, CellValue {xstd::SharedString("first line\nsecond")}, "first line\u2026", false},
      // Only the line feed cuts: the carriage return before it stays.
      {ValueType::Varchar, CellValue {xstd::SharedString("one\r\ntwo")}, "one\r\u2026", false},
      {ValueType::Text, CellValue {xstd::SharedString("whole")}, "whole", false},
      {ValueType::Text, std::nullopt, "", false},
      {ValueType::Uuid, CellValue {xstd::SharedString("9f0e")}, "", false},
      {ValueType::Unknown, CellValue {std::int64_t {1}}, "", false},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(static_cast<int>(c.type)) + " " + c.text;
    Div cell = data_grid_cell(loom::components::div(), 0, column(1, c.type), c.value);
    // For empty cells the alignment is not checked, so the right flag of those rows has no effect.
    if (c.text.empty()) {
      EXPECT_TRUE(cell.children.empty()) << name;
      continue;
    }
    EXPECT_EQ(shown_text(cell), c.text) << name;
    EXPECT_EQ(right_aligned(cell), c.right) << name;
  }
}

TEST(ShadowUIDataGridCell, BooleansAreKitCheckboxesKeyedByTheColumn) {
  for (const bool value : {false, true}) {
    // Row 2 and column 3 differ on purpose: the id expected below is 3, which shows that it comes
    // from the column and not from the row.
    Div cell = data_grid_cell(loom::components::div(), 2, column(3, ValueType::Boolean), CellValue {value});
    ASSERT_EQ(cell.children.size(), 1u);
    auto* box = cell.children[0].downcast<checkbox::Checkbox>();
    // Fatal, since the pointer is dereferenced next.
    ASSERT_NE(box, nullptr);
    using headless::components::checkbox::CheckedState;
    EXPECT_EQ(box->checkbox.props.default_state, value ? CheckedState::Checked : CheckedState::Unchecked);
    EXPECT_EQ(box->checkbox.props.base->element_id, loom::element::ElementId::integer(3));
  }
}

TEST(ShadowUIDataGridCell, EachCellLogsUnderTheKitsCellModuleOrTheTargetsGiven) {
  xlog::ScopedCapture capture;
  (void)data_grid_cell(loom::components::div(), 7, column(2, ValueType::I64), CellValue {std::int64_t {9}});
  (void)data_grid_cell(loom::components::div(), 7, column(3, ValueType::Date), CellValue {xstd::SharedString("d")});
  // A number cell logs twice, first under the general cell target with its value, then under the
  // number target without it.
  EXPECT_TRUE(capture.contains("shadow_ui::components::data_grid::cell::xcomponents::data_grid_cell",
                               "cell, row_ix=7, column_ix=2, value=Some(9)"));
  EXPECT_TRUE(capture.contains("shadow_ui::components::data_grid::cell::xcomponents::data_grid_number_cell",
                               "render_number_cell, row_ix=7, column_ix=2"));
  EXPECT_TRUE(capture.contains("shadow_ui::components::data_grid::cell::xcomponents::data_grid_date_time_cell",
                               "render_date_time_cell, row_ix=7, column_ix=3"));
  // Of the four targets the index cell uses the first, "a".
  const CellLogTargets other {"a", "b", "c", "d"};
  (void)data_grid_ix_cell(loom::components::div(), 1, other);
  EXPECT_TRUE(capture.contains("a", "render_ix_cell, row_ix=1"));
}

}  // namespace
}  // namespace shadow_ui::components::data_grid
