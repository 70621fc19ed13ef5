#include "markdown/xblock/table_row.h"

#include "markdown/xhelper/unicode.h"

namespace markdown::xblock {

using markdown::xhelper::is_space_or_tab;

void split_row(std::string_view row, std::vector<std::pair<std::size_t, std::size_t>>& cells) {
  cells.clear();
  std::size_t begin = 0;
  std::size_t end = row.size();
  while (begin < end && is_space_or_tab(row[begin])) ++begin;
  while (end > begin && is_space_or_tab(row[end - 1])) --end;
  if (begin < end && row[begin] == '|') ++begin;
  if (end > begin && row[end - 1] == '|' && !(end - 1 > begin && row[end - 2] == '\\')) --end;
  std::size_t cell = begin;
  auto push = [&](std::size_t a, std::size_t b) {
    while (a < b && is_space_or_tab(row[a])) ++a;
    while (b > a && is_space_or_tab(row[b - 1])) --b;
    cells.emplace_back(a, b);
  };
  for (std::size_t i = begin; i < end; ++i) {
    if (row[i] == '\\' && i + 1 < end) {
      ++i;
      continue;
    }
    if (row[i] == '|') {
      push(cell, i);
      cell = i + 1;
    }
  }
  if (begin < end || cells.empty()) push(cell, end);
}

std::size_t count_row_cells(std::string_view row) {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  split_row(row, cells);
  return cells.size();
}

bool parse_delimiter_row(std::string_view row, std::vector<Alignment>& alignments) {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  split_row(row, cells);
  alignments.clear();
  for (auto [a, b] : cells) {
    std::string_view cell = row.substr(a, b - a);
    if (cell.empty()) return false;
    bool left = cell.front() == ':';
    bool right = cell.back() == ':' && cell.size() > (left ? 1u : 0u);
    std::string_view dashes = cell.substr(left ? 1 : 0, cell.size() - (left ? 1 : 0) - (right ? 1 : 0));
    if (dashes.empty()) return false;
    for (char c : dashes)
      if (c != '-') return false;
    alignments.push_back(left && right ? Alignment::Center : left ? Alignment::Left : right ? Alignment::Right : Alignment::None);
  }
  return !alignments.empty();
}

}  // namespace markdown::xblock
