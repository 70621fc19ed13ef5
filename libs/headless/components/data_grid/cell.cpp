#include "headless/components/data_grid/cell.h"

#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>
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

// The text before its first line feed, marked as cut. (A carriage return
// alone breaks no line here.)
std::string first_line(std::string_view text) {
  const std::size_t brk = text.find('\n');
  if (brk == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, brk)) + "\u2026";
}

}  // namespace

namespace {

template <class Number>
std::string number_text(Number value) {
  if constexpr (std::is_floating_point_v<Number>) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  }
  // Fixed notation at the shortest length that reads back as the value.
  std::array<char, 400> buffer {};
  std::to_chars_result written;
  if constexpr (std::is_floating_point_v<Number>) {
    written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  } else {
    written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  }
  return std::string(buffer.data(), written.ptr);
}

std::string date_time_text(const CellDateTime& at) {
  std::string out;
  if (at.year < 0 || at.year > 9999) {
    out = fmt::format("{:+05}", at.year);
  } else {
    out = fmt::format("{:04}", at.year);
  }
  out += fmt::format("-{:02}-{:02} {:02}:{:02}:{:02}", at.month, at.day, at.hour, at.minute, at.second);
  if (at.nanosecond != 0) {
    if (at.nanosecond % 1000000 == 0) out += fmt::format(".{:03}", at.nanosecond / 1000000);
    else if (at.nanosecond % 1000 == 0) out += fmt::format(".{:06}", at.nanosecond / 1000);
    else out += fmt::format(".{:09}", at.nanosecond);
  }
  return out;
}

}  // namespace

std::optional<std::string> cell_text(const CellValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, xstd::SharedString>) {
          return std::string(v.view());
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, CellUuid>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, CellDate> || std::is_same_v<T, CellTime> ||
                             std::is_same_v<T, CellTimestamp>) {
          return date_time_text(v.at);
        } else if constexpr (std::is_same_v<T, CellTimetz> || std::is_same_v<T, CellTimestamptz>) {
          return date_time_text(v.at) + " UTC";
        } else {
          return number_text(v);
        }
      },
      value);
}

std::string cell_debug(const CellValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  if (const CellUuid* uuid = std::get_if<CellUuid>(&value)) {
    std::string out;
    for (std::size_t i = 0; i < uuid->bytes.size(); ++i) {
      if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
      out += fmt::format("{:02x}", uuid->bytes[i]);
    }
    return out;
  }
  return *cell_text(value);
}

Div ix_cell(Div cell, std::size_t row_ix, const CellLogTargets& targets) {
  XLOG_DEBUG(targets.ix_cell, "render_ix_cell, row_ix={}", row_ix);
  return right_aligned(std::move(cell), std::to_string(row_ix + 1));
}

Div value_cell(Div cell, std::size_t row_ix, const Column& column, const std::optional<CellValue>& value,
                   const CellLogTargets& targets, CellCheckbox checkbox) {
  XLOG_DEBUG(targets.cell, "cell, row_ix={}, column_ix={}, value={}", row_ix, column.ix,
             value ? "Some(" + cell_debug(*value) + ")" : std::string("None"));
  if (!value) return cell;
  const ValueType type = column.value_type;
  if (is_number(type)) {
    XLOG_DEBUG(targets.number_cell, "render_number_cell, row_ix={}, column_ix={}", row_ix, column.ix);
    std::optional<std::string> text = cell_text(*value);
    if (!text) return cell;
    return right_aligned(std::move(cell), std::move(*text));
  }
  if (is_date_time(type)) {
    XLOG_DEBUG(targets.date_time_cell, "render_date_time_cell, row_ix={}, column_ix={}", row_ix, column.ix);
    std::optional<std::string> text = cell_text(*value);
    if (!text) return cell;
    return right_aligned(std::move(cell), std::move(*text));
  }
  if (is_text(type)) {
    if (std::optional<std::string> text = cell_text(*value))
      cell.children.push_back(loom::text::span(xstd::SharedString(first_line(*text))));
    return cell;
  }
  if (type == ValueType::Boolean) {
    const bool* checked = std::get_if<bool>(&*value);
    cell.children.push_back(checkbox(loom::element::ElementId::integer(column.ix), checked && *checked));
  }
  return cell;
}

}  // namespace headless::components::data_grid
