/*
 * Checks how a grid cell turns a typed value into content. The tests build a value and a bare
 * column, pass both to value_cell() with a checkbox factory and log targets, then look at the one
 * child the cell got, or at its absence. The text conversion is also tested directly through
 * cell_text(), which answers nullopt for values that have no text, and cell_debug() labels the
 * failures.
 */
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
  // Handed to kit_cell_checkbox as its type argument. Since into_element() gives up the inner
  // checkbox itself, the tests can downcast the cell's child to checkbox::Checkbox.
  checkbox::Checkbox checkbox;
  static PlainKitCheckbox make(ElementId id) { return { checkbox::Checkbox::make(std::move(id)) }; }
  loom::element::AnyElement into_element() && { return std::move(checkbox).into_element(); }
};

// Four different names, so that a captured record shows which of the targets was used.
const CellLogTargets kTargets { "t::ix", "t::cell", "t::number", "t::date_time" };

// Sets only the position and the value type; the other fields keep their defaults.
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
    const std::string name = cell_debug(c.value);
    // Row 0 and column 5 differ on purpose: the id checked below is 5, so it comes from the column
    // and not from the row.
    Div cell = value_cell(loom::components::div(), 0, column(5, ValueType::Boolean), c.value, kTargets,
                              kit_cell_checkbox<PlainKitCheckbox>);
    ASSERT_EQ(cell.children.size(), 1u) << name;
    auto* box = cell.children[0].downcast<checkbox::Checkbox>();
    // Stops before the null pointer would be read in the next two checks.
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->props.default_state, c.want) << name;
    EXPECT_EQ(box->props.base->element_id, ElementId::integer(5)) << name;
  }
}

TEST(DataGridCell, NumbersInTheirShortestFormAndTheTargetsGiven) {
  // The smallest 64-bit value has no positive counterpart, so a conversion that negates first
  // would go wrong here.
  EXPECT_EQ(cell_text(CellValue { std::numeric_limits<std::int64_t>::min() }), "-9223372036854775808");
  EXPECT_EQ(cell_text(CellValue { 0.1 }), "0.1");
  // Never with an exponent.
  EXPECT_EQ(cell_text(CellValue { 1e21 }), "1000000000000000000000");
  // A boolean has no text; value_cell() shows it as a checkbox instead.
  EXPECT_EQ(cell_text(CellValue { true }), std::nullopt);
  // Must exist before the cells are built, as the records are written while building.
  xlog::ScopedCapture capture;
  // The value is a double in an F32 column, and it is still shown as a number.
  Div cell = value_cell(loom::components::div(), 2, column(1, ValueType::F32), CellValue { -0.5 }, kTargets,
                            kit_cell_checkbox<PlainKitCheckbox>);
  ASSERT_EQ(cell.children.size(), 1u);
  auto* span = cell.children[0].downcast<loom::text::Span>();
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->text().view(), "-0.5");
  (void)ix_cell(loom::components::div(), 0, kTargets);
  // A number cell leaves two records, one for the cell in general and one for the number, under
  // separate targets.
  EXPECT_TRUE(capture.contains("t::cell", "cell, row_ix=2, column_ix=1, value=Some(-0.5)"));
  EXPECT_TRUE(capture.contains("t::number", "render_number_cell, row_ix=2, column_ix=1"));
  EXPECT_TRUE(capture.contains("t::ix", "render_ix_cell, row_ix=0"));
}

