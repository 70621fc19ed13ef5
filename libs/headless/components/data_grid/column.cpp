#include "headless/components/data_grid/column.h"

#include <cmath>

#include <fmt/format.h>

#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace headless::components::data_grid {

namespace {
const char* sort_name(ColumnSort sort) {
  switch (sort) {
    case ColumnSort::Ascending: return "Ascending";
    case ColumnSort::Descending: return "Descending";
    case ColumnSort::Default: break;
  }
  return "Default";
}
}  // namespace

std::string Column::debug() const {
  return fmt::format(
      "Column {{ ix: {}, id: \"{}\", name: \"{}\", column_type: {}, default_width: {}, default_column_sort: {}, "
      "is_sortable: {}, is_movable: {}, is_resizable: {}, is_pinned: {} }}",
      ix, id.view(), name.view(), column_type == ColumnType::Index ? "Index" : "Value", default_width,
      sort_name(default_column_sort), is_sortable, is_movable, is_resizable, is_pinned);
}

std::string ColumnRenderer::debug() const {
  return fmt::format("ColumnRenderer {{ column: {}, non_pinned_ix: {}, width: {}, column_sort: {} }}", column.debug(),
                     non_pinned_ix ? fmt::format("Some({})", *non_pinned_ix) : std::string("None"), width,
                     sort_name(column_sort));
}

void rebuild_columns(std::vector<ColumnRenderer>& entries, std::vector<Column> descriptions) {
  if (entries.size() > descriptions.size()) entries.resize(descriptions.size());
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    if (i < entries.size()) {
      entries[i].column = std::move(descriptions[i]);
    } else {
      ColumnRenderer entry;
      entry.width = descriptions[i].default_width;
      entry.column_sort = descriptions[i].default_column_sort;
      entry.column = std::move(descriptions[i]);
      entries.push_back(std::move(entry));
    }
  }
  std::size_t unpinned = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].column.ix = i;
    entries[i].non_pinned_ix = entries[i].column.is_pinned ? std::nullopt : std::optional<std::size_t>(unpinned++);
  }
}

float pinned_width(const std::vector<ColumnRenderer>& entries) {
  float total = 0;
  for (const auto& e : entries) {
    if (e.column.is_pinned && std::isfinite(e.width)) total += e.width;
  }
  return total;
}

virtual_list::ItemSizes unpinned_sizes(const std::vector<ColumnRenderer>& entries) {
  virtual_list::ItemSizes sizes;
  for (const auto& e : entries) {
    if (!e.column.is_pinned) sizes.push_back(e.bounds.size);
  }
  return sizes;
}

const ColumnRenderer* unpinned_column(const std::vector<ColumnRenderer>& entries, std::size_t non_pinned_ix) {
  for (const auto& e : entries) {
    if (e.non_pinned_ix == non_pinned_ix) return &e;
  }
  return nullptr;
}

bool update_visible_range(IndexRange& stored, IndexRange range) {
  if (range.size() <= 1 || range == stored) return false;
  stored = range;
  return true;
}

float row_height(std::uint8_t size) {
  constexpr float kHeights[] = {26, 30, 32, 40};
  return kHeights[size < 4 ? size : 3];
}

std::optional<float> resized_column_width(float pointer_x, float head_x, float width_min, float width_max) {
  if (!(xstd::total_cmp(width_min, width_max) <= 0)) xstd::panic("assertion failed: min <= max");
  float raw = std::floor(pointer_x - 3.0f - head_x);
  if (std::isnan(raw)) return std::nullopt;
  return xstd::total_min(xstd::total_max(raw, width_min), width_max);
}

float resize_auto_scroll(float pointer_x, float grid_left, float grid_width, float column_right) {
  float grid_right = grid_left + grid_width;
  if (pointer_x < grid_left && column_right < grid_left + 20) return 1.0f;
  if (pointer_x > grid_right && column_right > grid_right - 20) return -1.0f;
  return 0.0f;
}

}  // namespace headless::components::data_grid
