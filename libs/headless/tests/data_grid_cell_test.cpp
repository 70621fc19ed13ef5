#include "headless/components/data_grid/cell.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "headless/components/checkbox/checkbox.h"
#include "loom/text/span.h"
#include "xlog/xlog.h"

namespace headless::components::data_grid {
namespace {

using loom::components::Div;
using loom::element::ElementId;

// A kit checkbox in its smallest form: the headless one, as the kits hold it.
struct PlainKitCheckbox {
  checkbox::Checkbox checkbox;
  static PlainKitCheckbox make(ElementId id) { return { checkbox::Checkbox::make(std::move(id)) }; }
  loom::element::AnyElement into_element() && { return std::move(checkbox).into_element(); }
};

const CellLogTargets kTargets { "t::ix", "t::cell", "t::number", "t::date_time" };

Column column(std::size_t ix, ValueType type) {
  Column c;
  c.ix = ix;
  c.value_type = type;
  return c;
}

TEST(DataGridCell, BooleansTakeTheKitsCheckboxKeyedByTheColumnAndCheckedOnlyForTrue) {
  using checkbox::CheckedState;
  const struct {
    CellValue value;
    CheckedState want;
  } cases[] = {
      { CellValue { true }, CheckedState::Checked },
      { CellValue { false }, CheckedState::Unchecked },
      // A value of another kind in a boolean column is not true.
      { CellValue { xstd::SharedString("true") }, CheckedState::Unchecked },
      { CellValue { std::int64_t { 1 } }, CheckedState::Unchecked },
  };
  for (const auto& c : cases) {
    const std::string name = cell_text(c.value);
    Div cell = value_cell(loom::components::div(), 0, column(5, ValueType::Boolean), c.value, kTargets,
                              kit_cell_checkbox<PlainKitCheckbox>);
    ASSERT_EQ(cell.children.size(), 1u) << name;
    auto* box = cell.children[0].downcast<checkbox::Checkbox>();
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->props.default_state, c.want) << name;
    EXPECT_EQ(box->props.base->element_id, ElementId::integer(5)) << name;
  }
}

TEST(DataGridCell, NumbersInTheirShortestFormAndTheTargetsGiven) {
  EXPECT_EQ(cell_text(CellValue { std::numeric_limits<std::int64_t>::min() }), "-9223372036854775808");
  EXPECT_EQ(cell_text(CellValue { 0.1 }), "0.1");
  EXPECT_EQ(cell_text(CellValue { 1e21 }), "1e+21");
  EXPECT_EQ(cell_text(CellValue { true }), "true");
  xlog::ScopedCapture capture;
  Div cell = value_cell(loom::components::div(), 2, column(1, ValueType::F32), CellValue { -0.5 }, kTargets,
                            kit_cell_checkbox<PlainKitCheckbox>);
  ASSERT_EQ(cell.children.size(), 1u);
  auto* span = cell.children[0].downcast<loom::text::Span>();
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->text().view(), "-0.5");
  (void)ix_cell(loom::components::div(), 0, kTargets);
  EXPECT_TRUE(capture.contains("t::cell", "cell, row_ix=2, column_ix=1, value=Some(-0.5)"));
  EXPECT_TRUE(capture.contains("t::number", "render_number_cell, row_ix=2, column_ix=1"));
  EXPECT_TRUE(capture.contains("t::ix", "render_ix_cell, row_ix=0"));
}

}  // namespace
}  // namespace headless::components::data_grid
