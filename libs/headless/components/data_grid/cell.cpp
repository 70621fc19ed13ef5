#include "headless/components/data_grid/cell.h"

#include <array>
#include <charconv>
#include <string>

#include "loom/text/span.h"
#include "xlog/xlog.h"

namespace headless::components::data_grid {

namespace {

using loom::components::Div;

bool is_number(ValueType t) { return t >= ValueType::I16 && t <= ValueType::F64; }
bool is_date_time(ValueType t) { return t >= ValueType::Date && t <= ValueType::Timestamptz; }
bool is_text(ValueType t) { return t == ValueType::Varchar || t == ValueType::Text; }

Div right_aligned(Div cell, std::string text) {
  auto& s = *cell.interactivity.base_style;
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::RowReverse;
  s.text.text_align = loom::style::TextAlign::Right;
  cell.children.push_back(loom::text::span(xstd::SharedString(std::move(text))));
  return cell;
}

// The text before its first line break, marked as cut.
std::string first_line(std::string_view text) {
  const std::size_t brk = text.find_first_of("\r\n");
  if (brk == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, brk)) + "\u2026";
}

}  // namespace

std::string cell_text(const CellValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, xstd::SharedString>) {
          return std::string(v.view());
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else {
          std::array<char, 32> buffer {};
          const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
          return std::string(buffer.data(), end);
        }
      },
      value);
}

Div ix_cell(Div cell, std::size_t row_ix, const CellLogTargets& targets) {
  XLOG_DEBUG(targets.ix_cell, "render_ix_cell, row_ix={}", row_ix);
  return right_aligned(std::move(cell), std::to_string(row_ix + 1));
}

Div value_cell(Div cell, std::size_t row_ix, const Column& column, const std::optional<CellValue>& value,
                   const CellLogTargets& targets, CellCheckbox checkbox) {
  XLOG_DEBUG(targets.cell, "cell, row_ix={}, column_ix={}, value={}", row_ix, column.ix,
             value ? "Some(" + cell_text(*value) + ")" : std::string("None"));
  if (!value) return cell;
  const ValueType type = column.value_type;
  if (is_number(type)) {
    XLOG_DEBUG(targets.number_cell, "render_number_cell, row_ix={}, column_ix={}", row_ix, column.ix);
    return right_aligned(std::move(cell), cell_text(*value));
  }
  if (is_date_time(type)) {
    XLOG_DEBUG(targets.date_time_cell, "render_date_time_cell, row_ix={}, column_ix={}", row_ix, column.ix);
    return right_aligned(std::move(cell), cell_text(*value));
  }
  if (is_text(type)) {
    cell.children.push_back(loom::text::span(xstd::SharedString(first_line(cell_text(*value)))));
    return cell;
  }
  if (type == ValueType::Boolean) {
    const bool* checked = std::get_if<bool>(&*value);
    cell.children.push_back(checkbox(loom::element::ElementId::integer(column.ix), checked && *checked));
  }
  return cell;
}

}  // namespace headless::components::data_grid
