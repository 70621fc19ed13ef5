#include "markdown/xblock/table_row.h"

#include "markdown/xhelper/unicode.h"

namespace markdown::xblock {

using markdown::xhelper::is_space_or_tab;

namespace {

// Calls `cell(a, b)` for each cell in order until it returns false. Nothing
// is stored, so a row of very many cells costs no memory here.
template <typename Cell>
void for_each_cell(std::string_view row, Cell cell) {
  std::size_t begin = 0;
  std::size_t end = row.size();
  while (begin < end && is_space_or_tab(row[begin])) ++begin;
  while (end > begin && is_space_or_tab(row[end - 1])) --end;
  if (begin < end && row[begin] == '|') ++begin;
  if (end > begin && row[end - 1] == '|' && !(end - 1 > begin && row[end - 2] == '\\')) --end;
  std::size_t start = begin;
  bool any = false;
  auto trimmed = [&](std::size_t a, std::size_t b) {
    while (a < b && is_space_or_tab(row[a])) ++a;
    while (b > a && is_space_or_tab(row[b - 1])) --b;
    any = true;
    return cell(a, b);
  };
  for (std::size_t i = begin; i < end; ++i) {
    if (row[i] == '\\' && i + 1 < end) {
      ++i;
      continue;
    }
    if (row[i] == '|') {
      if (!trimmed(start, i)) return;
      start = i + 1;
    }
  }
  if (begin < end || !any) trimmed(start, end);
}

}  // namespace

void split_row(std::string_view row, std::vector<std::pair<std::size_t, std::size_t>>& cells, std::size_t limit) {
  cells.clear();
  if (limit == 0) return;
  for_each_cell(row, [&](std::size_t a, std::size_t b) {
    cells.emplace_back(a, b);
    return cells.size() < limit;
  });
}

std::size_t count_row_cells(std::string_view row) {
  std::size_t count = 0;
  for_each_cell(row, [&](std::size_t, std::size_t) { return ++count, true; });
  return count;
}

bool parse_delimiter_row(std::string_view row, std::vector<Alignment>& alignments) {
  alignments.clear();
  bool ok = true;
  for_each_cell(row, [&](std::size_t a, std::size_t b) {
    std::string_view cell = row.substr(a, b - a);
    ok = !cell.empty();
    if (!ok) return false;
    bool left = cell.front() == ':';
    bool right = cell.back() == ':' && cell.size() > (left ? 1u : 0u);
    std::string_view dashes = cell.substr(left ? 1 : 0, cell.size() - (left ? 1 : 0) - (right ? 1 : 0));
    ok = !dashes.empty() && dashes.find_first_not_of('-') == std::string_view::npos;
    if (!ok) return false;
    alignments.push_back(left && right ? Alignment::Center : left ? Alignment::Left : right ? Alignment::Right : Alignment::None);
    return true;
  });
  return ok && !alignments.empty();
}

}  // namespace markdown::xblock
