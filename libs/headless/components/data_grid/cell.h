#pragma once
// The cell contents both styled kits draw in the prompt table: the index
// cell and the value cells by the column's value type. The kits differ only
// in the checkbox a boolean shows and in the module their debug lines are
// logged under, both handed in.
//
//   const CellLogTargets targets { "kit::ix", "kit::cell", "kit::number", "kit::date_time" };
//   grid.render_cell([&](Div cell, std::size_t row, const ColumnRenderer& c, Window&, App&) {
//     return value_cell(std::move(cell), row, c.column, rows[row].cells[c.column.ix], targets,
//                       kit_cell_checkbox<KitCheckbox>);
//   });

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "headless/components/checkbox/xrenderer.h"
#include "headless/components/data_grid/column.h"
#include "loom/components/div.h"
#include "xstd/shared_string.h"

namespace headless::components::data_grid {

// A date and a time of day, without a time zone.
struct CellDateTime {
  std::int32_t year { 1970 };
  std::uint8_t month { 1 };  // 1 to 12
  std::uint8_t day { 1 };    // 1 to 31
  std::uint8_t hour { 0 };
  std::uint8_t minute { 0 };
  std::uint8_t second { 0 };
  std::uint32_t nanosecond { 0 };
  friend bool operator==(const CellDateTime&, const CellDateTime&) = default;
};

// The date and time kinds each hold a date and a time of day; the "tz"
// kinds hold them in UTC.
template <ValueType Kind>
struct CellDateTimeOf {
  CellDateTime at;
  friend bool operator==(const CellDateTimeOf&, const CellDateTimeOf&) = default;
};
using CellDate = CellDateTimeOf<ValueType::Date>;
using CellTime = CellDateTimeOf<ValueType::Time>;
using CellTimetz = CellDateTimeOf<ValueType::Timetz>;
using CellTimestamp = CellDateTimeOf<ValueType::Timestamp>;
using CellTimestamptz = CellDateTimeOf<ValueType::Timestamptz>;
struct CellUuid {
  std::array<std::uint8_t, 16> bytes {};
  friend bool operator==(const CellUuid&, const CellUuid&) = default;
};

// A cell's value, by kind: text, integers, floating-point numbers, a
// boolean, a UUID, dates and times.
using CellValue = std::variant<xstd::SharedString, std::int16_t, std::int32_t, std::int64_t, float, double, bool,
                               CellUuid, CellDate, CellTime, CellTimetz, CellTimestamp, CellTimestamptz>;

// The text form by the value's kind: text as it is; integers in decimal;
// floating-point numbers in their shortest decimal form without exponent
// ("NaN", "inf", "-inf"); dates and times as "2024-01-02 12:00:01.500",
// the UTC kinds followed by " UTC". Booleans and UUIDs have none.
std::optional<std::string> cell_text(const CellValue& value);

// The form the cells' debug lines print: the text form, a boolean as
// "true" or "false", a UUID in its hyphenated form.
std::string cell_debug(const CellValue& value);

// The debug log targets of the four cell functions.
struct CellLogTargets {
  std::string_view ix_cell;
  std::string_view cell;
  std::string_view number_cell;
  std::string_view date_time_cell;
};

// The kit's checkbox for a boolean value, keyed by `id`.
using CellCheckbox = loom::element::AnyElement (*)(loom::element::ElementId id, bool checked);

// A CellCheckbox for a kit checkbox type (one with `make` and the headless
// checkbox as `checkbox`), checked for true.
template <class KitCheckbox>
loom::element::AnyElement kit_cell_checkbox(loom::element::ElementId id, bool checked) {
  using headless::components::checkbox::CheckedState;
  auto box = KitCheckbox::make(std::move(id));
  box.checkbox.props.default_state = checked ? CheckedState::Checked : CheckedState::Unchecked;
  return std::move(box).into_element();
}

// The row index plus one, right-aligned in a reversed flex row.
loom::components::Div ix_cell(loom::components::Div cell, std::size_t row_ix, const CellLogTargets& targets);

// By the column's value type: numbers, dates and times right-aligned in a
// reversed flex row; text up to its first line break, followed by "…" when
// cut; booleans as the kit's checkbox keyed by the column index, checked
// for true; nothing for a missing value or another value type. A value
// without a text form leaves a text, number or date cell without text.
loom::components::Div value_cell(loom::components::Div cell, std::size_t row_ix, const Column& column,
                                     const std::optional<CellValue>& value, const CellLogTargets& targets,
                                     CellCheckbox checkbox);

}  // namespace headless::components::data_grid