TEST(DataGridCell, EachKindOfValueReadsAsItsText) {
  // The common base: the other times are copies with a field or two changed, so each expected text
  // differs only where the copy does.
  const CellDateTime noon {2024, 1, 2, 12, 0, 0, 0};
  CellDateTime later = noon;
  later.second = 1;
  later.nanosecond = 500000000;
  CellDateTime micro = noon;
  // 1500 ns is 1.5 microseconds, so the fraction needs nine digits, .000001500, while half a
  // second prints as .500 and a whole second prints no fraction.
  micro.nanosecond = 1500;
  CellDateTime nano = noon;
  nano.nanosecond = 7;
  // Years outside the usual four digits: 12345 takes a plus sign, and -44 is padded to -0044.
  const CellDateTime far {12345, 12, 31, 23, 59, 59, 0};
  const CellDateTime before {-44, 3, 15, 0, 0, 0, 0};
  CellUuid uuid;
  // Setting just the first and the last byte shows in the printed form that the bytes keep their
  // order, 9f at the front and 01 at the end.
  uuid.bytes[0] = 0x9f;
  uuid.bytes[15] = 0x01;
  const struct {
    CellValue value;
    std::optional<std::string> text;
  } cases[] = {
      {CellValue {xstd::SharedString("plain")}, "plain"},
      {CellValue {std::int16_t {-32768}}, "-32768"},
      {CellValue {std::int32_t {-5}}, "-5"},
      {CellValue {std::int64_t {42}}, "42"},
      {CellValue {3.0}, "3"},
      {CellValue {0.1f}, "0.1"},
      {CellValue {1e-7}, "0.0000001"},
      {CellValue {std::numeric_limits<float>::quiet_NaN()}, "NaN"},
      {CellValue {std::numeric_limits<double>::infinity()}, "inf"},
      {CellValue {-std::numeric_limits<float>::infinity()}, "-inf"},
      {CellValue {CellTimestamptz {noon}}, "2024-01-02 12:00:00 UTC"},
      {CellValue {CellTimestamptz {later}}, "2024-01-02 12:00:01.500 UTC"},
      {CellValue {CellTimetz {noon}}, "2024-01-02 12:00:00 UTC"},
      {CellValue {CellTimestamp {micro}}, "2024-01-02 12:00:00.000001500"},
      {CellValue {CellTimestamp {nano}}, "2024-01-02 12:00:00.000000007"},
      // A date shows its time of day, a time its date.
      {CellValue {CellDate {noon}}, "2024-01-02 12:00:00"},
      {CellValue {CellTime {later}}, "2024-01-02 12:00:01.500"},
      {CellValue {CellDate {far}}, "+12345-12-31 23:59:59"},
      {CellValue {CellDate {before}}, "-0044-03-15 00:00:00"},
      {CellValue {false}, std::nullopt},
      {CellValue {uuid}, std::nullopt},
  };
  // The label after << is only worked out when the check fails.
  for (const auto& c : cases) EXPECT_EQ(cell_text(c.value), c.text) << cell_debug(c.value);
  EXPECT_EQ(cell_debug(CellValue {uuid}), "9f000000-0000-0000-0000-000000000001");
  EXPECT_EQ(cell_debug(CellValue {true}), "true");
}

TEST(DataGridCell, TextShowsItsFirstLineCutAtTheFirstLineFeedWithAnEllipsis) {
  const struct {
    std::string_view value;
    std::string_view shown;
  } cases[] = {
      {"plain", "plain"},
      {"first\nsecond\nthird", "first\u2026"},
      {"\nafter a leading line feed", "\u2026"},
      {"ends with one\n", "ends with one\u2026"},
      // Only a line feed cuts: a carriage return is part of the line.
      {"a\rb", "a\rb"},
      {"windows\r\nline", "windows\r\u2026"},
  };
  // Both text types have to cut alike, so every case runs for each of them.
  for (const ValueType type : {ValueType::Text, ValueType::Varchar}) {
    for (const auto& c : cases) {
      Div cell = value_cell(loom::components::div(), 0, column(2, type), CellValue {xstd::SharedString(c.value)},
                            kTargets, kit_cell_checkbox<PlainKitCheckbox>);
      ASSERT_EQ(cell.children.size(), 1u) << c.value;
      // For "first\nsecond\nthird" the span holds "first" and the ellipsis. A text ending in a
      // line feed gets the ellipsis too, though nothing follows.
      EXPECT_EQ(cell.children[0].downcast<loom::text::Span>()->text().view(), c.shown) << c.value;
    }
  }
}

TEST(DataGridCell, AValueWithoutTextLeavesTheCellEmpty) {
  // A boolean does not fit any of these columns. The cell then gets no child at all, not a span
  // with empty text.
  for (const ValueType type : {ValueType::Text, ValueType::I32, ValueType::Timestamptz}) {
    Div cell = value_cell(loom::components::div(), 0, column(1, type), CellValue {true}, kTargets,
                          kit_cell_checkbox<PlainKitCheckbox>);
    EXPECT_TRUE(cell.children.empty()) << static_cast<int>(type);
  }
  // The counterpart: a value that fits the same Timestamptz column does get its span.
  Div stamp = value_cell(loom::components::div(), 0, column(1, ValueType::Timestamptz),
                         CellValue {CellTimestamptz {{2024, 1, 2, 12, 0, 0, 0}}}, kTargets,
                         kit_cell_checkbox<PlainKitCheckbox>);
  ASSERT_EQ(stamp.children.size(), 1u);
  EXPECT_EQ(stamp.children[0].downcast<loom::text::Span>()->text().view(), "2024-01-02 12:00:00 UTC");
}

}  // namespace
}  // namespace headless::components::data_grid
